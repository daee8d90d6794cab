// Delete: the selected items go into their file's trash folder, or are
// deleted for good (Shift, "Force delete", items already in the trash,
// extended files). Database items deleted for good go with one statement
// per parent folder: the selected ids in a skip table, sub-folder trees as
// parent conditions.
#include "mainwindow/items/item_moves.h"

#include "foundation/text_shortening.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <map>

namespace bvx
{

QString ItemText(int Id, const QString &Fallback)
{
    const QString t = TranslateStr(Id);
    return t.isEmpty() ? Fallback : t;
}

TItemMoves::TItemMoves(TPhraseViews &Views, QObject *Parent) : QObject(Parent), fViews(Views) {}

TItemMoves::~TItemMoves() = default;

// Without an AskYesNo handler the answer is No, so a step that needs a confirmation does not
// happen.
bool TItemMoves::Ask(int Caption, int TextId, const QString &Fallback, const QString &Arg)
{
    QString text = ItemText(TextId, Fallback);
    if (text.contains(QLatin1String("%s")))
        text.replace(QLatin1String("%s"), Arg);
    return AskYesNo ? AskYesNo(Caption, text) : false;
}

// The message goes to the log even when no ShowError handler is set to display it.
void TItemMoves::Error(int TextId, const QString &Fallback, const QString &Arg)
{
    QString text = ItemText(TextId, Fallback);
    if (text.contains(QLatin1String("%s")))
        text.replace(QLatin1String("%s"), Arg);
    DoLog(text, 1);
    if (ShowError)
        ShowError(825, text);
}

void TItemMoves::DoLog(const QString &Text, int MsgType)
{
    if (Log)
        Log(Text, MsgType);
}

// Named must return an action for each name used here, as the result is used without a check.
// Texts and shortcuts that an action already has are kept. Call this once: a second call would
// connect each handler again, and one click would run it twice.
void TItemMoves::AttachActions(const std::function<QAction *(const QString &Name)> &Named)
{
    const auto on = [&](const char *Name, int TextId, const char *Fallback, auto Handler) {
        QAction *a = Named(QLatin1String(Name));
        if (a->text().isEmpty())
            a->setText(ItemText(TextId, QLatin1String(Fallback)));
        connect(a, &QAction::triggered, this, Handler);
        return a;
    };
    QAction *del = on("DelAct", 3422, "D&elete", [this] { DelActExecute(); });
    if (del->shortcut().isEmpty())
        del->setShortcut(QKeySequence(Qt::Key_Delete));
    // The special files' menu entry of the same command.
    on("Delete3", 3422, "D&elete", [del] {
        // Going through DelAct keeps the two entries in step: this one does nothing while DelAct
        // is disabled.
        if (del->isEnabled())
            del->trigger();
    });
    QAction *force = on("ForceDelAct", 3919, "Force delete", [this] { ForceDelActExecute(); });
    if (force->shortcut().isEmpty())
        force->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    on("EmptyTrashAct", 3425, "Empty", [this] { EmptyCurrentTrash(false); });
    // The ribbon's trash group empties the same trash.
    on("EmptyTrash2Act", 3425, "Empty", [this] { EmptyCurrentTrash(false); });
    on("RestoreFromTrashAct", 3423, "Restore", [this] { RestoreFromTrashActExecute(); });
    on("RestoreAllFromTrashAct", 3424, "Restore all", [this] { RestoreAllFromTrashActExecute(); });
    on("DuplicateAct", 2966, "Dupli&cate", [this] { DuplicateActExecute(); });
    // Ctrl+Up and Ctrl+Down: Ctrl held takes the items to the top or the bottom.
    QAction *up = on("UpAct", 0, "Move up", [this] { UpActExecute(); });
    QAction *down = on("DownAct", 0, "Move down", [this] { DownActExecute(); });
    for (auto [a, key] : {std::pair{up, Qt::Key_Up}, std::pair{down, Qt::Key_Down}})
        if (a->shortcut().isEmpty())
            a->setShortcut(QKeySequence(Qt::CTRL | key));
    on("MoveAct", 0, "Move to...", [this] { MoveActExecute(); });
    on("PrivateAllAct", 0, "Everyone", [this] { SetSharing(shAll); });
    on("PrivateMeAct", 0, "Only me", [this] { SetSharing(shMe); });
    on("PrivateGroupAct", 0, "Only my workgroup", [this] { SetSharing(shGroup); });
    on("PrivateMoreAct", 0, "More...", [this] { PrivateMoreActExecute(); });
    on("DelDuplicatesAct", 0, "Delete duplicates", [this] { DelDuplicatesActExecute(); });
    // The current item is looked up when the action is triggered, not when it is attached.
    on("DelUnusedVarsAct", 0, "Delete unused variables",
       [this] { DeleteUnusedVariables(fViews.GetCurrentData(fViews.ActiveTree())); });
    on("GlobalVarsAct", 5701, "Global variables...",
       [this] { GlobalVarsActExecute(fViews.GetCurrentData(fViews.ActiveTree())); });
    QAction *cut = on("CutNodeAct", 2963, "C&ut", [this] { CutNodeActExecute(); });
    QAction *copy = on("CopyNodeAct", 2964, "&Copy", [this] { CopyNodeActExecute(); });
    QAction *paste = on("PasteNodeAct", 2965, "&Paste", [this] { PasteNodeActExecute(); });
    // Standard keys give the platform's own shortcuts for cut, copy and paste.
    for (auto [a, key] : {std::pair{cut, QKeySequence::Cut}, std::pair{copy, QKeySequence::Copy},
                          std::pair{paste, QKeySequence::Paste}})
        if (a->shortcut().isEmpty())
            a->setShortcut(key);
}

// Has to be called for a node that goes away, because the lists and fields here hold plain
// pointers to it. It may come in the middle of a delete run, where delTmpNode points to the next
// selected item.
void TItemMoves::NodeFreed(TCustomQozData *Node)
{
    if (delTmpNode == Node)
        delTmpNode = nullptr;
    DragItems.removeAll(Node);
    DragOutItems.removeAll(Node);
    fPendingDrop.removeAll(Node);
    if (fPendingTarget == Node)
        fPendingTarget = nullptr;
    if (fOutsideTarget == Node)
        fOutsideTarget = nullptr;
    if (HitNode == Node) {
        HitNode = nullptr;
        DragTimer.stop();
    }
    // A cut item that goes (its file closed) is never deleted by a later paste.
    if (CutList.removeAll(Node) > 0 && CutList.isEmpty())
        ClearCutList();
}

// ---------------------------------------------------------------- delete

bool TItemMoves::MoveItemToTrash(TCustomQozData *Item)
{
    // The rows that show the item now: their folders are read again after the move.
    TreeEntry *listRow = fViews.ListModel().EntryOf(fViews.ListModel().IndexOfNode(Item));
    // Database items keep their place in their rows (parent, restore path).
    if (!Item->MoveToTrash(Item->IsSQL()))
        return false;
    // The entry was looked up before the move, while the list still showed the item in its old
    // place. It is touched only once the move has succeeded.
    if (listRow)
        fViews.ListModel().MoveAfter(listRow, nullptr);
    fViews.ListModel().Flush();
    fViews.DirModel().Flush();
    return true;
}

// Moves the items of one database file together and returns how many went, which the delete run
// adds to its count. Items must belong to File, since they go into that file's trash folder.
int TItemMoves::MoveItemsToTrashSQL(TCustomQozFile *File, const QList<TCustomQozData *> &Items)
{
    TCustomQozFolder *trash = File->GetTrashFolder();
    if (!trash || Items.isEmpty())
        return 0;
    // The list rows that show the items leave the list with them.
    QList<TreeEntry *> listRows;
    // Collected before the move, as the look-up goes by the node's present place in the list.
    // Items the list does not show have no entry and are left out.
    for (TCustomQozData *item : Items)
        if (TreeEntry *row = fViews.ListModel().EntryOf(fViews.ListModel().IndexOfNode(item)))
            listRows << row;
    const QList<TCustomQozData *> moved = MoveItemsSQL(File, Items, trash, nullptr);
    if (!moved.isEmpty())
        for (TreeEntry *row : listRows)
            fViews.ListModel().MoveAfter(row, nullptr);
    fViews.ListModel().Flush();
    fViews.DirModel().Flush();
    return int(moved.size());
}

// Asks whether a phrase file may be unloaded; true means yes. Nothing is deleted here: the choices
// about the disk are left as marks on the file node, which the caller deletes later in its run.
bool TItemMoves::ConfirmUnload(TCustomQozData *Item)
{
    auto *qf = dynamic_cast<TQozFile *>(Item);
    const QString path = qf ? qf->GetCurrentFile() : QString();
    QString text = ItemText(2711, QStringLiteral("Unload the phrase file %s?"));
    text.replace(QLatin1String("%s"),
                 path.isEmpty() ? Item->NonEmptyDescription() : ShortenText(path, 60, 8, 6, u"/\\"));
    // A file on disk: the question offers to delete it from the disk as well.
    if (qf && !path.isEmpty() && QFileInfo(path).isFile() && AskUnload) {
        bool deleteFile = false, deleteBackups = false;
        const QString backups = qf->GetBackupPath();
        // Backups are offered only when their folder holds at least one file, hidden ones
        // included; sub-folders alone do not count.
        const bool offerBackups =
            !backups.isEmpty() && !QDir(backups).isEmpty(QDir::Files | QDir::Hidden);
        if (!AskUnload(text, deleteFile, offerBackups, deleteBackups))
            return false;
        // Deleting from the disk needs a second Yes. A No here withdraws just that part, and the
        // file is still unloaded.
        if (deleteFile)
            deleteFile = Ask(840, 4409, QStringLiteral("Delete %s from the disk for good?"), path);
        // Both marks are written each time, so an earlier answer cannot linger. Backups go only
        // together with the file: if they were ticked but the second question got a No, both marks
        // are false.
        qf->MarkedForFileDelete = deleteFile;
        qf->MarkedForBackupDelete = deleteFile && offerBackups && deleteBackups;
        return true;
    }
    return AskYesNo && AskYesNo(824, text);
}

void TItemMoves::DelActExecute()
{
    if (SearchListActive()) {
        DelActListExecute();
        return;
    }
    DeleteSelectedItems(fViews.ActiveTree(), false);
}

void TItemMoves::ForceDelActExecute()
{
    ForceDelete = true;
    // The destructor clears the flag however the call ends, by an early return or an exception
    // too. If it stayed set, the next ordinary delete would bypass the trash.
    struct TReset {
        bool &Flag;
        ~TReset() { Flag = false; }
    } reset{ForceDelete};
    DelActExecute();
}

// Returns the selection in its own order, without repeats and without items that lie below another
// selected item. With folder A, a phrase P inside it and a phrase Q elsewhere, the selection A, P,
// Q, Q gives A, Q. Callers can then handle a folder as a whole without meeting its contents again.
QList<TCustomQozData *> TItemMoves::PrunedSelection(TPhraseViews::TTree Tree) const
{
    const QList<TCustomQozData *> selected =
        Tree == TPhraseViews::ttListTree && SearchListActive() ? SearchListSelection() : fViews.SelectedItems(Tree);
    // Sets, not list look-ups: a selection of thousands of rows is checked
    // item by item against itself.
    const QSet<TCustomQozData *> all(selected.begin(), selected.end());
    QSet<TCustomQozData *> taken;
    QList<TCustomQozData *> out;
    for (TCustomQozData *item : selected) {
        // A folder selected together with one of its own sub-folders is handled once.
        bool under = false;
        // Goes up through all ancestors, not just the parent: in A/B/P, selecting A and P drops P
        // although B is not selected.
        for (TCustomQozFolder *a = item->ParentData(); a && !under; a = a->ParentData())
            under = all.contains(a);
        if (!under && !taken.contains(item)) {
            taken.insert(item);
            out << item;
        }
    }
    return out;
}

// The item the focus moves to after the selected ones went: the next sibling
// of the last, else the previous sibling of the first, else the parent.
TCustomQozData *TItemMoves::FocusCandidate(const QList<TCustomQozData *> &Items, bool FoldersOnly)
{
    // Items must not be empty, since first() and last() need an element; the delete run returns
    // before this call when nothing is selected.
    const QSet<TCustomQozData *> gone(Items.cbegin(), Items.cend());
    const auto fits = [&](TCustomQozData *d) {
        return d && !gone.contains(d) && (!FoldersOnly || d->IsFolder());
    };
    // Among siblings 1 to 5 with 2 and 3 selected, this finds 4. With 4 and 5 selected nothing
    // follows, and the search backwards from the first item finds 3.
    TCustomQozData *c = Items.last()->NextData();
    while (c && !fits(c))
        c = c->NextData();
    if (c)
        return c;
    c = Items.first()->PrevData();
    while (c && !fits(c))
        c = c->PrevData();
    if (c)
        return c;
    // Null is a valid result for the list: FocusAfterDelete then lets the view settle its
    // selection itself.
    return FoldersOnly ? Items.last()->ParentData() : nullptr;
}

namespace
{

// Counts only direct children of type dtFile, so extended files do not add to it. A null Main
// gives 0.
int OpenPhraseFiles(TMainFile *Main)
{
    int n = 0;
    for (TCustomQozData *c = Main ? Main->FirstChild() : nullptr; c; c = c->NextData())
        n += c->DataType() == dtFile;
    return n;
}

} // namespace

// The loop decides item by item and mostly just collects: database items for the trash by file,
// items deleted for good by parent folder, and phrase files in a list of their own. The work on
// these follows after the loop. Items that cannot join a database move go to the trash at once,
// inside the loop. A No that returns therefore leaves the collected items untouched, while single
// moves made before it stand.
void TItemMoves::DeleteSelectedItems(TPhraseViews::TTree Tree, bool Silent)
{
    // Items other users edit in a server database, and the folders above them, stay.
    QList<TCustomQozData *> items = WithoutLocked(PrunedSelection(Tree));
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (items.isEmpty() || !main)
        return;
    // A ShiftHeld handler, when set, replaces the look at the real keyboard.
    const bool shift =
        ShiftHeld ? ShiftHeld() : (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    if (EnableProgram)
        EnableProgram(false);
    main->BeginUpdate();
    // Ended once: at the end of the run, or when a No ends it early.
    struct TEnd {
        TItemMoves &M;
        TMainFile *Main;
        bool Done = false;
        void End()
        {
            // End is called by hand before the focus moves and again by the destructor. Without
            // this test the update and enable calls would be made twice and lose their pairing.
            if (Done)
                return;
            Done = true;
            Main->EndUpdate();
            if (M.EnableProgram)
                M.EnableProgram(true);
        }
        ~TEnd() { End(); }
    } end{*this, main};

    // Worked out before anything is removed, while the items still have their neighbours.
    TCustomQozData *candidate = FocusCandidate(items, Tree == TPhraseViews::ttDirTree);
    // Silent counts as a confirmation, and below it also rules out the trash: a silent call
    // deletes for good without a question.
    bool confirmed = Silent, askedItems = false, optimise = false;
    TCustomQozFile *optimiseFile = nullptr;
    const int openFiles = OpenPhraseFiles(main);
    int filesAsked = 0;
    // Items deleted for good, by parent folder (one statement each in databases).
    std::map<TCustomQozFolder *, QList<TCustomQozData *>> forGood;
    // The map is sorted by pointer value, which says nothing about the selection. This list keeps
    // the folders in the order in which they were first met.
    QList<TCustomQozFolder *> parentOrder;
    QList<TCustomQozData *> files;
    // Database items into the trash, by file (one move each).
    std::map<TQozFile *, QList<TCustomQozData *>> sqlTrash;
    QList<TQozFile *> sqlTrashOrder;
    int totalForGood = 0, trashed = 0;
    QElapsedTimer tick;
    tick.start();

    for (int i = 0; i < items.size(); ++i) {
        TCustomQozData *item = items[i];
        // Held in a member so that NodeFreed can clear it if that node goes while this item is
        // being handled.
        delTmpNode = i + 1 < items.size() ? items[i + 1] : nullptr;
        const int kind = item->DataType();
        // With three open files selected and the first two confirmed, filesAsked is 2 when the
        // third comes up, so that one is passed over. With a single open file the test holds at
        // once and no question appears.
        if (kind == dtFile && openFiles - 1 == filesAsked)
            continue; // the last open file stays
        // Private folders are passed over without a message.
        if (auto *f = item->AsFolder(); f && f->IsPrivateFolder())
            continue;
        TCustomQozFile *file = item->IsFileNode() ? nullptr : item->ParentFile();
        const bool extended = kind == dtExtendedFile || (file && file->DataType() == dtExtendedFile);
        // Each item keeps its own decision: into the trash, or for good.
        bool toTrash = !Silent && !ForceDelete && !shift && !item->IsInTrash() && !item->IsFileNode() &&
                       !extended;
        // An item that may not be moved is skipped and the run goes on with the rest. Extended
        // files are exempt from this check.
        if (!item->CheckCanMove() && kind != dtExtendedFile) {
            if (!Silent)
                Error(3933, QStringLiteral("You may not change \"%s\"."), item->NonEmptyDescription());
            continue;
        }
        if (!toTrash && !confirmed) {
            if (kind == dtExtendedFile) {
                if (!Ask(824, 3518, QStringLiteral("Delete all items of %s?"), item->NonEmptyDescription()))
                    return;
            } else if (kind == dtFile) {
                ++filesAsked;
                if (!ConfirmUnload(item))
                    return;
            } else if (!askedItems) {
                askedItems = true;
                if (!Ask(824, 3578, QStringLiteral("Delete the selected items for good?")))
                    return;
            }
            // A Yes to a question about one file says nothing about other items, so only the
            // general question sets this. After it, the ordinary items that follow are not asked
            // about again.
            if (kind != dtFile && kind != dtExtendedFile)
                confirmed = true;
        }
        // Concerns phrases, not folders, whose parent refuses changes: the trash is no option for
        // them, so deleting for good is offered. A No skips this one item, unlike the questions
        // above, where it ends the run.
        if (toTrash && !item->IsFolder() && item->ParentData() &&
            !item->ParentData()->CheckCanChange(false, false)) {
            if (!Ask(824, 3982, QStringLiteral("The folder allows no moves; delete the item for good?")))
                continue;
            toTrash = false;
        }
        // The view must not keep a pointer to a folder that is about to leave its place.
        if (item == fViews.PrevFolder)
            fViews.PrevFolder = nullptr;
        // An item with a stored key, in a database file that has a second query, waits for the
        // joint move of its file. Others are moved one at a time right here.
        if (toTrash) {
            // Database items go together, by file.
            if (auto *qf = dynamic_cast<TQozFile *>(file);
                qf && item->IsSQL() && qf->Query2() && !item->GetIDStrNoReg().isEmpty()) {
                if (!sqlTrash.count(qf))
                    sqlTrashOrder << qf;
                sqlTrash[qf] << item;
                continue;
            }
            // Database items keep their place in their rows (parent, restore path).
            if (MoveItemToTrash(item))
                ++trashed;
            else if (!(item->IsFolder() && item->IsTrashFolder()))
                Error(2794, QStringLiteral("The item could not be deleted."));
            continue;
        }
        // Files wait until the other items are done and the trees have given up their current
        // rows.
        if (kind == dtFile || kind == dtExtendedFile) {
            files << item;
            continue;
        }
        TCustomQozFolder *parent = item->ParentData();
        if (!forGood.count(parent))
            parentOrder << parent;
        forGood[parent] << item;
        // A folder counts as itself plus its contents: one whose TotalCount() is 19 adds 20 and
        // reaches the limit for optimising on its own.
        ++totalForGood;
        if (auto *f = item->AsFolder())
            totalForGood += f->TotalCount();
        // Only SQLite files are considered. If the items come from several, the last one met is
        // the one optimised.
        if (item->IsSQLite() && file)
            optimiseFile = file;
    }
    delTmpNode = nullptr;
    // Moves to the trash come before the deletes for good, and the count grows by what was really
    // moved, not by what was collected.
    for (TQozFile *f : sqlTrashOrder)
        trashed += MoveItemsToTrashSQL(f, sqlTrash[f]);
    optimise = optimiseFile && totalForGood >= 20;
    if (!parentOrder.isEmpty() || !files.isEmpty())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The result is not needed here, because DeleteForGood reports its own failures unless Silent
    // is set.
    for (TCustomQozFolder *parent : parentOrder)
        DeleteForGood(parent, forGood[parent], Silent);
    if (!files.isEmpty())
        // No tree keeps a current row inside a file that goes.
        for (QTreeView *v : {static_cast<QTreeView *>(fViews.DirTree()), static_cast<QTreeView *>(fViews.PhrasesTree())})
            v->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    // Delete returns 0 on success; a file that fails does not stop the others.
    for (TCustomQozData *f : files)
        if (f->Delete(false) != 0 && !Silent)
            Error(2794, QStringLiteral("The item could not be deleted."));
    if (!parentOrder.isEmpty() || !files.isEmpty())
        QGuiApplication::restoreOverrideCursor();
    DoLog(QStringLiteral("Delete time: %1 ms").arg(tick.elapsed()), 7);
    if (trashed)
        DoLog(QStringLiteral("Moved to the trash: %1 items").arg(trashed), 0);
    // The trees are enabled again before one of them takes the focus.
    end.End();
    FocusAfterDelete(Tree, candidate);
    if (optimise && OptimizeFile)
        OptimizeFile(optimiseFile);
}

// Items must be direct children of Parent, without repeats. In a database the selected rows go in
// one statement, and when it fails the tree stays as it was. Elsewhere the items are deleted one
// by one, and false means that at least one failed while others may be gone.
bool TItemMoves::DeleteForGood(TCustomQozFolder *Parent, const QList<TCustomQozData *> &Items, bool Silent)
{
    // Items at the top of a phrase file have the file node itself as their parent, so that node is
    // its own owner. The main file is left out because its children are files, not rows of a
    // database.
    TCustomQozFile *owner = Parent->IsFileNode() && Parent->DataType() != dtMainFile
                                ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(Parent))
                                : Parent->ParentFile();
    auto *file = dynamic_cast<TQozFile *>(owner);
    if (!file || !Parent->IsSQL() || Parent->DataType() == dtMainFile) {
        bool ok = true;
        for (TCustomQozData *item : Items)
            if (item->Delete(false) != 0) {
                ok = false;
                if (!Silent)
                    Error(2794, QStringLiteral("The item could not be deleted."));
            }
        return ok;
    }
    // One statement for the folder: the selected rows by the skip table, the
    // rows of selected sub-folders by their parent conditions.
    file->StartOptimizedDelete();
    // Pairs with StartOptimizedDelete above on each way out, including the early returns after a
    // failure.
    struct TEnd {
        TQozFile *F;
        ~TEnd() { F->EndOptimizedDelete(); }
    } end{file};
    QHash<QString, QVariant> params{{QStringLiteral("delpid"), Parent->IDStr()}};
    QString where;
    // When the whole folder is selected, the parent key alone describes the rows and no id has to
    // be listed. Comparing the two counts is enough only because Items are distinct children of
    // Parent.
    if (Items.size() == Parent->Count()) {
        where = QStringLiteral("pid = :delpid");
    } else {
        QStringList subtrees;
        bool viaTable = false;
        for (TCustomQozData *item : Items) {
            try {
                // This comes before the delete statement, so a failure here returns with the items
                // still in place.
                file->AddOptimizedDeleteSkip(item->IDStr());
            } catch (const std::exception &e) {
                DoLog(QStringLiteral("Failed to delete data: ") + QString::fromUtf8(e.what()), 8);
                if (!Silent)
                    Error(2794, QStringLiteral("The item could not be deleted."));
                return false;
            }
            auto *f = item->AsFolder();
            if (!f)
                continue;
            // In a parent with up to 500 sub-folders, each selected one adds a condition of its
            // own to the statement. Above that the text could grow too long, so the keys go
            // through a table.
            if (Parent->FolderCount() <= 500) {
                const QString sub = f->TreeSQLWHEREIDs(true, false, true, QStringLiteral("pid"));
                if (!sub.isEmpty())
                    subtrees << u'(' + sub + u')';
            } else if (!viaTable) {
                // Many sub-folders: their trees go through the key table.
                viaTable = true;
                // The first folder also supplies the condition that reads the key table. For later
                // ones the result is not used, so the statement holds that condition once, however
                // many folders follow.
                subtrees << f->SelectTreePIDs(file->Query2(), QStringLiteral("pid"), true, false, true);
            } else {
                f->SelectTreePIDs(file->Query2(), QStringLiteral("pid"), false, false, true);
            }
        }
        where = subtrees.join(QStringLiteral(" OR "));
        // With two selected sub-folders the text becomes "(first) OR (second) OR (pid = :delpid
        // AND id IN (...))". Without sub-folders the last part stands alone, and no OR may come
        // before it.
        if (!where.isEmpty())
            where += QStringLiteral(" OR ");
        where += QStringLiteral("(pid = :delpid AND id IN (SELECT * FROM {IF MSSQL}#{fi}skipdeldata))");
    }
    // A locked record (1) fails like an error (2): memory stays as it is.
    if (file->ExecOptimizedDelete(where, params) != 0) {
        if (!Silent)
            Error(2794, QStringLiteral("The item could not be deleted."));
        return false;
    }
    // The tree changes only after the database has accepted the delete. The items are all marked
    // before the marks are processed, and the nodes are removed last, as the earlier steps still
    // need them. Delete gets true here, where the path for other items passes false, because the
    // rows are already gone.
    for (TCustomQozData *item : Items)
        item->DoMarkForDelete();
    file->ProcMarkedDelete();
    for (TCustomQozData *item : Items)
        item->Delete(true);
    return true;
}

void TItemMoves::FocusAfterDelete(TPhraseViews::TTree Tree, TCustomQozData *Candidate)
{
    // This may point to an item that has just been deleted, so it is cleared before the frame or
    // the views do anything else.
    fViews.LastSelected = nullptr;
    if (TFrameHost *host = fViews.FrameHost())
        host->ClearFrameData();
    // Outside the list the focus should not land on the trash folder: it goes to the sibling
    // before it, or to the parent when there is none.
    if (Candidate && Tree != TPhraseViews::ttListTree && Candidate->IsFolder() && Candidate->IsTrashFolder())
        Candidate = Candidate->PrevData() ? Candidate->PrevData() : Candidate->ParentData();
    // The main file is not selected as an item. In that case, and without a candidate, the view
    // works out its own selection.
    if (Candidate && Candidate->DataType() != dtMainFile) {
        fViews.SelectDataNode(Candidate, true, true, Tree == TPhraseViews::ttDirTree);
        // The focus is set only on a tree that is visible and enabled, which is why the caller
        // ends its update block first.
        if (QTreeView *v = Tree == TPhraseViews::ttDirTree ? fViews.DirTree() : fViews.PhrasesTree();
            v->isVisible() && v->isEnabled())
            v->setFocus();
    } else {
        fViews.DoChangeSelection(Tree);
    }
}

// Works on the trash of the file that the last selected item belongs to. The result is true on
// each path, also after a No or when there is nothing to empty, so it does not tell whether items
// were deleted.
bool TItemMoves::EmptyCurrentTrash(bool Silent)
{
    TCustomQozData *shown = fViews.LastSelected;
    // A selected file node stands for itself and any other item for the file above it. With
    // nothing selected there is no file, and the call ends below.
    TCustomQozFile *file = !shown ? nullptr
                           : shown->IsFileNode() && shown->DataType() != dtMainFile
                               ? static_cast<TCustomQozFile *>(shown)
                               : shown->ParentFile();
    TCustomQozFolder *trash = file ? file->GetTrashFolder() : nullptr;
    if (!trash || !trash->FirstChild())
        return true;
    bool optimise = false;
    if (!Silent) {
        // Measured before the delete, since the count would be gone afterwards. A silent call
        // skips this and so never asks for the file to be optimised.
        optimise = trash->TotalCount() >= 20 && trash->IsSQLite();
        if (!Ask(824, 3426, QStringLiteral("Empty the trash?")))
            return true;
    }
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    if (trash->IsSQL()) {
        // One statement for the whole trash (its sub-folders' rows go with their parents).
        QList<TCustomQozData *> items;
        // Passing all children lets DeleteForGood use its short condition on the parent key,
        // without listing ids.
        for (TCustomQozData *c = trash->FirstChild(); c; c = c->NextData())
            items << c;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        DeleteForGood(trash, items, Silent);
        QGuiApplication::restoreOverrideCursor();
    } else {
        trash->DeleteChildren();
    }
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    // The selection moves to the folder that holds the trash, or stays on the trash itself when it
    // has no parent.
    fViews.SelectDataNode(trash->ParentData() ? static_cast<TCustomQozData *>(trash->ParentData()) : trash,
                          true, true, true);
    if (optimise && OptimizeFile)
        OptimizeFile(file);
    return true;
}

} // namespace bvx
