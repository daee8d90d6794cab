#pragma once
// Moving and removing the items of the trees: Delete into the trash or for
// good (delete_trash.cpp), restoring out of the trash (restore_backup.cpp),
// and cut, copy and paste through the clipboard, also between two running
// programs (item_clipboard.cpp). The window attaches these commands to its
// named actions; the menus and the ribbon place them.

#include "mainwindow/trees/phrase_views.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class QImage;
class QTreeView;
class QMimeData;

namespace bvx
{

class TCustomQozData;
class TCustomQozFile;
class TCustomQozFolder;
class TQozData;
class TQozPhrase;
class TMainFile;

class TItemMoves : public QObject
{
    Q_OBJECT
public:
    explicit TItemMoves(TPhraseViews &Views, QObject *Parent = nullptr);
    ~TItemMoves() override;

    // What the commands need of the program.
    std::function<TMainFile *()> MainFile;
    // A Yes/No question (default No) with a caption text id; true: Yes.
    std::function<bool(int Caption, const QString &Text)> AskYesNo;
    std::function<void(int Caption, const QString &Text)> ShowError;
    std::function<void(const QString &Text, int MsgType)> Log;
    std::function<void(bool Enable)> EnableProgram;
    // The program's private temporary folder.
    std::function<QString()> TempFolder;
    // Compacts a SQLite phrase file after a large delete (null: not available).
    std::function<void(TCustomQozFile *File)> OptimizeFile;
    // Identifies this program process in the clipboard's cut marker.
    QString InstanceId;
    // The folder picker of "Move to" with its "Copy instead of move" box
    // (null result: cancelled).
    std::function<TCustomQozData *(const QString &Caption, bool &Copy)> PickTarget;
    // The window's wait notice: a progress with Cancel for long runs.
    std::function<void(const QString &Text, bool CanCancel, int Max)> StartWaitProgress;
    std::function<void(int Value)> UpdateWaitProgress;
    std::function<void()> StopWaitProgress;
    std::function<bool()> ProgressCancelled;

    // Connects the commands to the window's actions of those object names.
    void AttachActions(const std::function<QAction *(const QString &Name)> &Named);

    // ------------------------------------------------------------ delete
    bool ForceDelete = false;
    // The next selected item of a running delete walk (advanced when freed).
    TCustomQozData *delTmpNode = nullptr;
    void DelActExecute();
    // The question before a phrase file is unloaded; a file on disk offers
    // to delete it from the disk too (DeleteFile: that box) and, when it has
    // backups (OfferBackups), its backups with it (DeleteBackups). True: Yes.
    std::function<bool(const QString &Text, bool &DeleteFile, bool OfferBackups,
                       bool &DeleteBackups)>
        AskUnload;
    // Asks it (and confirms a deletion from the disk, which marks the file); true: unload.
    bool ConfirmUnload(TCustomQozData *Item);
    // The search result list (null: none): its own Delete while it has the focus.
    std::function<QTreeView *()> SearchList;
    bool SearchListActive() const;
    // The listed items selected in the search list, in row order.
    QList<TCustomQozData *> SearchListSelection() const;
    void DelActListExecute();
    void ForceDelActExecute();
    void DeleteSelectedItems(TPhraseViews::TTree Tree, bool Silent);
    // Deletes the trash of the shown item's file; always true.
    bool EmptyCurrentTrash(bool Silent);
    // Shift held for the run (tests set it; null: the keyboard's state).
    std::function<bool()> ShiftHeld;

    // ------------------------------------------------------------ restore
    // Puts one item back where it was deleted from, re-creating the missing
    // folders of its path; null when it is not in the trash.
    TCustomQozData *RestoreItemFromTrash(TCustomQozData *Item);
    // Items of a database's trash back to their folders: one move per folder.
    QList<TCustomQozData *> RestoreFromTrashSQL(TCustomQozFile *File,
                                                const QList<TCustomQozData *> &Items);
    void RestoreFromTrashActExecute();
    void RestoreAllFromTrashActExecute();

    // ------------------------------------------------------------ clipboard
    bool IsCutting = false;
    QList<TCustomQozData *> CutList;
    TPhraseViews::TTree ClbTree = TPhraseViews::ttDirTree;
    // The cut marker of the pending cut ("instance:number"); empty: none.
    QString CutMarker() const { return fCutMarker; }
    void CutNodeActExecute();
    void CopyNodeActExecute();
    // Puts the selected items of the active tree on the clipboard; false: nothing put.
    bool CopyItemsToClipboard();
    void PasteNodeActExecute();
    void PasteClipboardAsPhrase(TCustomQozData *Current, const QString &Text, bool Rtf);
    // After a paste that placed items: the cut items are deleted when the
    // pasted data (its cut marker Marker) is this program's pending cut and
    // arrived without error (not Incomplete); otherwise the cut stays pending.
    void FinishCutPaste(const QString &Marker, bool Incomplete);
    void ClearCutList();
    // Each selected item is copied right after itself; the copies are selected.
    void DuplicateActExecute();
    // The clipboard data of Items (the archive of their XML) and its reading
    // into a folder after After (null: at its end); the pasted items.
    QByteArray ItemsArchive(const QList<TCustomQozData *> &Items) const;
    // The same as an exported phrase file: the comment carries a single
    // folder's import flags and, unless the export is clean, the computer's
    // workgroup, its name and the user.
    QByteArray ItemsArchive(const QList<TCustomQozData *> &Items, bool ForExport) const;
    QList<TCustomQozData *> PasteArchive(const QByteArray &Archive, TCustomQozFolder *Folder,
                                         TCustomQozData *After, QString *Error);
    // The same for a phrase document that is no archive (an XML export, a
    // phone file: Phone reads its enciphered values), given as its bytes.
    QList<TCustomQozData *> PasteDocument(const QByteArray &Document, TCustomQozFolder *Folder,
                                          TCustomQozData *After, QString *Error, bool Phone = false);
    // Longest description made from pasted text.
    int maxDescLength = 64;

    // ------------------------------------------------------------ item files
    // Items of a database travel as a phrase database file of their own
    // (".qozdb"), the others as a phrase archive (".qzp").
    // Whether Items go as a phrase database: items of an open database, not
    // of a dynamic folder.
    static bool TravelAsDatabase(const QList<TCustomQozData *> &Items);
    // Writes Items into FileName: a new phrase database for ".qozdb", else a
    // phrase archive. An existing file is replaced; false when it cannot be
    // (error 2230 unless Silent) or nothing was written.
    bool ExportDataToFile(const QList<TCustomQozData *> &Items, const QString &FileName,
                          bool Silent);
    // The selected items of the active tree into FileName, whose extension
    // becomes ".qozdb" for database items and ".qzp" for the others; the
    // written file, empty on failure.
    QString ExportFileData(const QString &FileName);
    // The "Export" command's writing: the selected items of the active tree
    // (the trash left out) into FileName; database items go as the
    // extension says (".qzp" an archive, else a phrase database), the others
    // always as ".qzp". The written file, empty on failure.
    QString ExportSelectionTo(const QString &FileName);
    // Reads the items of the phrase database FileName into Folder after
    // After (null: at its end before the trash), or into a new folder named
    // after the file (IntoNewFolder), and selects them in Tree. The file
    // itself is never changed: a private copy is read. The placed items
    // (with IntoNewFolder the new folder); error 862 when not all could be
    // read, and then *Incomplete (when given) is set, also with items placed.
    QList<TCustomQozData *> ImportFileIntoFolder(TPhraseViews::TTree Tree, const QString &FileName,
                                                 bool IntoNewFolder, TCustomQozData *After,
                                                 TCustomQozFolder *Folder,
                                                 bool *Incomplete = nullptr);
    // The phrase database Copy puts on the clipboard.
    QString ClipboardDBFile() const;
    // False only when the phrase database at Path says (its files row's
    // sqlpath is "1") that its root is a mere container of exported items;
    // true when it cannot be opened or has no files row.
    bool CheckDBFileSqlPathFlag(const QString &Path) const;

    // ------------------------------------------------------------ move to
    // "Move to": the selected items go into a picked folder, or copies of
    // them with "Copy instead of move".
    void MoveActExecute();
    // The selected items of Tree into Folder (at its end); the placed items.
    QList<TCustomQozData *> CopySelectedTo(TPhraseViews::TTree Tree, TCustomQozFolder *Folder);
    QList<TCustomQozData *> MoveSelectedTo(TPhraseViews::TTree Tree, TCustomQozFolder *Folder);
    // Items into Folder after After (null: at its end before the trash):
    // within one file a move takes the items themselves, else the copies are
    // made first and a move deletes each source once its copy exists. More
    // than 9 items into another file show a progress that can be cancelled.
    QList<TCustomQozData *> TransferItems(const QList<TCustomQozData *> &Items,
                                          TCustomQozFolder *Folder, TCustomQozData *After,
                                          bool Copy);
    // Items and the size of their sub-trees.
    // Moves Items of the database File into Target after After (null: at
    // its end before the trash) with a few set-based statements: the keys in
    // a temporary list, one UPDATE per restore path, the target's positions
    // renumbered; the nodes then move in memory. Nothing moves when a
    // statement fails (an error is shown). The moved items.
    QList<TCustomQozData *> MoveItemsSQL(TCustomQozFile *File, const QList<TCustomQozData *> &Items,
                                         TCustomQozFolder *Target, TCustomQozData *After);
    // Copies Items of the database File with one statement per table: into
    // Target after After (null: at its end before the trash), or without a
    // target each copy right after its item. The new rows are then read into
    // the tree. The top copies (empty when a statement failed: an error is
    // shown, nothing is copied).
    QList<TCustomQozData *> DuplicateItemsSQL(TCustomQozFile *File,
                                              const QList<TCustomQozData *> &Items,
                                              TCustomQozFolder *Target, TCustomQozData *After);
    // Whether DuplicateItemsSQL takes these items (stored rows of the one
    // database file, not in the trash, a current schema).
    bool CanDuplicateSQL(TCustomQozFile *File, const QList<TCustomQozData *> &Items,
                         TCustomQozFolder *Target) const;
    static int CountListItems(const QList<TCustomQozData *> &Items);
    // Lines of the last transfer's progress (tests read the run's course).
    int ProgressShown = 0;

    // ------------------------------------------------------------ up and down
    // "Move up" and "Move down": the movable selected items of the active
    // tree one place up (down) among their siblings, with Ctrl held to the
    // top (bottom) of their folder. A database folder that sorts its
    // children itself asks once per folder (the optional question 39)
    // whether it keeps the order made by hand from now on; the answer is
    // remembered for when the question is switched off.
    void UpActExecute();
    void DownActExecute();
    // The selected rows' own items of Tree that may be moved, without those
    // other users edit and those the user may not change, in row order.
    QList<TCustomQozData *> GatherSelectedMoveData(TPhraseViews::TTree Tree);
    // Ctrl held for the run (tests set it; null: the keyboard's state).
    std::function<bool()> CtrlHeld;
    // The optional question Index: 6 Yes, 7 No, 0 switched off (null: not asked).
    std::function<int(int Index)> AskOptional;
    // The remembered answer: a sorting folder switches to the order made by hand.
    std::function<bool()> AutoChangeSortField;
    std::function<void(bool On)> SetAutoChangeSortField;
    // The menu states follow the moved selection.
    std::function<void()> UpdateMenuStates;

    // ------------------------------------------------------------ clean-up
    // "Delete duplicates": in the selected folders (with their sub-folders
    // when the question's box is ticked) a phrase equal to an earlier sibling
    // (texts, format, web content, options and tags) goes into the trash, its
    // triggers merged into the one that stays.
    void DelDuplicatesActExecute();
    void DeleteFolderDuplicates(TCustomQozFolder *Folder, bool Subfolders);
    // In a database file one query pairs the phrases of the folder (tree)
    // with equal description, colour and plain text outside the trash; of
    // each equal pair the younger row (the greater row number) goes into the
    // trash, so the oldest phrase stays.
    void DeleteFolderDuplicatesSQL(TCustomQozFolder *Folder, bool Subfolders);
    static bool IsDuplicatePhrase(TQozPhrase *Kept, TQozPhrase *Other);
    // The phrases of Folder (with Recurse, of its sub-folders too) that equal
    // a phrase before them in tree order go into the trash: with
    // SameFolderOnly an earlier sibling, else an earlier phrase anywhere
    // below Root (nil: the main file) outside Excluded. With Tidy or
    // SameFolderOnly the kept phrase takes the autotexts of the one that
    // goes; with Tidy every kept phrase's autotext list loses its repeated
    // entries. A folder emptied by the removal goes too; special files are
    // never touched. Equal contents are found through a table keyed by the
    // texts, so a large tree costs one walk. The count removed.
    int DeleteDuplicatePhrases(TCustomQozFolder *Folder, TCustomQozFolder *Excluded, bool Tidy,
                               bool SameFolderOnly, bool Recurse, TCustomQozFolder *Root = nullptr);
    // Drops repeated entries of an autotext list ("a|b|a"); how many.
    static int RemoveDuplicateAutotexts(TQozData *Item);
    int DupRemoved = 0, DupMerged = 0;
    // The question with the sub-folder box; true: Yes (Subfolders: the box).
    std::function<bool(const QString &Text, bool &Subfolders)> AskWithSubfolders;
    std::function<void(const QString &Text)> ShowInfo;
    // Deletes the global variables of Current's phrase file that nothing
    // uses, after a question; how many went.
    int DeleteUnusedVariables(TCustomQozData *Current);
    // "Global variables...": the variables of Current's phrase file in their
    // window, each edited in the global-variable panel; how many were stored.
    int GlobalVarsActExecute(TCustomQozData *Current);
    // Clean-ups of the shown item's database file (the optimisation dialog).
    // A failing statement answers false with its text in AError; a file the
    // clean-up does not concern answers true. Dates are compared in UTC, as
    // the databases store them.
    bool DeleteOldHistoryForCurrentFile(bool DeleteHistory, bool DeleteComments, QString &AError,
                                        const QDateTime &MaxDate);
    bool DeleteSyncLogsForCurrentFile(QString &AError, const QDateTime &MaxDate);
    static bool DeleteSyncLogsForFile(TCustomQozFile *File, QString &AError,
                                      const QDateTime &MaxDate);
    bool DeleteStatsForCurrentFile(QString &AError);

    // ------------------------------------------------------------ locks
    // In a server database: the items other users edit and every folder
    // above them (NoAccIds), the folders above folders the user may not
    // change (NoPermIds), by key text; with both null, whether anything is
    // locked. A failing first query throws; the later ones are logged.
    bool GatherLockedIDs(TCustomQozData *ForData, QHash<QString, bool> *NoAccIds,
                         QHash<QString, bool> *NoPermIds);
    // Items without those that are locked or protected.
    QList<TCustomQozData *> WithoutLocked(const QList<TCustomQozData *> &Items);
    // The administrator exempt from the folder rights (empty: none).
    QString RootUserName;

    // ------------------------------------------------------------ sharing
    // "All", "Only me", "Only my workgroup": the write rights of the selected
    // folders; how many folders took them.
    enum TSharing { shAll, shMe, shGroup };
    int SetSharing(TSharing Kind);
    // The six lists of who may read (R) and write (W): groups, domains,
    // users; an empty list restricts nothing of its kind.
    struct TRights {
        QString RG, WG, RD, WD, RU, WU;
    };
    // The change of rights every sharing command makes: each selected folder
    // (and, with MultipleRecursive, once the user agreed, its sub-folders)
    // takes the rights and is saved; a folder the user would lose the right
    // to change keeps its rights, and the user hears it once at the end
    // (823/4112). False (CanReset) when the user declined; Changed counts the
    // folders that took them.
    bool FramePermsChange(const TRights &Rights, bool NeedForce, bool MultipleRecursive, int &Changed);
    // "More...": who may read and write the selected folders, set in the
    // permissions dialog; how many folders changed.
    int PrivateMoreActExecute();

    // ------------------------------------------------------------ from outside
    // Data dropped or pasted from other programs onto Folder after After:
    // phrase archives (".qzp" files) are read in, text, formatted text, web
    // content and pictures become a phrase described by the start of the
    // text; the new items.
    QList<TCustomQozData *> DropFromOutside(const QMimeData &Data, TCustomQozFolder *Folder,
                                            TCustomQozData *After);
    // The dropped files that are no phrase archives, into Folder after
    // After; the new items.
    std::function<QList<TCustomQozData *>(const QStringList &Files, TCustomQozFolder *Folder,
                                          TCustomQozData *After)>
        DropOtherFiles;
    // Reads the phrase archives among Files into Folder after After; the
    // files that are none stay in Rest. *Incomplete (when given) is set when
    // an archive could not be read in full, also with items placed.
    QList<TCustomQozData *> ImportArchiveFiles(const QStringList &Files, TCustomQozFolder *Folder,
                                               TCustomQozData *After, QStringList *Rest,
                                               bool *Incomplete = nullptr);
    // The file a drag towards other programs offers: the temporary folder,
    // the start of the first item's description, ".qzp".
    QString DragFileName(TCustomQozData *Item) const;
    // Writes the dragged items into DragFileName(first); its path, empty on failure.
    QString RenderDragFile(const QList<TCustomQozData *> &Items);
    // A phrase in Folder after After described by the start of the text (or
    // the web content's text), with the formatted text, web content or picture.
    TCustomQozData *NewPhraseFromText(TCustomQozFolder *Folder, TCustomQozData *After,
                                      const QString &Text, const QByteArray &Rtf,
                                      const QString &Html, const QImage &Picture);

    // ------------------------------------------------------------ drag and drop
    enum TDropEffect { deNone = 0, deMove, deCopy, deLink };
    // The two trees start drags of their selected rows and take drops.
    void InstallDragDrop();
    // The items being dragged out of this program's trees (empty: none).
    QList<TCustomQozData *> DragItems;
    // The items of the last drag, kept for the other program that reads
    // the drop after the drag ended; the drag's number.
    QList<TCustomQozData *> DragOutItems;
    int DragOutSerial = 0;
    // The first item of a drag this program started from its trees (null:
    // another program's drag or none).
    TCustomQozData *DraggedItem(const QMimeData *Data) const;
    // The data is of a drag this program runs from its trees.
    bool OwnDrag(const QMimeData *Data) const;
    // The effect of a drop of Items onto Target with the keys held: Ctrl
    // copies, Ctrl+Shift links, no key moves; onto the trash always a move;
    // deNone where nothing would change or the drop is refused.
    TDropEffect DropEffect(const QList<TCustomQozData *> &Items, TCustomQozData *Target,
                           bool IntoFolder, Qt::KeyboardModifiers Keys) const;
    // What a drop onto the folder Target right after TargetPrev (null: at
    // its start) takes of the selected rows Selected, in their tree order,
    // with Effect. An item under another selected one goes with that one;
    // Target itself stays; a move of an item to where it already lies ends
    // the walk; links and templates are not linked again. Items of dynamic
    // folders, and items that refuse a move, are left out of a drop on the
    // trash and turn any other drop into a copy (ForcedCopy for the former).
    struct TDropGather {
        QList<TCustomQozData *> Items;
        // The items, each folder with everything inside it.
        int Count = 0;
        bool ForcedCopy = false;
        TDropEffect Effect = deNone;
        // The folder the gathered items come from, when not Target.
        TCustomQozFolder *SourceParent = nullptr;
        // The unselected sibling next to the first gathered row (null: none).
        TCustomQozData *Focus = nullptr;
    };
    static TDropGather GatherDropItems(const QList<TCustomQozData *> &Selected, TDropEffect Effect,
                                       TCustomQozData *TargetPrev, TCustomQozFolder *Target);
    // Drops Items onto Target: into it (a folder, IntoFolder) or right after
    // it; the placed items (the copies, links or the moved items themselves).
    QList<TCustomQozData *> DropItems(const QList<TCustomQozData *> &Items, TCustomQozData *Target,
                                      bool IntoFolder, TDropEffect Effect);
    // The same onto a folder row of the result list: the list keeps its
    // rows (those gone to the trash leave it) and shows its item again.
    QList<TCustomQozData *> DropOnList(const QList<TCustomQozData *> &Items, TCustomQozData *Target,
                                       TDropEffect Effect);

    // ------------------------------------------------------------ result list
    // Rows of the result list are dragged only while the two trees show
    // (one-tree view keeps the list for reading).
    bool ListTreeDragAllowed() const;
    // A drag over the result list at Pos (its viewport): the effect asked
    // for (Ctrl copies, Alt or Ctrl+Shift links, else a move; a dragged file
    // always moves, an item the user may not change is copied) and the
    // folder row it would go into; false: refused there.
    bool ListTreeDragOver(const QMimeData *Data, const QPoint &Pos, Qt::KeyboardModifiers Keys,
                          TDropEffect &Effect, TCustomQozData *&Target);
    // The list searches again (rows that a copy or link added) (null: none).
    std::function<void()> RefreshSearchList;
    // Resting on a row of the result list during a drag shows its phrase
    // after DragTimer's second.
    QTimer DragTimer;
    TCustomQozData *HitNode = nullptr;
    void DragTimerTimer();

    // A node is freed: the cut list, the walk and the drag forget it.
    void NodeFreed(TCustomQozData *Node);

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    // The shared walk of Move up (Up) and Move down.
    void MoveUpDown(bool Up);
    // Asked once per parent folder of a run: whether Folder keeps the hand-made order.
    void OfferHandMadeOrder(TCustomQozFolder *Folder);
    QList<TCustomQozData *> PrunedSelection(TPhraseViews::TTree Tree) const;
    // The selected items that may go into Folder.
    QList<TCustomQozData *> SelectionFor(TPhraseViews::TTree Tree,
                                         const TCustomQozFolder *Folder) const;
    void SelectItems(TPhraseViews::TTree Tree, const QList<TCustomQozData *> &Items);
    bool DeleteForGood(TCustomQozFolder *Parent, const QList<TCustomQozData *> &Items, bool Silent);
    void FocusAfterDelete(TPhraseViews::TTree Tree, TCustomQozData *Candidate);
    // Moves Item to the trash; the rows it leaves are read again.
    bool MoveItemToTrash(TCustomQozData *Item);
    // Database items of File into its trash with one move; how many went.
    int MoveItemsToTrashSQL(TCustomQozFile *File, const QList<TCustomQozData *> &Items);
    static TCustomQozData *FocusCandidate(const QList<TCustomQozData *> &Items, bool FoldersOnly);
    bool Ask(int Caption, int TextId, const QString &Fallback, const QString &Arg = {});
    void Error(int TextId, const QString &Fallback, const QString &Arg = {});
    void DoLog(const QString &Text, int MsgType = 0);
    // The items marked by Cut go, except those other users edit and those
    // the user may not change.
    void DeleteCheckedData();

    bool StartDrag(TPhraseViews::TTree Tree);
    // The result list's part of the drag and drop events of its viewport.
    bool ListDragEvent(QEvent *E);
    // The viewport of the result list the drags go through (null: none).
    QPointer<QWidget> fListPort;
    // Set while DropItems serves a drop on the result list.
    bool fListDrop = false;
    // A drop of the running drag was taken.
    bool fDropTaken = false;
    // The drop target under a position of a tree's viewport.
    TCustomQozData *DropTargetAt(TPhraseViews::TTree Tree, const QPoint &Pos,
                                 bool &IntoFolder) const;
    // The target of another program's drop there; null: refused.
    TCustomQozData *OutsideTarget(TPhraseViews::TTree Tree, const QPoint &Pos,
                                  bool &IntoFolder) const;

    TPhraseViews &fViews;
    QList<TCustomQozData *> fPendingDrop; // dropped, moved when the drag ended
    TCustomQozData *fPendingTarget = nullptr;
    // The target of a pending drop from another program, forgotten when freed.
    TCustomQozData *fOutsideTarget = nullptr;
    QPoint fPressPos;
    TPhraseViews::TTree fPressTree = TPhraseViews::ttDirTree;
    bool fPressed = false;
    QString fCutMarker;
    int fCutCount = 0;
};

// Texts of the language library with their English fallback.
QString ItemText(int Id, const QString &Fallback);

} // namespace bvx
