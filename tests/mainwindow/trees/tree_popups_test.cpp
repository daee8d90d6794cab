// The trees' context menus in the real main window (offscreen) over the
// phrase database a new user's first start makes: a right click on a row
// opens the menu for that kind of row, its entries are the window's item
// commands in the states of that row, and they act on the clicked row.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/menu_clicks.h"
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/exec_target_dialog.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/main_popups.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QMenu>

#include <gtest/gtest.h>

using namespace bvx;
using bvx::test::ClickEntry;
using bvx::test::RightClick;

namespace
{

class TreePopups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        fMenus = fWnd->TreeMenus();
        ASSERT_TRUE(fMenus);
    }
    void TearDown() override
    {
        if (QWidget *open = QApplication::activePopupWidget())
            open->close();
        fWnd.reset();
        Log.SetActive(false);
    }
    static void Settle() { test::SettleEvents(); }
    static TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
    {
        return test::AddItem(Parent, Kind, Name);
    }
    // Shows Item in its tree, then right-clicks its row there: the menu that opens.
    QMenu *RightClickRow(TCustomQozData *Item)
    {
        Settle();
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        const int tree = v->SelectDataNode(Item, true, true, Item->IsFolder());
        v->ListModel().Flush();
        EXPECT_GE(tree, 0);
        Settle();
        if (tree == TPhraseViews::ttDirTree)
            return RightClick(v->DirTree(), v->DirModel().IndexOfNode(Item));
        return RightClick(v->PhrasesTree(), v->ListModel().IndexOfNode(Item));
    }
    static bool Shows(QMenu *Menu, const QString &Name)
    {
        for (QAction *a : Menu->actions())
            if (a->objectName() == Name && a->isVisible())
                return true;
        return false;
    }
    static void Close(QMenu *Menu)
    {
        if (Menu)
            Menu->hide();
        Settle();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TTreeMenus *fMenus = nullptr;
};

} // namespace

TEST_F(TreePopups, EachKindOfRowOpensItsOwnMenu)
{
    TCustomQozData *letters = Add(fFile, dtFolder, "Letters");
    TCustomQozData *dear = Add(letters, dtPhrase, "dear");
    TCustomQozData *link = Add(letters, dtPhrase, "to dear");
    link->LinkTo(dear);
    TCustomQozFolder *trash = fFile->GetTrashFolder();
    ASSERT_TRUE(trash);
    TCustomQozData *old = Add(trash, dtPhrase, "old");
    ASSERT_TRUE(old->IsInTrash());
    TExtendedFile *history = fWnd->PhraseFiles()->MainFile().EnsureClipboardCache();
    ASSERT_TRUE(history);
    struct Case {
        const char *name;
        TCustomQozData *row;
        const char *menu;
        std::vector<const char *> shown, absent;
    };
    const Case cases[] = {
        {"phrase", dear, "TreePopup",
         {"SelectAllNodesAct", "ColorMenu", "CutNodeAct", "CopyNodeAct", "PasteNodeAct", "DuplicateAct", "RenameAct",
          "DelAct", "ResizeToFitAct", "PassAct", "NewPhraseAct"},
         {"RestoreFromTrashAct", "JumpToLinkItemAct", "ClearItem"}},
        {"folder", letters, "TreePopup", {"RenameAct", "DelAct", "ListSubfoldersToggleAct"}, {"EmptyTrashAct"}},
        {"the trash folder", trash, "TrashPopup", {"RestoreAllFromTrashAct", "EmptyTrashAct"},
         {"RestoreFromTrashAct", "CutNodeAct", "NewPhraseAct"}},
        {"phrase in the trash", old, "TrashPopup", {"RestoreFromTrashAct", "DelAct"},
         {"EmptyTrashAct", "PasteNodeAct", "RenameAct"}},
        {"link", link, "LinkPopup", {"JumpToLinkItemAct", "RenameAct", "DelAct", "ColorMenu"},
         {"PasteNodeAct", "NewPhraseAct"}},
        {"special file", history, "ExFilePopup", {"ClearItem", "SelectAllNodesAct"},
         {"CutNodeAct", "NewPhraseAct", "ColorMenu"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMenu *menu = RightClickRow(c.row);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->objectName(), QLatin1String(c.menu));
        EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), c.row);
        for (const char *n : c.shown)
            EXPECT_TRUE(Shows(menu, QLatin1String(n))) << n;
        for (const char *n : c.absent)
            EXPECT_FALSE(Shows(menu, QLatin1String(n))) << n;
        Close(menu);
    }
    // An item in the trash cannot be restored twice: its entry's state is
    // the window's rule for the clicked row, not the last shown one's.
    QMenu *menu = RightClickRow(dear);
    EXPECT_TRUE(fWnd->NamedAction(QStringLiteral("CutNodeAct"))->isEnabled());
    Close(menu);
    menu = RightClickRow(old);
    EXPECT_TRUE(fWnd->NamedAction(QStringLiteral("RestoreFromTrashAct"))->isEnabled());
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("CutNodeAct"))->isEnabled());
    Close(menu);
}

TEST_F(TreePopups, TheEntriesActOnTheClickedRow)
{
    TCustomQozData *letters = Add(fFile, dtFolder, "Letters");
    TCustomQozData *other = Add(fFile, dtFolder, "Other");
    TCustomQozData *dear = Add(letters, dtPhrase, "dear");
    TCustomQozData *bye = Add(letters, dtPhrase, "bye");
    TCustomQozData *link = Add(other, dtPhrase, "to dear");
    link->LinkTo(dear);
    TPhraseViews *v = fWnd->PhraseViews();

    // "Jump to item" on the link shows its item in its own folder.
    ClickEntry(RightClickRow(link), QStringLiteral("JumpToLinkItemAct"));
    Settle();
    EXPECT_EQ(v->GetCurrentData(), dear);
    EXPECT_EQ(v->GetCurrentData(TPhraseViews::ttDirTree), letters);

    // "Rename" opens the clicked row's name, not the focused one's.
    ClickEntry(RightClickRow(bye), QStringLiteral("RenameAct"));
    Settle();
    EXPECT_TRUE(v->PhrasesTree()->Editing());
    EXPECT_EQ(v->PhrasesTree()->currentIndex(), v->ListModel().IndexOfNode(bye));
    v->PhrasesTree()->setFocus(); // leaves the editor
    Settle();

    // "Clear" of a special file's menu switches its clearing on exit.
    TExtendedFile *history = fWnd->PhraseFiles()->MainFile().EnsureClipboardCache();
    ASSERT_TRUE(history);
    const bool was = history->ClearOnExit();
    ClickEntry(RightClickRow(history), QStringLiteral("ClearItem"));
    EXPECT_EQ(history->ClearOnExit(), !was);
    ClickEntry(RightClickRow(history), QStringLiteral("ClearItem"));
    EXPECT_EQ(history->ClearOnExit(), was);

    // The window's own "Password" and "List subfolders" buttons run the
    // menu's commands.
    int edits = 0;
    fMenus->EditPassword = [&edits](TPasswordEdit &) {
        ++edits;
        return false;
    };
    RightClickRow(dear)->hide();
    Settle();
    fWnd->NamedAction(QStringLiteral("PassAct"))->trigger();
    EXPECT_EQ(edits, 1);
    const bool subs = v->ListSubfolders();
    fWnd->NamedAction(QStringLiteral("ListSubfoldersToggleAct"))->trigger();
    EXPECT_EQ(v->ListSubfolders(), !subs);
    EXPECT_EQ(fWnd->NamedAction(QStringLiteral("ListSubfoldersToggleAct"))->isChecked(), !subs);
}

TEST_F(TreePopups, OpenInTabPutsTheChosenPhrasesInTabsOfTheEditor)
{
    TCustomQozData *letters = Add(fFile, dtFolder, "Letters");
    TCustomQozData *dear = Add(letters, dtPhrase, "dear");
    TCustomQozData *bye = Add(letters, dtPhrase, "bye");
    TCustomQozData *cheers = Add(letters, dtPhrase, "cheers");
    TCustomQozData *link = Add(fFile, dtPhrase, "to cheers");
    link->LinkTo(cheers);
    TPhraseViews *v = fWnd->PhraseViews();
    TPhraseFrame &frame = *fWnd->EditorFrames()->PhraseFrame();
    // The folder's menu has no phrase to open.
    QMenu *menu = RightClickRow(letters);
    EXPECT_FALSE(Shows(menu, QStringLiteral("OpenInTabAct")));
    Close(menu);
    // The shown phrase, while the editor has no tabs: offered, and it opens.
    menu = RightClickRow(bye);
    ASSERT_TRUE(Shows(menu, QStringLiteral("OpenInTabAct")));
    ClickEntry(menu, QStringLiteral("OpenInTabAct"));
    Settle();
    ASSERT_EQ(frame.TabsCount(), 1);
    EXPECT_TRUE(frame.TabExists(bye));
    EXPECT_EQ(frame.curData, bye);
    // Then not for it again.
    menu = RightClickRow(bye);
    EXPECT_FALSE(Shows(menu, QStringLiteral("OpenInTabAct")));
    Close(menu);
    // Two rows selected: both open, the shown one stays.
    const QModelIndex first = v->ListModel().IndexOfNode(dear),
                      second = v->ListModel().IndexOfNode(cheers);
    v->PhrasesTree()->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    v->PhrasesTree()->selectionModel()->select(second, QItemSelectionModel::Select |
                                                           QItemSelectionModel::Rows);
    menu = RightClick(v->PhrasesTree(), second);
    ASSERT_TRUE(Shows(menu, QStringLiteral("OpenInTabAct")));
    ClickEntry(menu, QStringLiteral("OpenInTabAct"));
    Settle();
    EXPECT_TRUE(frame.TabExists(dear));
    EXPECT_TRUE(frame.TabExists(cheers));
    EXPECT_EQ(frame.TabsCount(), 3);
    // Alt with a click opens the clicked row's phrase; a link row its target.
    for (int i = frame.TabsCount() - 1; i >= 0; --i)
        frame.CloseTab(i);
    Settle();
    const auto altClick = [&](TCustomQozData *Row) {
        const QModelIndex at = v->ListModel().IndexOfNode(Row);
        ASSERT_TRUE(at.isValid());
        QTest::mouseClick(v->PhrasesTree()->viewport(), Qt::LeftButton, Qt::AltModifier,
                          v->PhrasesTree()->visualRect(at).center());
        Settle();
    };
    RightClickRow(link)->hide();
    Settle();
    altClick(link);
    EXPECT_TRUE(frame.TabExists(cheers));
    EXPECT_FALSE(frame.TabExists(link));
    RightClickRow(dear)->hide();
    Settle();
    altClick(bye);
    EXPECT_TRUE(frame.TabExists(bye));
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/brevantix_open_in_tab.png"));
}

TEST_F(TreePopups, DoubleClicksMakeAPhraseEndTheSubfolderListingAndFollowALink)
{
    TCustomQozData *letters = Add(fFile, dtFolder, "Letters");
    TCustomQozData *dear = Add(letters, dtPhrase, "dear");
    TCustomQozData *answers = Add(letters, dtFolder, "answers");
    Add(answers, dtPhrase, "thanks");
    TCustomQozData *toAnswers = Add(fFile, dtFolder, "to answers");
    toAnswers->LinkTo(answers);
    ASSERT_TRUE(toAnswers->IsLink());
    TPhraseViews *v = fWnd->PhraseViews();
    const auto count = [](TCustomQozData *Folder) {
        int n = 0;
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            ++n;
        return n;
    };
    // As the display gives it: the second press and its release follow the first click.
    const auto doubleClick = [&](QTreeView *View, const QPoint &At) {
        QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, At);
        QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, At);
        Settle();
    };
    // Below the rows of the phrase list: a new phrase in the listed folder.
    RightClickRow(dear)->hide();
    Settle();
    fWnd->ActionStates().UpdateMenuStatesFocused();
    ASSERT_TRUE(fWnd->NamedAction(QStringLiteral("NewPhraseAct"))->isEnabled());
    const int before = count(letters);
    QTreeView *list = v->PhrasesTree();
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 4);
    ASSERT_FALSE(list->indexAt(empty).isValid());
    doubleClick(list, empty);
    EXPECT_EQ(count(letters), before + 1);
    if (QWidget *editor = QApplication::focusWidget();
        editor && editor->parentWidget() == list->viewport())
        QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    // On a phrase while subfolders are listed: back to the folder's own items.
    v->SetListSubfolders(true);
    RightClickRow(dear)->hide();
    Settle();
    ASSERT_TRUE(v->ListSubfolders());
    doubleClick(list, list->visualRect(v->ListModel().IndexOfNode(dear)).center());
    EXPECT_FALSE(v->ListSubfolders());
    EXPECT_EQ(count(letters), before + 1);
    // A link in the folder tree: its folder is shown in the list of its parent.
    v->SelectDataNode(toAnswers, true, true, true);
    Settle();
    QTreeView *dir = v->DirTree();
    const QModelIndex linkRow = v->DirModel().IndexOfNode(toAnswers);
    ASSERT_TRUE(linkRow.isValid());
    dir->scrollTo(linkRow);
    Settle();
    ASSERT_EQ(dir->indexAt(dir->visualRect(linkRow).center()), linkRow);
    doubleClick(dir, dir->visualRect(linkRow).center());
    EXPECT_EQ(v->GetCurrentData(TPhraseViews::ttDirTree), letters);
    EXPECT_EQ(v->ListModel().ShownAt(v->PhrasesTree()->currentIndex()), answers);
}

TEST_F(TreePopups, SetPasteTargetStoresTheChosenTargetOnTheRowsItem)
{
    TCustomQozData *letters = Add(fFile, dtFolder, "Letters");
    TQozData *dear = Add(letters, dtPhrase, "dear")->AsData();
    const QString path = QStringLiteral("/home/me/letters/{#date}.txt");
    // The dialog as the user answers it: what it showed, then the target
    // chosen by keys and a file name typed, or Cancel.
    struct TAnswer {
        int keysDown = 0; // steps down the target list
        QString typed;
        bool ok = true;
    } answer;
    int shownTarget = -1;
    QString shownParams;
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TExecTargetDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        dlg->ListWindows = [](QStringList &) {};
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
        shownTarget = dlg->ExecTarget();
        shownParams = dlg->ExecTargetParams();
        dlg->TrgCombo->setFocus();
        for (int i = 0; i < answer.keysDown; ++i)
            QTest::keyClick(dlg->TrgCombo, Qt::Key_Down);
        for (int i = 0; i < -answer.keysDown; ++i)
            QTest::keyClick(dlg->TrgCombo, Qt::Key_Up);
        if (!answer.typed.isEmpty()) {
            dlg->ParamEdit->setFocus();
            QTest::keyClicks(dlg->ParamEdit, answer.typed);
        }
        dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                         QStringLiteral("/bvx_set_paste_target.png"));
        QTest::mouseClick(answer.ok ? dlg->OkBtn : dlg->CancelBtn, Qt::LeftButton);
        dlg->hide();
        return dlg->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    // A folder's target: "Save as file", three steps below "Paste into current application".
    answer = {3, path, true};
    QMenu *menu = RightClickRow(letters);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(Shows(menu, QStringLiteral("PasteTargetItem")));
    ClickEntry(menu, QStringLiteral("PasteTargetItem"));
    Settle();
    EXPECT_EQ(shownTarget, 1) << "an item without a target pastes into the current application";
    EXPECT_EQ(letters->AsData()->ExecPasteTarget(), 4);
    EXPECT_EQ(letters->AsData()->ExecPasteParams(), path);
    EXPECT_EQ(dear->ExecPasteParams(), path) << "its phrases without a target of their own take its file name";
    // Cancel changes nothing; the dialog showed the stored target.
    answer = {-4, {}, false};
    ClickEntry(RightClickRow(letters), QStringLiteral("PasteTargetItem"));
    Settle();
    EXPECT_EQ(shownTarget, 4);
    EXPECT_EQ(shownParams, path);
    EXPECT_EQ(letters->AsData()->ExecPasteTarget(), 4);
    // The phrase inherits from its folder again: "Inherit from parent".
    dear->SetExecPasteTarget(3);
    answer = {-3, {}, true};
    ClickEntry(RightClickRow(dear), QStringLiteral("PasteTargetItem"));
    Settle();
    EXPECT_EQ(shownTarget, 3);
    EXPECT_EQ(dear->ExecPasteTarget(), 1) << "an unset target outside special folders reads as 1";
    EXPECT_EQ(dear->ExecPasteParams(), path);
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Paste target of dear: 0")));
    SetModalRunner({});
}
