// The main window's small windows and routines in a new user's window
// (offscreen): the hint beside the tray icon, the reset that brings the
// first-start wizard back, phrases added to an open pop-up and the state
// line.
#include "mainwindow/window_home.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/main_status_bar.h"

#include "mainwindow/frame/app_caption.h"
#include "mainwindow/tray/tray_hint_dialog.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class SmallWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    TQozPhrase *Phrase(TCustomQozData *Parent, const char *Name, const QString &Text)
    {
        auto *p = dynamic_cast<TQozPhrase *>(AddItem(Parent, dtPhrase, Name));
        if (p)
            p->SetDataStream(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }
    static QStringList Entries(const TExMenuItem &Level)
    {
        QStringList l;
        for (int i = 0; i < Level.ChildCount(); ++i)
            l << (Level.ChildMenu(i)->Data ? Level.ChildMenu(i)->Data->Description() : QStringLiteral("?"));
        return l;
    }

    TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_F(SmallWindows, TheTrayHintGoesAtOnceWhenTheUserWantsItNoMore)
{
    TSettings &s = fWnd->Settings();
    ASSERT_TRUE(s.Bool("Dialogs", "ShowTrayIconHint")) << "a new user still gets the hint";
    const QString text = QStringLiteral("Brevantix keeps running here. Type an abbreviation anywhere.");
    fWnd->Tray().ShowTrayHint(text);
    TTrayHintDlg *hint = fWnd->Tray().TrayHint();
    ASSERT_TRUE(hint);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
    EXPECT_EQ(hint->MsgLbl->text(), text);
    EXPECT_TRUE(hint->windowFlags() & Qt::WindowStaysOnTopHint);
    // The hint takes no keys from the program the user types in. (The
    // offscreen platform activates every window it shows, so the request
    // is what can be seen here.)
    EXPECT_TRUE(hint->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(hint->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(fWnd->Tray().TrayHintTimer.isActive());
    EXPECT_EQ(fWnd->Tray().TrayHintTimer.interval(), 7000);
    // It stands inside the work area of its screen, beside where the icon is.
    int edge = -1;
    QRect icon;
    GetTrayIconRect(fWnd->Tray().TrayIcon(), edge, icon);
    // While it slides in, too.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(
            QGuiApplication::primaryScreen()->availableGeometry().contains(hint->frameGeometry()));
        EXPECT_TRUE(hint->frameGeometry().bottom() < icon.top() || edge != teBottom);
        QTest::qWait(600);
    }
    hint->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                      QStringLiteral("/bvx_window_tray_hint.png"));
    // "Do not show again": gone within a moment, and remembered.
    QTest::mouseClick(hint->NotAgainLbl, Qt::LeftButton);
    EXPECT_TRUE(hint->NotAgainCheck->isChecked());
    EXPECT_EQ(fWnd->Tray().TrayHintTimer.interval(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->isHidden(); }, 3000));
    EXPECT_FALSE(s.Bool("Dialogs", "ShowTrayIconHint"));
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Tray hint shown")));
    // Shown again and left alone, its timer takes it away.
    hint->NotAgainCheck->setChecked(false);
    fWnd->Tray().ShowTrayHint(text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
    fWnd->Tray().TrayHintTimerTimer();
    EXPECT_FALSE(fWnd->Tray().TrayHintTimer.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->isHidden(); }, 3000));
    EXPECT_TRUE(s.Bool("Dialogs", "ShowTrayIconHint"));
}

TEST_F(SmallWindows, TheResetOffersTheWizardAgainAtTheNextOpening)
{
    TSettings &s = fWnd->Settings();
    s.SetValue(QStringLiteral("General"), QStringLiteral("FirstStartHint"), true);
    s.SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowTrayIconHint"), false);
    ASSERT_FALSE(fWnd->FirstStartPending());
    fWnd->Tray().ResetFirstStart();
    EXPECT_TRUE(fWnd->CommandLine().doFirstStart);
    EXPECT_FALSE(fWnd->CommandLine().doFirstStartHint);
    EXPECT_TRUE(fWnd->FirstStartPending());
    EXPECT_FALSE(s.Bool("General", "FirstStartHint")) << "the question comes, not the notice";
    EXPECT_TRUE(s.Bool("Dialogs", "ShowTrayIconHint"));
    // The next opening of the program window asks once.
    QStringList questions;
    SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
        questions << Text;
        return int(IDNO);
    });
    fWnd->ShowProgramWindow();
    SettleEvents();
    SetMessageSink({});
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(fWnd->FirstStartPending());
    // The tray hint comes again after a restart as well.
    fWnd->SaveSettings(QString(), true);
    fWnd.reset();
    TqozMWnd4 next(fHome.Options());
    next.AskUser = [](const QString &) { return true; };
    next.ShowMessage = [](const QString &) {};
    next.FormCreate();
    next.WMWindowReady();
    EXPECT_TRUE(next.Settings().Bool("Dialogs", "ShowTrayIconHint"));
}

TEST_F(SmallWindows, PhrasesAddedToAnOpenPopupComeOnTopOnceEach)
{
    TCustomQozData *letters = AddItem(fFile, dtFolder, "Letters");
    TQozPhrase *dear = Phrase(letters, "dear", QStringLiteral("Dear Sir,"));
    Phrase(letters, "bye", QStringLiteral("Kind regards"));
    TCustomQozData *other = AddItem(fFile, dtFolder, "Other");
    TQozPhrase *inOther = Phrase(other, "inside", QStringLiteral("inside"));
    // Its text is the caption of a shown entry (as a description made from a
    // phrase's text is).
    TQozPhrase *sameText = Phrase(fFile, "dear again", QStringLiteral("dear"));
    TQozPhrase *sig = Phrase(fFile, "signature", QStringLiteral("J. Smith"));
    sig->SetAutotext(QStringLiteral("sig"));
    sig->SetRightAutoCharsMode(12);
    TQozPhrase *plain = Phrase(fFile, "plain", QStringLiteral("plain"));
    plain->SetAutotext(QStringLiteral("pl"));
    // As when the user goes to a program: the new folders are shown there.
    fWnd->UpdateAppVis(QStringLiteral("editor"), QString(), true, nullptr, QStringLiteral("Notes"));

    TExPopupMenu &menu = *fWnd->PopupCommands().CursorPopup();
    TExMenuItem &root = menu.Items();
    root.ClearAll();
    // A lone folder into an empty menu: the menu is that folder's.
    fWnd->PopupCommands().AddDataToPopup(&menu, {letters}, false, false, 0, QString(), 0);
    EXPECT_EQ(root.Data, letters);
    EXPECT_EQ(Entries(root), (QStringList{QStringLiteral("dear"), QStringLiteral("bye")}));
    // Shown already, the menu's own folder, or inside another listed folder: left out.
    fWnd->PopupCommands().AddDataToPopup(&menu, {dear, letters}, false, false, 0, QString(), 0);
    EXPECT_EQ(root.ChildCount(), 2);
    // A text the menu shows as a caption: only without SkipSameText.
    EXPECT_TRUE(TPopupCommands::IsInMenu(sameText, &root));
    EXPECT_FALSE(TPopupCommands::IsInMenu(inOther, &root));
    fWnd->PopupCommands().AddDataToPopup(&menu, {sameText}, true, false, 0, QString(), 0);
    EXPECT_EQ(root.ChildCount(), 2);
    fWnd->PopupCommands().AddDataToPopup(&menu, {sameText}, false, false, 0, QString(), 0);
    EXPECT_EQ(Entries(root).first(), QStringLiteral("dear again"));
    // A folder with one of its phrases: the folder's entry with its menu, in list order.
    fWnd->PopupCommands().AddDataToPopup(&menu, {other, inOther, plain}, false, false, 7, QString(), 0);
    EXPECT_EQ(Entries(root), (QStringList{QStringLiteral("Other"), QStringLiteral("plain"),
                                          QStringLiteral("dear again"), QStringLiteral("dear"),
                                          QStringLiteral("bye")}));
    auto *otherEntry = static_cast<TExMenuItem *>(root.ChildMenu(0));
    EXPECT_EQ(Entries(*otherEntry), QStringList{QStringLiteral("inside")});
    EXPECT_EQ(static_cast<TExMenuItem *>(root.ChildMenu(1))->Tag, 7);
    // Counting characters: a smart abbreviation removes itself and its delimiter.
    fWnd->PopupCommands().AddDataToPopup(&menu, {sig}, false, true, 7, QString(), 0);
    EXPECT_EQ(static_cast<TExMenuItem *>(root.ChildMenu(0))->Tag, 4);
    EXPECT_EQ(fWnd->PopupCommands().PopupDataItems().first(), sig);
    root.ClearAll();
}

TEST_F(SmallWindows, TheStateLineFollowsTheWindow)
{
    const QString caption = GetAppCaption(*fWnd, true);
    const QString ready = GetStatusText(*fWnd);
    ASSERT_TRUE(ready.startsWith(caption + u'\r')) << ready.toStdString();
    EXPECT_NE(ready, caption + u'\r' + AppTextOr(2818, "Ready")) << "the current file is named";
    fWnd->StatusBar().SetStatusString(QStringLiteral("Importing snippets"));
    EXPECT_EQ(GetStatusText(*fWnd), caption + QStringLiteral("\rImporting snippets"));
    fWnd->StatusBar().SetStatusString(QString());
    EXPECT_EQ(GetStatusText(*fWnd), ready);
}
