#pragma once
// Which window actions are enabled, shown and checked for the focused item:
// a pure function from what is known about the item, its file and the view
// to the states of the named actions. The window gathers the facts and
// applies the result (action_states.cpp); nothing here reads the item.

#include <QHash>
#include <QString>

#include <optional>

namespace bvx
{

// The five ways a refresh goes.
enum TActionRoute : int {
    arNone = 0,    // nothing focused
    arSpecial = 1, // a special file or one of its items
    arTree = 2,    // tree view
    arReadOnlyFile = 3, // tree view on a phrase file that is read-only (busy test included)
    arList = 4,    // list view
};

struct TActionFacts {
    // View and window.
    bool HasNode = false;      // a node is focused
    bool HasRecord = false;    // the node has its item record
    bool ParentRow = false;    // the node is the parent-folder row of the phrase list
    int Tree = 0;              // 0 folder tree, 1 phrase list, 2 flat list
    bool TwoTrees = false;     // folder tree and phrase list side by side
    bool ListView = false;     // the flat list view
    int CurSortMode = 2;       // 2: stored order
    bool doCSV = false, doHidden = false, doTemplates = true, NoSettings = false, doPrint = false;
    bool DoHistory = true, DoWordData = false, WordExists = false, OutlookExists = false, ExcelExists = false;
    bool ListSubfolders = false, MultiSelection = false, HiddenSwitch = false, RootUser = false;
    bool Restricted = false, LoadAllSQLData = false;
    int BackupCountSQL = 0;
    bool ConfigAllowed = true; // configuration may be changed (strict)
    bool HasManager = true;    // the phrase-file manager exists
    bool AllFilesReadOnly = false;
    int FilesCount = 1, SyncFilesCount = 0;

    // I (the shown item) and N (the node's own item).
    bool HasI = false, HasN = false;
    bool Special = false;      // I is or lies in a special file (X)
    int SpecialKind = -1;      // X's kind: 0 clipboard cache, 1 last used, 2 last sentences
    bool SpecialIsI = false;   // I is X itself
    bool NIsSpecial = false;   // N is X
    bool SpecialReadOnly = false, SpecialSQLite = false, SpecialClearOnExit = false, SpecialToolbar = false;
    bool SpecialPassOn = false, SpecialCanDelete = false, SpecialCanMove = false;
    bool SpecialHasPrev = false, SpecialHasNext = false, SpecialStructureVisible = true;
    bool IFile = false, IMainFile = false, IFolder = false, ILink = false, IPhraseOrFolderKind = false;
    bool IRemoved = false;
    bool IFileReadOnly = false; // I is a phrase file, read-only with the busy test (route R)
    bool Trash = false, InTrash = false, Imported = false, MobileI = false, MobileN = false;
    bool Template = false, Dynamic = false, Separator = false;
    bool CanChange = false, CanCreate = false, CanMove = false, CanCopy = false, CanSort = false;
    bool CanExport = false, CanChangeI = false, CanChangeLinkI = false, OtherFolders = false;
    bool HasPrev = false;      // I has a previous sibling that is not a special file
    bool HasNext = false;      // I has a next sibling that is not its file's trash folder
    bool IFolderTagNegative = true;
    // N.
    bool NFolder = false, NFile = false, NMainFile = false, NFileSpecial = false, NHasFile = true;
    int NChildCount = 0;
    bool NChildrenReadable = false; // N has a child that may be read
    bool NActive = false, NShowInPopup = false, NCanTogglePopup = false, NCanExport = false;
    bool NToolbarVisible = false, NParentToolbarVisible = false, NAppsEnabled = false, NIsData = false;
    bool NPermissions = false, NInPrivateFolder = false, NCanRead = false, NStructureVisible = true;
    bool NPhrase = false, NViewModeBelow2 = true, NHasHistory = false, NInOpenSQL = false;
    bool NFileBlocked = false; // N's file has a block reason
    int NSortField = -1, NSortMode = 0;
    bool NSortDescending = false; // the folder's sort direction flag

    // The file facts of F (I, or I's parent file).
    bool HasF = false, FMain = false, FSpecial = false, FFromCache = false, FHasSyncPath = false;
    bool CanAddFiles = false, CanDelete = false, LocalOrSQLite = false, ReadOnly = true, ReadOnlyNoBusy = true;
    bool PassOn = false, CanConfig = false, CanWrite = true, FCanChangeIgnoring = false;
    bool FNetwork = false, FSQLDatabase = false, FSQLite = false, FIsSQL = false, FSQLiteDriver = false;
    bool FStructureVisible = true, FBackupHasFiles = false;
    int FBlockReason = 0;
    bool FSyncResultOwn = false; // the last sync result is set and belongs to F
};

// The state a refresh gives one action; unset parts stay as they were.
struct TActionState {
    std::optional<bool> Enabled, Visible, Checked;
    int Tag = -1;   // caption: the language text of this tag
    int Image = -1; // index of the window's small images
    bool operator==(const TActionState &) const = default;
};

using TActionStates = QHash<QString, TActionState>;

TActionRoute ActionRoute(const TActionFacts &F);
// Every state the refresh sets for these facts; an action it does not name
// keeps the state of the previous refresh.
TActionStates ComputeActionStates(const TActionFacts &F);

// The notice mode a refresh asks for on routes with a file (-1: none).
int ActionNoticeMode(const TActionFacts &F, int CurrentMode);

// Captions of phrase-list columns 4 and 7 inside and outside the trash.
struct TTrashColumnTags {
    int Column4, Column7;
};
TTrashColumnTags TrashColumnTags(bool InTrash);

} // namespace bvx
