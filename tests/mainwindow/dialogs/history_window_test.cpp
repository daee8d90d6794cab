// The history and comments window as a user meets it, over the phrase
// database a new user's first start makes: opened from "History" in the
// real main window (offscreen), a stored version clicked and shown in the
// editor, then OK and the question decide whether that version stays;
// filtering, the OK caption and where the window lists nothing.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/comments_list.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/history_com_dlg.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class HistoryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        DlgFlags.fill(true);
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fHome.TwoTrees(*fWnd);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        SetMessageSink([](QWidget *, const QString &, const QString &, int) { return int(IDYES); });
    }
    void TearDown() override
    {
        SetModalRunner({});
        SetMessageSink({});
        DlgFlags.fill(true);
        fWnd.reset();
    }
    static void Settle() { test::SettleEvents(); }
    // A phrase stored as "first text", then changed to "second text": one
    // stored version and the current one.
    TQozPhrase *VersionedPhrase(const char *Name)
    {
        auto *p = static_cast<TQozPhrase *>(test::AddItem(fFile, dtPhrase, Name));
        p->SetData(QStringLiteral("first text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        EXPECT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
        p->SetDataStream(QStringLiteral("second text"), {}, false, false, {}, {}, nullptr, nullptr,
                         {});
        p->SaveAllSQL(false);
        EXPECT_EQ(p->HistoryCount(), 1);
        return p;
    }
    void Focus(TCustomQozData *Item)
    {
        Settle();
        fWnd->PhraseViews()->DirModel().Flush();
        TPhraseViews *v = fWnd->PhraseViews();
        const int tree = v->SelectDataNode(Item, true, true, Item->IsFolder());
        ASSERT_GE(tree, 0);
        (tree == TPhraseViews::ttDirTree ? v->DirTree() : v->PhrasesTree())->setFocus();
        v->LastFocusTree = TPhraseViews::TTree(tree);
        Settle();
    }
    // The row of the first stored version (HID above 0).
    static int VersionRow(THistoryComDlg &D)
    {
        for (int i = 0; i < D.CommentsList->Model().rowCount(); ++i)
            if (!D.CommentsList->Model().Entry(i).IsComment &&
                D.CommentsList->Model().Entry(i).HID > 0)
                return i;
        return -1;
    }
    static void ClickRow(THistoryComDlg &D, int Row)
    {
        const QRect r = D.CommentsList->visualRect(D.CommentsList->Model().index(Row));
        QTest::mouseClick(D.CommentsList->viewport(), Qt::LeftButton, {}, r.center());
        Settle();
    }
    // The text the database holds for the phrase, read by a new load.
    static QString StoredText(TQozPhrase *P)
    {
        P->LoadAllSQL();
        return P->GetPlainText(true);
    }
    QString EditorText() const
    {
        return fWnd->EditorFrames()->PhraseFrame()->RichMemo->toPlainText();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

TEST_F(HistoryWindow, APickedVersionIsShownAndTheAnswersDecideWhetherItStays)
{
    struct Case {
        const char *name;
        int result;       // how the window closes
        int answer;       // the answer to the question after OK (0: not asked)
        bool questionOn;  // the question is not switched off
        const char *kept; // the phrase's stored text afterwards
    } cases[] = {
        {"OK and Yes take the version", mrOk, mrYes, true, "first text"},
        {"OK and No keep the current text", mrOk, mrNo, true, "second text"},
        {"OK without the question takes the version", mrOk, 0, false, "first text"},
        {"Cancel keeps the current text unasked", mrCancel, 0, true, "second text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DlgFlags.fill(true);
        DlgFlags[37] = c.questionOn;
        TQozPhrase *p = VersionedPhrase(c.name);
        Focus(p);
        ASSERT_EQ(fWnd->EditorFrames()->PhraseFrame()->curData, p);
        QString shownInEditor, okCaption, okCaptionAtStart, title;
        bool memoHidden = false;
        int questions = 0, windows = 0;
        SetModalRunner([&](QDialog &D) {
            if (auto *q = dynamic_cast<TCheckBoxDlg *>(&D)) {
                ++questions;
                (void)q;
                return c.answer;
            }
            auto *dlg = dynamic_cast<THistoryComDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            ++windows;
            dlg->show();
            Settle();
            title = dlg->windowTitle();
            okCaptionAtStart = dlg->OKBtn->text();
            memoHidden = dlg->ComMemo->isHidden() && dlg->AddComBtn->isHidden();
            const int row = VersionRow(*dlg);
            EXPECT_GE(row, 0);
            if (row >= 0)
                ClickRow(*dlg, row);
            shownInEditor = EditorText();
            dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                             QStringLiteral("/history_window.png"));
            okCaption = dlg->OKBtn->text();
            dlg->hide();
            return c.result;
        });
        fWnd->NamedAction(QStringLiteral("HistoryAct"))->trigger();
        Settle();
        EXPECT_EQ(windows, 1);
        EXPECT_TRUE(title.contains(QString::fromLatin1(c.name))) << title.toStdString();
        // The window opens on the current version; a stored one offers to restore.
        EXPECT_NE(okCaptionAtStart, okCaption);
        // The comments of a local database are not written from this window.
        EXPECT_TRUE(memoHidden);
        EXPECT_EQ(shownInEditor.trimmed(), QStringLiteral("first text"));
        EXPECT_EQ(questions, c.result == mrOk && c.questionOn ? 1 : 0);
        EXPECT_FALSE(p->HistoryLoaded());
        EXPECT_EQ(EditorText().trimmed(), QString::fromLatin1(c.kept));
        EXPECT_EQ(StoredText(p).trimmed(), QString::fromLatin1(c.kept));
        SetModalRunner({});
    }
}

TEST_F(HistoryWindow, TheHistoryButtonOfALocalDatabaseWaitsForAStoredVersion)
{
    auto *p = static_cast<TQozPhrase *>(test::AddItem(fFile, dtPhrase, "Unchanged"));
    p->SetData(QStringLiteral("only text"), {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SaveAllSQL(true);
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    TCustomQozData *folder = test::AddItem(fFile, dtFolder, "Folder");
    QAction *history = fWnd->NamedAction(QStringLiteral("HistoryAct"));
    Focus(p);
    EXPECT_FALSE(history->isEnabled());
    Focus(folder);
    EXPECT_FALSE(history->isEnabled());
    Focus(VersionedPhrase("Changed"));
    EXPECT_TRUE(history->isEnabled());
}

TEST_F(HistoryWindow, TheSearchFiltersAndOneThatFindsNothingShowsEverythingAgain)
{
    TQozPhrase *p = VersionedPhrase("Searched");
    ASSERT_TRUE(p->EditHistoryComment(-1, QStringLiteral("current [draft]")));
    THistoryComDlg dlg(fWnd.get());
    dlg.InitWithData(p);
    dlg.show();
    Settle();
    const int all = dlg.CommentsList->Model().rowCount();
    ASSERT_GE(all, 2);
    struct Case {
        const char *typed;
        int rows;
        bool noResults;
    } cases[] = {
        {"DRAFT", 1, false},    // the text, in any case
        {"nowhere", all, true}, // nothing: the filter goes and all rows come back
        {"", all, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.ComFindEdit->setFocus();
        dlg.ComFindEdit->setText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dlg.ComSearchDelayTimer.isActive());
        QTest::qWait(700);
        EXPECT_EQ(dlg.CommentsList->Model().rowCount(), c.rows);
        EXPECT_EQ(dlg.ComFindEdit->property("NoResults").toBool(), c.noResults);
    }
    // Escape in a search box with text empties it; then it closes the window.
    dlg.ComFindEdit->setText(QStringLiteral("draft"));
    QTest::keyClick(dlg.ComFindEdit, Qt::Key_Escape);
    EXPECT_TRUE(dlg.ComFindEdit->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(dlg.ComFindEdit, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(mrCancel));
}

TEST_F(HistoryWindow, TheCurrentVersionCannotBeDeletedAndTrashOrNonDatabaseItemsListNothing)
{
    TQozPhrase *p = VersionedPhrase("Kept");
    THistoryComDlg dlg(fWnd.get());
    dlg.InitWithData(p);
    dlg.show();
    Settle();
    // The window opens on the current version: it may not go.
    const QModelIndex current = dlg.CommentsList->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(dlg.CommentsList->Model().Entry(current.row()).HID, -1);
    EXPECT_FALSE(dlg.DelCommentAct->isEnabled());
    const int version = VersionRow(dlg);
    ASSERT_GE(version, 0);
    ClickRow(dlg, version);
    EXPECT_TRUE(dlg.DelCommentAct->isEnabled());

    TCustomQozData *folder = test::AddItem(fFile, dtFolder, "Folder");
    TCustomQozData *inFolder = test::AddItem(folder, dtPhrase, "Inside");

    TQozFile *local = fHome.AddFile(*fWnd, QStringLiteral("Local"), QStringLiteral("local.qzp"));
    ASSERT_TRUE(local);
    TCustomQozData *localPhrase = test::AddItem(local, dtPhrase, "Plain");
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    ASSERT_TRUE(inFolder->MoveToTrash(true));
    ASSERT_TRUE(inFolder->IsInTrash());
    TCustomQozData *trash = fFile->GetTrashFolder();
    ASSERT_TRUE(trash);
    for (TCustomQozData *item : {inFolder, trash, localPhrase}) {
        SCOPED_TRACE(item->NonEmptyDescription().toStdString());
        dlg.InitWithData(item);
        EXPECT_EQ(dlg.CommentsList->Model().rowCount(), 0);
    }
}

} // namespace

namespace
{

// The window's comment panel: a version entry clicked shows that version;
// Escape first empties the comment search, then goes back to the current
// version, and only then leaves the window.
TEST_F(HistoryWindow, EscapeInTheCommentPanelClearsItsSearchThenLeavesTheShownVersion)
{
    DlgFlags.fill(true);
    TQozPhrase *p = VersionedPhrase("Panel");
    Focus(p);
    fWnd->NamedAction(QStringLiteral("ShowComsAct"))->setChecked(true);
    Settle();
    ASSERT_FALSE(fWnd->Detail().ComPanel->isHidden());
    TCommentsList &list = *fWnd->Detail().CommentsList;
    ASSERT_TRUE(list.SaveComBtnClick(QStringLiteral("looks good")));
    const int all = list.Model().rowCount();
    fWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    int version = -1;
    for (int i = 0; i < all; ++i)
        if (!list.Model().Entry(i).IsComment && list.Model().Entry(i).HID > 0)
            version = i;
    ASSERT_GE(version, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.Model().index(version)).center());
    Settle();
    ASSERT_TRUE(p->HistoryLoaded());
    EXPECT_EQ(EditorText().trimmed(), QStringLiteral("first text"));
    // The search keeps only the entries that hold the term.
    QTest::keyClicks(fWnd->Detail().ComFindEdit, QStringLiteral("looks"));
    QTest::qWait(700);
    ASSERT_EQ(list.Model().rowCount(), 1);
    EXPECT_EQ(list.Model().Entry(0).Text, QStringLiteral("looks good"));
    fWnd->Detail().ComFindEdit->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                   QStringLiteral("/comment_search.png"));
    fWnd->Detail().ComPanel->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                QStringLiteral("/comment_panel_search.png"));
    const auto escape = [] {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
        Settle();
    };
    list.setFocus();
    Settle();
    escape();
    EXPECT_TRUE(fWnd->Detail().ComFindEdit->text().isEmpty());
    EXPECT_EQ(list.Model().rowCount(), all);
    EXPECT_TRUE(p->HistoryLoaded());
    EXPECT_TRUE(fWnd->isVisible());
    // The current version comes back and its entry is the focused one.
    escape();
    EXPECT_FALSE(p->HistoryLoaded());
    EXPECT_EQ(EditorText().trimmed(), QStringLiteral("second text"));
    ASSERT_TRUE(list.currentIndex().isValid());
    const ComListData &current = list.Model().Entry(list.currentIndex().row());
    EXPECT_FALSE(current.IsComment);
    EXPECT_EQ(current.HID, -1);
    EXPECT_TRUE(fWnd->isVisible());
    // Nothing is left to end: the window closes.
    fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("CancelOnEscape"), false);
    escape();
    EXPECT_FALSE(fWnd->isVisible());
    EXPECT_EQ(StoredText(p).trimmed(), QStringLiteral("second text"));
}

} // namespace
