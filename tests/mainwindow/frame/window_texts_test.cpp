// Every text a new user meets is a sentence of the program: the main
// window's captions, its trees' rows, the ribbon's tool tips, the tray menu
// and the dialogs its commands open carry no text number ("#13", "2200
// Signature"), no raw file name or placeholder and no "(s)" or "1 items"
// plural; a message box is as wide as its title.
#include "expansion/trigger_events.h"
#include "expansion/trigger_rows_text.h"
#include "macroforms/form_window.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/text_faults.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/window_looks_fixture.h"
#include "phrasefiles/main_file.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace bvx;
using test::WindowLooksOnScreen;

namespace
{

using test::TextFault;
using test::TextsOf;

void ExpectSentences(const QStringList &Texts, const char *Where)
{
    for (const QString &t : Texts) {
        const QString fault = TextFault(t);
        EXPECT_TRUE(fault.isEmpty())
            << Where << ": \"" << t.toStdString() << "\" holds " << fault.toStdString();
    }
}

} // namespace

TEST(WindowTexts, TheRulesCatchTheFaultsSeen)
{
    // Each rule finds the fault it is for, and passes the texts the window means.
    for (const char *bad : {"2200 Signature", "Characters: #13", "1 items", "3 item(s)",
                            "ZovizErivivaz", "lastused", "Copy %s", "Formular"})
        EXPECT_FALSE(TextFault(QLatin1String(bad)).isEmpty()) << bad;
    for (const char *good : {"1 Tree", "2 Trees", "1 item", "12 items", "Last used items", "100 %",
                             "Characters: 40   Words: 5", "Properties of Signature"})
        EXPECT_TRUE(TextFault(QLatin1String(good)).isEmpty()) << good;
}

TEST(WindowTexts, CountsTriggerKindsAndSumsReadAsSentences)
{
    EXPECT_EQ(ItemCountText(1), QStringLiteral("1 item"));
    EXPECT_EQ(ItemCountText(3), QStringLiteral("3 items"));
    EXPECT_EQ(TextCountsText(40, 5), QStringLiteral("Characters: 40   Words: 5"));
    EXPECT_EQ(TextCountsText(40, 5, 3, 1), QStringLiteral("Characters: 3/40   Words: 1/5"));
    for (int i = 0; i < TriggerKindCount; ++i)
        for (bool combo : {false, true})
            EXPECT_TRUE(TextFault(TriggerKindCaption(i, combo)).isEmpty())
                << TriggerKindCaption(i, combo).toStdString();
    // Each row of the trigger list is named after its own kind, in the
    // language data too (the print preview reads the same numbers).
    const struct {
        TEventType Type;
        const char *Name;
    } named[] = {{etAutotext, "Autotext"}, {etRegExAutotext, "RegEx"}, {etHotkey, "Hotkey"},
                 {etAppWnd, "Window"},     {etTime, "Time"}};
    for (const auto &n : named) {
        int pos = 0;
        while (pos < TriggerKindCount && TriggerKindType(pos) != n.Type)
            ++pos;
        EXPECT_EQ(TriggerKindCaption(pos, false), QLatin1String(n.Name)) << n.Name;
    }
    // A sum of money has its currency, or is not shown at all.
    EXPECT_TRUE(
        MoneySavedText(25, QLocale(QLocale::English, QLocale::UnitedStates)).contains(u'$'));
    EXPECT_TRUE(
        MoneySavedText(25, QLocale(QLocale::German, QLocale::Germany)).contains(QChar(0x20AC)));
    TStatusTextInput stats;
    stats.HasItem = stats.ItemIsFile = true;
    stats.TotalPhrases = 65;
    stats.TotalTimeSaved = 330;
    stats.TotalMoneySaved = 1;
    EXPECT_EQ(StatusText(stats).Text, QStringLiteral("65 phrases saved you 5 min"));
    stats.MoneyText = MoneySavedText(1, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(StatusText(stats).Text, QStringLiteral("65 phrases saved you 5 min and $1"));
}

TEST(WindowTexts, AMessageBoxIsAsWideAsItsTitle)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Please confirm"));
    box.setText(QStringLiteral("Delete?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    KeepTitleWhole(box);
    box.show();
    QApplication::processEvents();
    EXPECT_GE(box.width(), TitleRoom(box));
}

TEST(WindowTexts, ADialogRunModallyIsAsWideAsItsTitle)
{
    // A short dialog sized by its layout, one of a fixed size and one whose
    // layout fixes it to its contents.
    enum TSizing { szLayout, szFixed, szLayoutFixed };
    for (TSizing sizing : {szLayout, szFixed, szLayoutFixed}) {
        SCOPED_TRACE(int(sizing));
        QDialog dlg;
        dlg.setWindowTitle(QStringLiteral("Lower case first letter of every word"));
        auto *layout = new QVBoxLayout(&dlg);
        layout->addWidget(new QLabel(QStringLiteral("Text:")));
        if (sizing == szFixed)
            dlg.setFixedSize(120, 60);
        if (sizing == szLayoutFixed)
            layout->setSizeConstraint(QLayout::SetFixedSize);
        int shown = 0;
        SetModalRunner([&](QDialog &D) {
            D.show();
            QApplication::processEvents();
            shown = D.width();
            return int(QDialog::Rejected);
        });
        RunModal(dlg);
        SetModalRunner({});
        EXPECT_GE(shown, TitleRoom(dlg));
    }
}

TEST_F(WindowLooksOnScreen, TheWindowTheTrayMenuAndTheDialogsSpeakInSentences)
{
    // The program's own texts, as the language data beside it gives them.
    AppLanguage().SetSource(QStringLiteral(BVX_DATA_DIR "/qozlang.dat"));
    const auto untranslated = qScopeGuard([] { AppLanguage().SetSource(QString()); });
    fWnd->Language().ApplyLanguage();
    ASSERT_GT(AppLanguage().LanguageCount(), 0);
    // The window with a phrase shown, then with a folder's rows listed.
    Select(fPhrases.first());
    ExpectSentences(TextsOf(fWnd.get()), "main window with a phrase");
    Select(fFolder);
    ExpectSentences(TextsOf(fWnd.get()), "main window with a folder");
    // Every tab of the ribbon, its buttons' tool tips among them.
    TRibbon *ribbon = fWnd->Ribbon();
    for (int i = 0; i < ribbon->count(); ++i) {
        ribbon->setCurrentIndex(i);
        test::SettleEvents();
        ExpectSentences(TextsOf(ribbon), qPrintable(ribbon->widget(i)->objectName()));
    }
    // The tray icon's menu as it opens.
    fWnd->Tray().UpdateTrayMenu();
    QMenu *tray = fWnd->Tray().TrayRightPopup();
    ASSERT_NE(tray, nullptr);
    emit tray->aboutToShow();
    QStringList trayTexts;
    for (QAction *a : tray->actions())
        if (a->isVisible())
            trayTexts << a->text() << a->toolTip();
    trayTexts.removeAll(QString());
    EXPECT_FALSE(trayTexts.isEmpty());
    ExpectSentences(trayTexts, "tray menu");
    // The tray pop-up's entries as it opens on every file's first level: the
    // last-used list by its name, not by its file's.
    std::vector<TCustomQozData *> first;
    fWnd->PhraseFiles()->MainFile().GetPopupFirstLevel(first);
    fWnd->Tray().ShowTrayPopup(200, 150, QList<TCustomQozData *>(first.begin(), first.end()));
    test::SettleEvents();
    ASSERT_TRUE(fWnd->PopupCommands().TrayPopup()->IsVisible());
    TExMenuItem &root = fWnd->PopupCommands().TrayPopup()->Items();
    QStringList popupTexts;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (auto *entry = dynamic_cast<TExMenuItem *>(root.ChildMenu(i)))
            for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
                popupTexts << entry->Caption(c);
    popupTexts.removeAll(QString());
    EXPECT_TRUE(popupTexts.contains(QStringLiteral("Last used items")))
        << popupTexts.join(u'|').toStdString();
    ExpectSentences(popupTexts, "tray pop-up");
    fWnd->PopupCommands().TrayPopup()->HideMenu(hrUserClose);
    test::SettleEvents();

    // The dialogs the commands open: their texts as they show.
    QStringList dialogs;
    SetModalRunner([&](QDialog &D) {
        D.show();
        test::SettleEvents();
        dialogs << D.objectName();
        ExpectSentences(TextsOf(&D), qPrintable(D.windowTitle()));
        return int(QDialog::Rejected);
    });
    Select(fPhrases.first());
    Act("FolderPropsAct")->trigger();
    test::SettleEvents();
    SetModalRunner({});
    EXPECT_FALSE(dialogs.isEmpty());
    // The form window of a form macro.
    TFormular form;
    ExpectSentences({form.windowTitle()}, "form window");
    EXPECT_FALSE(form.windowTitle().isEmpty());
}
