// The states of the window's actions for what is focused, from the facts
// alone: the five routes, the parent-folder row, the trash folder, template
// captions, links and the sync button of a file whose last sync failed.
#include "mainwindow/ribbon/action_state_rules.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// A writable phrase in a folder of a local phrase file, focused in the folder tree.
TActionFacts PhraseInFolder()
{
    // The base set of facts for nearly all tests here. They change a few fields of it and expect
    // the difference, so a value changed here moves the starting point of those tests together.
    TActionFacts f;
    f.HasNode = f.HasRecord = f.HasI = f.HasN = true;
    f.IPhraseOrFolderKind = true;
    f.NPhrase = f.NIsData = true;
    f.CanChange = f.CanCreate = f.CanMove = f.CanCopy = f.CanSort = f.CanExport = true;
    f.CanChangeI = f.CanChangeLinkI = f.OtherFolders = true;
    f.HasPrev = f.HasNext = true;
    f.NCanRead = true;
    f.HasF = true;
    f.CanAddFiles = f.CanDelete = f.LocalOrSQLite = true;
    f.ReadOnly = f.ReadOnlyNoBusy = false;
    f.CanConfig = f.CanWrite = f.FCanChangeIgnoring = true;
    f.FilesCount = 2;
    return f;
}

TActionFacts FolderWithChildren(int Children)
{
    // Starts from the phrase and turns it into a folder; the permissions stay as they were.
    // NChildrenReadable follows the count, so 0 gives an empty folder with nothing readable in it.
    TActionFacts f = PhraseInFolder();
    f.NPhrase = false;
    f.IFolder = f.NFolder = true;
    f.NChildCount = Children;
    f.NChildrenReadable = Children > 0;
    f.NCanTogglePopup = true;
    return f;
}

std::optional<bool> Enabled(const TActionStates &S, const char *Name)
{
    // The result is optional on purpose: a state the rules leave unset equals neither true nor
    // false, so a check against false fails for it instead of passing by chance.
    return S.value(QLatin1String(Name)).Enabled;
}
std::optional<bool> Visible(const TActionStates &S, const char *Name)
{
    return S.value(QLatin1String(Name)).Visible;
}

// Shared by the tests for nothing focused, the list view and a read-only file, which expect these
// to be disabled. A name added here is checked in all three.
const char *const kNewItemActions[] = {"NewFolderAct", "NewPhraseAct", "NewSepAct", "NewMacroAct",
                                       "NewRTFPhraseAct", "NewTemplateFolderAct", "NewPhraseLinkAct",
                                       "NewPhraseSelectTargetAct", "NewFolderSelectTargetAct"};

} // namespace

TEST(ActionStateRules, NothingFocusedOffersNewFilesButNoOpenOrItemAction)
{
    // Default facts, with nothing set. The route is asserted first, because the expectations below
    // belong to that route and would mislead on another one.
    const TActionFacts f;
    ASSERT_EQ(ActionRoute(f), arNone);
    const TActionStates s = ComputeActionStates(f);
    for (const char *n : {"NewLocalFileAct", "NewNetworkFileAct", "NewURLFileAct", "NewFTPFileAct", "NewSQLFileAct"})
        EXPECT_EQ(Enabled(s, n), true) << n;
    for (const char *n : {"OpenLocalFileAct", "OpenNetworkFileAct", "OpenURLFileAct", "OpenFTPFileAct",
                          "OpenSQLFileAct", "DelAct", "UpAct", "DownAct", "RenameAct", "ExportAct", "Export1"})
        EXPECT_EQ(Enabled(s, n), false) << n;
    for (const char *n : kNewItemActions)
        EXPECT_EQ(Enabled(s, n), false) << n;
    for (const char *n : {"DelFileAct", "SortItem", "HistoryAct", "ActiveAct", "EmptyTrashAct"})
        EXPECT_EQ(Visible(s, n), false) << n;
}

TEST(ActionStateRules, ThePhraseInATreeIsEditableAndTheParentRowNeverDeletesOrMoves)
{
    // The first two flags go into the facts, the last two are expected. The up value also serves
    // DownAct, as both moves are enabled or disabled together.
    struct Case {
        const char *name;
        bool parentRow, listView;
        bool del, up;
    };
    // The four rows are the four combinations of the two flags. A phrase in the list view can be
    // deleted but not moved; a parent row allows neither in either view.
    const Case cases[] = {
        {"phrase in the phrase list", false, false, true, true},
        {"parent-folder row in the tree view", true, false, false, false},
        {"parent-folder row in the list view", true, true, false, false},
        {"phrase in the list view", false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TActionFacts f = PhraseInFolder();
        f.Tree = 1;
        f.TwoTrees = true;
        f.ParentRow = c.parentRow;
        f.ListView = c.listView;
        const TActionStates s = ComputeActionStates(f);
        EXPECT_EQ(Enabled(s, "DelAct"), c.del);
        EXPECT_EQ(Enabled(s, "UpAct"), c.up);
        EXPECT_EQ(Enabled(s, "DownAct"), c.up);
        // The tag is the same in the four rows, whether the action is enabled or not. A focused
        // read-only file gets 199 instead, checked further down.
        EXPECT_EQ(s.value(QStringLiteral("DelAct")).Tag, 258);
    }
}

TEST(ActionStateRules, TheListViewDisablesMovesDuplicatesAndEveryNewItem)
{
    TActionFacts f = FolderWithChildren(3);
    f.ListView = true;
    // The list view flag decides the route here, although the focused item is a folder with
    // children and the facts still permit creating, moving and copying.
    ASSERT_EQ(ActionRoute(f), arList);
    const TActionStates s = ComputeActionStates(f);
    for (const char *n : {"UpAct", "DownAct", "MoveAct", "DuplicateAct"})
        EXPECT_EQ(Enabled(s, n), false) << n;
    for (const char *n : kNewItemActions)
        EXPECT_EQ(Enabled(s, n), false) << n;
    // The same folder in the tree view offers them.
    f.ListView = false;
    // One flag differs from the facts above, so what changes in the result comes from the view and
    // not from a permission.
    const TActionStates t = ComputeActionStates(f);
    for (const char *n : {"UpAct", "MoveAct", "DuplicateAct", "NewPhraseAct", "NewFolderAct", "NewSepAct"})
        EXPECT_EQ(Enabled(t, n), true) << n;
}

TEST(ActionStateRules, TheTrashEmptiesAndRestoresOnlyWithChildren)
{
    // With 0 children the commands are disabled, with 2 they are enabled. Their visibility does
    // not depend on the count: an empty trash still shows EmptyTrashAct.
    for (int children : {0, 2}) {
        SCOPED_TRACE(children);
        TActionFacts f = FolderWithChildren(children);
        f.Trash = true;
        const TActionStates s = ComputeActionStates(f);
        for (const char *n : {"EmptyTrashAct", "EmptyTrash2Act", "RestoreAllFromTrashAct"})
            EXPECT_EQ(Enabled(s, n), children > 0) << n;
        EXPECT_EQ(Visible(s, "EmptyTrashAct"), true);
        EXPECT_EQ(Visible(s, "RestoreFromTrashAct"), false);
        EXPECT_EQ(Visible(s, "DeleteTrashItem"), false);
    }
    // An item inside the trash is restored on its own; the folder's empty item hides.
    TActionFacts f = PhraseInFolder();
    // InTrash marks an item lying in the trash, Trash the trash folder itself. DuplicateAct is off
    // here even though the base facts still allow copying and creating.
    f.InTrash = true;
    const TActionStates s = ComputeActionStates(f);
    EXPECT_EQ(Visible(s, "RestoreFromTrashAct"), true);
    EXPECT_EQ(Visible(s, "EmptyTrashAct"), false);
    EXPECT_EQ(Enabled(s, "DuplicateAct"), false);
}

TEST(ActionStateRules, TemplateFoldersCaptionTheNewActionsForTemplates)
{
    struct Case {
        bool templ;
        int phraseTag, folderTag, image;
    };
    // Tag and image change together: 179 with image 39 for a template folder, 252 with image 18
    // for a plain one. The visibility checks use the negated flag.
    for (const Case c : {Case{true, 179, 3113, 39}, Case{false, 252, 251, 18}}) {
        SCOPED_TRACE(c.templ);
        TActionFacts f = PhraseInFolder();
        f.Template = c.templ;
        const TActionStates s = ComputeActionStates(f);
        EXPECT_EQ(s.value(QStringLiteral("NewPhraseAct")).Tag, c.phraseTag);
        EXPECT_EQ(s.value(QStringLiteral("NewFolderAct")).Tag, c.folderTag);
        EXPECT_EQ(s.value(QStringLiteral("NewPhraseAct")).Image, c.image);
        // Template items have no separators, links or pictures.
        EXPECT_EQ(Visible(s, "NewSepAct"), !c.templ);
        EXPECT_EQ(Visible(s, "NewPhraseLinkAct"), !c.templ);
    }
}

TEST(ActionStateRules, ALinkRowOffersJumpingToItsItem)
{
    // The same facts are computed twice with ILink flipped, so the link alone must make the jump
    // command appear and go away again.
    TActionFacts f = PhraseInFolder();
    f.Tree = 2;
    f.ListView = true;
    f.ILink = true;
    TActionStates s = ComputeActionStates(f);
    EXPECT_EQ(Enabled(s, "JumpToLinkItemAct"), true);
    EXPECT_EQ(Visible(s, "JumpToLinkItemAct"), true);
    f.ILink = false;
    s = ComputeActionStates(f);
    EXPECT_EQ(Visible(s, "JumpToLinkItemAct"), false);
}

TEST(ActionStateRules, TheSyncButtonKeepsTheResultOfItsOwnFile)
{
    TActionFacts f = PhraseInFolder();
    // The three computations below build on one set of facts, so their order matters: with a sync
    // path 3931 and 86, without it 3930 and 87, then the file's own result on top.
    f.FSQLite = true;
    f.FHasSyncPath = true;
    TActionStates s = ComputeActionStates(f);
    EXPECT_EQ(Visible(s, "StopSyncCloudAct"), true);
    EXPECT_EQ(s.value(QStringLiteral("SyncCloudDBAct")).Tag, 3931);
    EXPECT_EQ(s.value(QStringLiteral("SyncCloudDBAct")).Image, 86);
    f.FHasSyncPath = false;
    s = ComputeActionStates(f);
    EXPECT_EQ(s.value(QStringLiteral("SyncCloudDBAct")).Tag, 3930);
    EXPECT_EQ(s.value(QStringLiteral("SyncCloudDBAct")).Image, 87);
    // A failed sync of this file: its caption and image stay as the result set them.
    f.FSyncResultOwn = true;
    s = ComputeActionStates(f);
    // The own result wins over the missing path, which alone gave 3930 and 87 just above. The -1
    // in both fields means that nothing is to be set.
    EXPECT_EQ(s.value(QStringLiteral("SyncCloudDBAct")).Tag, -1);
    EXPECT_EQ(s.value(QStringLiteral("SyncCloudDBAct")).Image, -1);
}

TEST(ActionStateRules, AReadOnlyFileKeepsItsMenusButCreatesNothing)
{
    TActionFacts f = FolderWithChildren(3);
    // The focused folder is made the file itself. CanCreate and CanSort stay true from the base
    // facts, so the disabled actions below follow from the read-only flag and its route.
    f.IFile = f.NFile = true;
    f.IFileReadOnly = true;
    ASSERT_EQ(ActionRoute(f), arReadOnlyFile);
    const TActionStates s = ComputeActionStates(f);
    for (const char *n : kNewItemActions)
        EXPECT_EQ(Enabled(s, n), false) << n;
    EXPECT_EQ(Enabled(s, "SortItem"), false);
    EXPECT_EQ(Visible(s, "SortItem"), true);
    EXPECT_EQ(Enabled(s, "ImportAct"), false);
    EXPECT_EQ(s.value(QStringLiteral("DelAct")).Tag, 199);
}

TEST(ActionStateRules, SortChecksFollowTheFolderSortField)
{
    // Field -1 stands for the order by position. The mode tells two orders of one field apart:
    // field 0 checks SortDescItem with mode 0 and SortDescLengthItem with mode 1.
    struct Case {
        int field, mode;
        bool descending;
        const char *checked;
    };
    const Case cases[] = {
        {-1, 0, false, "SortPosItem"},   {0, 0, false, "SortDescItem"},   {0, 1, false, "SortDescLengthItem"},
        {12, 0, false, "SortTextItem"},  {3, 0, false, "SortCreatedItem"}, {6, 0, true, "SortUsedCountItem"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.checked);
        TActionFacts f = FolderWithChildren(3);
        f.NSortField = c.field;
        f.NSortMode = c.mode;
        f.NSortDescending = c.descending;
        const TActionStates s = ComputeActionStates(f);
        ASSERT_EQ(Enabled(s, "SortItem"), true);
        // Goes through the six items for each row, so the test also fails when a second item is
        // checked beside the expected one.
        for (const char *n : {"SortPosItem", "SortDescItem", "SortDescLengthItem", "SortTextItem",
                              "SortCreatedItem", "SortUsedCountItem"})
            EXPECT_EQ(s.value(QLatin1String(n)).Checked, std::string(n) == c.checked) << n;
        // The direction counts only for a real sort field. Field -1 checks neither item; field 6
        // with descending set checks SortDescendingItem and leaves SortAscItem unchecked.
        EXPECT_EQ(s.value(QStringLiteral("SortAscItem")).Checked, c.field != -1 && !c.descending);
        EXPECT_EQ(s.value(QStringLiteral("SortDescendingItem")).Checked, c.field != -1 && c.descending);
    }
    // One child: nothing to sort.
    EXPECT_EQ(Enabled(ComputeActionStates(FolderWithChildren(1)), "SortItem"), false);
}

TEST(ActionStateRules, TrashColumnsAndNotices)
{
    EXPECT_EQ(TrashColumnTags(true).Column4, 3436);
    EXPECT_EQ(TrashColumnTags(true).Column7, 3437);
    EXPECT_EQ(TrashColumnTags(false).Column4, 3534);
    EXPECT_EQ(TrashColumnTags(false).Column7, 3537);
    TActionFacts f = PhraseInFolder();
    // A block reason gives 2. With the reason back at 0, a database read from the cache gives 9.
    f.FBlockReason = 18;
    EXPECT_EQ(ActionNoticeMode(f, 0), 2);
    f.FBlockReason = 0;
    f.FFromCache = f.FSQLDatabase = true;
    EXPECT_EQ(ActionNoticeMode(f, 0), 9);
    f.FFromCache = false;
    // With no notice due, the second argument decides: 9 gives 0, while 3 gives -1. Facts with
    // nothing set give -1 even for 9.
    EXPECT_EQ(ActionNoticeMode(f, 9), 0);
    EXPECT_EQ(ActionNoticeMode(f, 3), -1);
    EXPECT_EQ(ActionNoticeMode(TActionFacts{}, 9), -1);
}
