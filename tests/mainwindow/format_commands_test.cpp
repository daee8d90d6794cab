// The Format commands of the trees' menu in the real main window (offscreen,
// a new user's phrase database): which phrases change, what they hold
// afterwards, and that only the way to plain text asks first.
#include "mainwindow/main_window.h"
#include "window_home.h"

#include "editors/phrase_frame.h"
#include "mainwindow/editor_frames.h"
#include "mainwindow/phrase_views.h"
#include "mainwindow/tree_menus.h"
#include "phrasedata/phrase.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The tests run the two format commands on phrases in a real main window and check what the
// phrases hold afterwards. Phrase stores a phrase of a given view mode, Select makes it the
// selection the command works on, and the command is triggered through its named action. Modal
// dialogs go to a runner that notes them and returns fAnswer, so nothing waits for a user. The
// view modes in use are 0 for plain text, 1 for formatted text and 3 for a web page.
class FormatCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        // Set only after the window has started, so fAsked holds no dialog from the start itself.
        SetModalRunner([this](QDialog &d) {
            fAsked << d.objectName();
            // The question of the preset: Yes or No.
            auto *m = qobject_cast<TExMsgForm *>(&d);
            // A dialog of another type leaves m null and gives false. isHidden tells whether a
            // button was itself hidden, even with the dialog not on screen, where isVisible would
            // be false for every button.
            fQuestionYesNo = m && !m->Button(TQozDlgButton(dbYes))->isHidden() &&
                             !m->Button(TQozDlgButton(dbNo))->isHidden() &&
                             m->Button(TQozDlgButton(dbOK))->isHidden();
            return fAnswer;
        });
    }
    // The runner's lambda holds this, so it is removed before the fixture goes away.
    void TearDown() override
    {
        SetModalRunner({});
        fWnd.reset();
        Log.SetActive(false);
    }
    // Nothing here derives one form from another: the caller passes those that fit Mode, such as
    // text and Rtf for 1, or text and Html for 3. The phrase is saved before it is returned.
    TQozPhrase *Phrase(TCustomQozData *Folder, const char *Name, const QString &Text,
                       const QByteArray &Rtf, const QString &Html, int Mode)
    {
        auto *p = static_cast<TQozPhrase *>(test::AddItem(Folder, dtPhrase, Name));
        p->SetData(Text, Rtf, false, false, {}, {}, nullptr, nullptr, Html);
        p->SetViewMode(Mode);
        p->SaveAllSQL(false);
        return p;
    }
    // Items must not be empty. The first decides which folder is listed, so the others must lie in
    // the same folder or the index check fails. The function returns void because the ASSERT
    // macros require it.
    void Select(const QList<TCustomQozData *> &Items)
    {
        test::SettleEvents();
        // The models take in pending changes first, so that items added just before can be found.
        fWnd->PhraseViews()->DirModel().Flush();
        fWnd->PhraseViews()->ListModel().Flush();
        // The first as the user clicks it (its folder is listed), the others with Ctrl.
        TPhraseViews *v = fWnd->PhraseViews();
        ASSERT_EQ(v->SelectDataNode(Items.first(), true, true, false),
                  int(TPhraseViews::ttPhrasesTree));
        for (TCustomQozData *item : Items.mid(1)) {
            const QModelIndex idx = v->ListModel().IndexOfNode(item);
            ASSERT_TRUE(idx.isValid());
            // Select without Clear adds the row and keeps the first item selected.
            v->PhrasesTree()->selectionModel()->select(idx, QItemSelectionModel::Select |
                                                                QItemSelectionModel::Rows);
        }
        v->DoChangeSelection(TPhraseViews::ttPhrasesTree);
        v->PhrasesTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        test::SettleEvents();
    }
    // RTF that cannot be read gives an empty text, so the comparison in the test fails.
    static QString RtfText(const QByteArray &Rtf)
    {
        RichDocument doc;
        return ReadRTF(doc, Rtf).Ok ? doc.Document()->toPlainText() : QString();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QStringList fAsked;
    bool fQuestionYesNo = false;
    int fAnswer = mrYes;
};

TEST_F(FormatCommands, PlainAsksFirstFormattedDoesNotAndEachTakesOnlyItsPhrases)
{
    RichDocument bold;
    bold.InsertText(QStringLiteral("Bold words"));
    const QByteArray rtf = WriteRTF(bold);
    struct Case {
        const char *name;
        const char *action;
        int answer;
        int mode; // of the phrase before
        int modeAfter;
        QString textAfter; // plain text afterwards
        // Dialogs expected: 1 on the way to plain text, also when the answer is No, and 0 on the
        // way to formatted text.
        int questions;
    };
    const Case cases[] = {
        {"formatted to plain, Yes", "FormatPlainItem", mrYes, 1, 0, QStringLiteral("Bold words"),
         1},
        {"formatted to plain, No: unchanged", "FormatPlainItem", mrNo, 1, 1,
         QStringLiteral("Bold words"), 1},
        {"web page to plain: text without markup", "FormatPlainItem", mrYes, 3, 0,
         QStringLiteral("Hello world"), 1},
        {"plain to formatted: no question", "FormatRTFItem", mrYes, 0, 1,
         QStringLiteral("Line one\nLine two"), 0},
        {"web page to formatted", "FormatRTFItem", mrYes, 3, 1, QStringLiteral("Hello world"), 0},
        {"formatted to formatted: nothing to do", "FormatRTFItem", mrYes, 1, 1,
         QStringLiteral("Bold words"), 0},
    };
    // One folder serves all cases; each adds a fresh phrase, so none meets a phrase that is
    // already converted.
    TCustomQozData *folder = test::AddItem(fFile, dtFolder, "Formats");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, as the count below is for this case alone.
        fAsked.clear();
        fAnswer = c.answer;
        TQozPhrase *p = nullptr;
        if (c.mode == 1)
            p = Phrase(folder, "f", QStringLiteral("Bold words"), rtf, {}, 1);
        else if (c.mode == 3)
            p = Phrase(folder, "h", QStringLiteral("Hello world"), {},
                       QStringLiteral("<p>Hello <b>world</b></p>"), 3);
        else
            p = Phrase(folder, "p", QStringLiteral("Line one\nLine two"), {}, {}, 0);
        // A second selected item that is no phrase is left alone.
        TCustomQozData *sub = test::AddItem(folder, dtFolder, "sub");
        Select({p, sub});
        fWnd->NamedAction(QLatin1String(c.action))->trigger();
        test::SettleEvents();
        EXPECT_EQ(fAsked.size(), c.questions) << fAsked.join(u',').toStdString();
        if (c.questions)
            EXPECT_TRUE(fQuestionYesNo);
        EXPECT_EQ(p->ViewMode(), c.modeAfter);
        // Line breaks may come back as CR LF; they are made plain LF before comparing.
        EXPECT_EQ(p->GetPlainText(false).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                  c.textAfter);
        // The case answered with No comes here too: its mode stays 1 and its RTF must still read
        // "Bold words". A phrase that ends as plain text must keep no RTF.
        if (c.modeAfter == 1)
            EXPECT_EQ(RtfText(p->RichText()).replace(u'\u2029', u'\n'), c.textAfter);
        else
            EXPECT_TRUE(p->RichText().isEmpty());
        // The page source must be gone as well, not just unused because of the new mode.
        if (c.modeAfter == 0 && c.mode == 3)
            EXPECT_TRUE(p->HTMLText().isEmpty());
        EXPECT_TRUE(sub->IsFolder());
    }
    // The menu of the trees offers both.
    QMenu *menu = fWnd->TreeMenus()->TreePopup()->findChild<QMenu *>(QStringLiteral("FormatMenu"));
    // A fatal check, as the menu is used right below.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 2);
    // ... while a phrase is selected, not for folders alone.
    TCustomQozData *onlyFolder = test::AddItem(folder, dtFolder, "only");
    TCustomQozData *phrase = Phrase(folder, "x", QStringLiteral("x"), {}, {}, 0);
    for (const auto &[item, shown] : {std::pair{onlyFolder, false}, std::pair{phrase, true}}) {
        Select({item});
        // BeforePopup sets what the menu offers for the current selection, so it is called here
        // without opening the menu.
        fWnd->TreeMenus()->BeforePopup();
        EXPECT_EQ(menu->menuAction()->isVisible(), shown) << item->Description().toStdString();
    }
}

// The phrase still holds "old" while the editor has "typed before". A command that converted only
// the stored text would end with "old", so the text check shows that the editor was saved first.
TEST_F(FormatCommands, ThePhraseBeingEditedIsSavedFirstAndShownInItsNewForm)
{
    TCustomQozData *folder = test::AddItem(fFile, dtFolder, "Edited");
    TQozPhrase *p = Phrase(folder, "e", QStringLiteral("old"), {}, {}, 0);
    Select({p});
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    // The editor must show this phrase, or the typed text would not belong to it.
    ASSERT_EQ(frame->curData, p);
    frame->ReplacePhraseText(QStringLiteral("typed before"));
    fWnd->NamedAction(QStringLiteral("FormatRTFItem"))->trigger();
    test::SettleEvents();
    EXPECT_EQ(p->ViewMode(), 1);
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("typed before"));
    // The conversion changes the phrase in place: the editor still holds the same object.
    EXPECT_EQ(frame->curData, p);
    const QString shot = QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                             .filePath(QStringLiteral("format_rtf.png"));
    fWnd->grab().save(shot);
}

} // namespace
