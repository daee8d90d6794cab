// Folders: construction, flags, the child chain with its counts, finding,
// sorting and moving between files.

#include "foundation/errors.h"
#include "phrasedata/data_text.h"
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"
#include "database/row_helpers.h"

#include <limits>

namespace bvx {

// ---------------------------------------------------------------- construction

TCustomQozFolder::TCustomQozFolder(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile,
                                   TCustomQozData *pData, const QString &nDesc,
                                   const QString &nOwner)
    : TQozData(kind, pMain, pFile, pData, nDesc)
{
    fIsFolder = true;
    QString owner = nOwner;
    // Inside a private folder the parent's owner replaces the owner passed in, so a whole private
    // branch carries one owner in its permissions. Elsewhere the caller's nOwner is used as given.
    if (fParentData && fParentData->IsPrivateFolder() && fParentData->Permissions())
        owner = fParentData->Permissions()->Owner();
    fPermissions = std::make_unique<TQozPermissions>(owner);
    fAppVisibility = false;
    toolH = Services().settings.MaxPopupItems;
}

void TCustomQozFolder::AfterConstruction()
{
    TCustomQozData::AfterConstruction();
}

// Takes the folder out of the toolbar and template lists, removes its tree entries, then unlinks
// the children one by one from the front. The counts of this folder and its ancestors keep falling
// during the loop, so fParentData must still point at a living parent.
TCustomQozFolder::~TCustomQozFolder()
{
    isDestroying = true;
    // The main file is its own fParentMainFile. It must not call back into its own lists while it
    // is being destroyed, so main stays null in that case.
    TQozMainFile *main = fParentMainFile != this ? ParentMainFile() : nullptr;
    if (main) {
        main->DeleteToolbar(this);
        if (fTemplate)
            main->DeleteTemplateFolder(this);
    }
    fIsClearing = true;
    RemoveTreeNode(true);
    RemoveTreeNodes();
    int n = 0;
    while (TCustomQozData *c = fFirstChild) {
        // The child's entry pointers are dropped before the child goes, so its destructor starts
        // without references into the trees this folder has already left.
        c->ClearTreeNode();
        if (auto *f = c->AsFolder())
            f->fDirTreeNode = nullptr;
        DoDeleteChild(c);
        // DoDeleteChild has already lowered fChildCount here. With 2500 children the interface
        // gets a turn when 2000, 1000 and 0 are left.
        if (Flags().KeepResponsive && fChildCount % 1000 == 0)
            KeepInterfaceResponsive();
        ++n;
    }
    // What is left of the object from here on is no folder.
    fIsFolder = false;
}

bool TCustomQozFolder::HasSubFolders() const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (c->IsFolder())
            return true;
    return false;
}

// A trash folder in last place does not count as the last child. For A, B, trash the result is B,
// and for a folder holding only the trash it is null.
TCustomQozData *TCustomQozFolder::LastChildIgnoringTrash() const
{
    if (fLastChild && fLastChild->DataType() == dtFolder && fLastChild->IsTrashFolder())
        return fLastChild->PrevData();
    return fLastChild;
}

// ---------------------------------------------------------------- counts

namespace {

// Adds in 64 bits and throws ERangeError when the sum does not fit an int, so a count cannot wrap
// silently. For example, 2147483647 + 1 gives 2147483648 and throws. The throw comes before the
// caller stores anything in its own field.
int CheckedAdd(int a, int b)
{
    const qint64 r = qint64(a) + b;
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        throw ERangeError(QStringLiteral("Integer overflow"));
    return int(r);
}

} // namespace

// The total count covers the whole subtree, not just the direct children, so each change is passed
// up through fParentData to the root. The three methods below climb in the same way.
void TCustomQozFolder::IncTotalCount(int n)
{
    fTotalCount = CheckedAdd(fTotalCount, n);
    if (fParentData)
        fParentData->IncTotalCount(n);
}

void TCustomQozFolder::DecTotalCount(int n)
{
    fTotalCount = CheckedAdd(fTotalCount, -n);
    if (fParentData)
        fParentData->DecTotalCount(n);
}

void TCustomQozFolder::IncFolderCount(int n)
{
    fFolderCount = CheckedAdd(fFolderCount, n);
    if (fParentData)
        fParentData->IncFolderCount(n);
}

void TCustomQozFolder::DecFolderCount(int n)
{
    fFolderCount = CheckedAdd(fFolderCount, -n);
    if (fParentData)
        fParentData->DecFolderCount(n);
    // The ancestors have already been lowered by the full n at this point. Only this folder's own
    // count is held at zero.
    if (fFolderCount < 0)
        fFolderCount = 0;
}

// Adds n to the counts rather than setting them, despite the name. The child count changes here
// only, the total count also in the ancestors, and the folder count not at all.
void TCustomQozFolder::SetImportCount(int n)
{
    fChildCount = CheckedAdd(fChildCount, n);
    IncTotalCount(n);
}

// Books a child together with everything below it. A folder with 2 subfolders and a total count of
// 7 changes the folder count by 3 and the total by 8, because the folder itself is one more of
// each. The caller adjusts fChildCount, which counts direct children only.
void TCustomQozFolder::LinkChildCounts(TCustomQozData *data, bool add)
{
    if (auto *f = data->AsFolder()) {
        if (add) {
            IncFolderCount(f->FolderCount() + 1);
            IncTotalCount(f->TotalCount() + 1);
        } else {
            DecFolderCount(f->FolderCount() + 1);
            DecTotalCount(f->TotalCount() + 1);
        }
    } else if (add) {
        IncTotalCount(1);
    } else {
        DecTotalCount(1);
    }
}

// ---------------------------------------------------------------- creating children

TCustomQozFile *TCustomQozFolder::StoringFile()
{
    // Children of a file node belong to that file itself, while children of an ordinary folder
    // belong to the folder's own file. Code that creates or links children uses this to find the
    // file they are stored in.
    return IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                        : ParentFile();
}

// Builds a child that knows its parent and file but is not yet in the chain or in any count. The
// raw pointer passes ownership to the caller, who must link it or free it. Null means that no node
// could be made for this type.
TCustomQozData *TCustomQozFolder::CreateChild(TQozDataType dType, const QString &nDesc,
                                              const QString &nOwner)
{
    std::unique_ptr<TCustomQozData> child =
        CreateNode(dType, fParentMainFile, StoringFile(), this, nDesc, nOwner);
    if (!child)
        return nullptr;
    if (auto *f = child->AsFolder())
        f->SetShowInsertMenu(fShowInsertMenu);
    return child.release();
}

// Appends a child behind the last one, without checking rights and without calling InsertSQL. It
// does not step over a trash folder either, unlike InsertAfter. An empty owner becomes the current
// user name. The returned node belongs to the chain.
TCustomQozData *TCustomQozFolder::Add(TQozDataType dType, const QString &nDesc,
                                      const QString &nOwner, bool isNew)
{
    QString owner = nOwner;
    if (owner.isEmpty())
        if (TQozMainFile *main = ParentMainFile())
            owner = main->GetUserName();
    TCustomQozData *child = CreateChild(dType, nDesc, owner);
    if (!child)
        return nullptr;
    child->fPrevData = fLastChild;
    child->fNextData = nullptr;
    if (fLastChild)
        fLastChild->fNextData = child;
    else
        fFirstChild = child;
    fLastChild = child;
    child->fParentData = this;
    ++fChildCount;
    // The child is new and has nothing below it, so steps of one are enough here. Nodes that may
    // bring a subtree go through LinkChildCounts.
    if (child->IsFolder())
        IncFolderCount(1);
    IncTotalCount(1);
    if (isNew)
        InheritOptions(child, true, true, true);
    UpdateFloat();
    DoModified(false);
    return child;
}

// Links a new child behind prev, or in first place when prev is null, without calling InsertSQL.
// The result is null when rights are missing, when prev belongs to another folder or when no node
// could be made.
TCustomQozData *TCustomQozFolder::InsertNewInternal(TCustomQozData *prev, TQozDataType dType,
                                                    const QString &nDesc, const QString &nOwner,
                                                    bool checkAccess)
{
    // A link has no children of its own, so the new node goes into the folder it points at. prev
    // is dropped because it can only name a place in this folder's chain. A missing target, or one
    // that is no folder, gives null.
    if (fIsLink) {
        auto *target = dynamic_cast<TCustomQozFolder *>(LinkData());
        return target ? target->InsertNewInternal(nullptr, dType, nDesc, nOwner, checkAccess)
                      : nullptr;
    }
    if (checkAccess && dType != dtExtendedFile && !CheckCanChange(false, true))
        return nullptr;
    if (prev && prev->ParentData() != this)
        return nullptr;
    TCustomQozData *child = CreateChild(dType, nDesc, nOwner);
    if (!child)
        return nullptr;
    child->fPrevData = prev;
    child->fNextData = prev ? prev->fNextData : fFirstChild;
    // Both neighbours, or the chain's ends in their place, must point at the child. Without a next
    // node the child becomes the last one, and without prev it becomes the first.
    if (child->fNextData)
        child->fNextData->fPrevData = child;
    else
        fLastChild = child;
    if (prev)
        prev->fNextData = child;
    else
        fFirstChild = child;
    child->fParentData = this;
    child->fParentFile = StoringFile();
    ++fChildCount;
    LinkChildCounts(child, true);
    child->MoveTreeNode(nullptr);
    UpdateFloat();
    DoModified(false);
    return child;
}

// Creates a child and links it through InsertAfter, which also deals with the database and the
// triggers. New folders take over this folder's properties first, except during an import, where
// the values come from the data being read.
TCustomQozData *TCustomQozFolder::InsertNew(TCustomQozData *prev, TQozDataType dType,
                                            const QString &nDesc, const QString &nOwner,
                                            bool checkAccess)
{
    if (fIsLink) {
        auto *target = dynamic_cast<TCustomQozFolder *>(LinkData());
        return target ? target->InsertNew(nullptr, dType, nDesc, nOwner, checkAccess) : nullptr;
    }
    if (checkAccess && dType != dtExtendedFile && !CheckCanChange(false, true))
        return nullptr;
    // The child is owned here until it is linked. When InsertAfter refuses, the unique_ptr frees
    // it, and release() hands it to the chain only after success.
    std::unique_ptr<TCustomQozData> child(CreateChild(dType, nDesc, nOwner));
    if (!child)
        return nullptr;
    if (dType == dtFolder) {
        auto *f = static_cast<TCustomQozFolder *>(child.get());
        if (!Flags().DataImporting)
            f->AssignFolderProps(this);
        f->SetImportDescription(nDesc);
        // A new folder starts without a trigger of its own. Both fields are emptied before
        // linking, because UpdateLinkedChild saves the folder and updates the triggers below it.
        f->fAutotext.clear();
        f->fHotkey = 0;
    }
    if (!InsertAfter(prev, child.get(), true, false, checkAccess))
        return nullptr;
    TCustomQozData *result = child.release();
    // UpdateLinkedChild saves folders, and updates triggers for items that have them. A separator
    // gets an explicit save here.
    if (dType == dtSeparator)
        result->SaveAllSQL(false);
    return result;
}

TCustomQozData *TCustomQozFolder::InsertNewBefore(TCustomQozData *next, TQozDataType dType,
                                                  const QString &nDesc, const QString &nOwner,
                                                  bool checkAccess)
{
    if (checkAccess && dType != dtExtendedFile && !CheckCanChange(false, true))
        return nullptr;
    std::unique_ptr<TCustomQozData> child(CreateChild(dType, nDesc, nOwner));
    if (!child)
        return nullptr;
    if (dType == dtFolder) {
        auto *f = static_cast<TCustomQozFolder *>(child.get());
        if (!Flags().DataImporting)
            f->AssignFolderProps(this);
        f->SetImportDescription(nDesc);
        f->fAutotext.clear();
        f->fHotkey = 0;
    }
    if (!InsertBefore(next, child.get(), true, true))
        return nullptr;
    return child.release();
}

// ---------------------------------------------------------------- linking

bool TCustomQozFolder::InsertAfter(TCustomQozData *prev, TCustomQozData *data, bool isNew,
                                   bool isMove, bool checkAccess)
{
    // Every refusal comes before the first link changes, so on false the chain is as it was and
    // the caller still owns data.
    if (!data)
        return false;
    if (checkAccess && !CheckCanChange(false, true) && data->DataType() != dtExtendedFile)
        return false;
    if (prev && prev->ParentData() != this)
        return false;
    // The trash folder stays last. In A, B, trash with the trash as prev, the node goes behind B
    // and so ends up between B and the trash.
    if (prev && prev->DataType() == dtFolder && prev->IsTrashFolder())
        prev = prev->PrevData();
    LinkBetween(data, prev, prev ? prev->fNextData : fFirstChild, isNew, isMove,
                isNew && !Flags().DataImporting);
    if (isNew) {
        // A new node has no stored extra data to fetch, so it counts as loaded from the start.
        data->SetExtraDataLoaded(true);
        data->SkipSQLUpdate = true;
    }
    UpdateLinkedChild(data, isNew);
    return true;
}

bool TCustomQozFolder::InsertBefore(TCustomQozData *next, TCustomQozData *data, bool isNew,
                                    bool isMove)
{
    if (!data)
        return false;
    if (!CheckCanChange(false, true) && data->DataType() != dtExtendedFile)
        return false;
    if (next && next->ParentData() != this)
        return false;
    // Without next the node is appended, but still ahead of a trash folder in last place. A, trash
    // becomes A, data, trash.
    if (!next && fLastChild && fLastChild->DataType() == dtFolder && fLastChild->IsTrashFolder())
        next = fLastChild;
    LinkBetween(data, next ? next->fPrevData : fLastChild, next, isNew, isMove, isNew);
    UpdateLinkedChild(data, isNew);
    return true;
}

void TCustomQozFolder::LinkBetween(TCustomQozData *data, TCustomQozData *prev,
                                   TCustomQozData *next, bool isNew, bool isMove, bool inherit)
{
    // A node that enters the trash, or a folder inside it, remembers a path for restoring. It is
    // taken here, before InsertSQL below overwrites the node's parent with the new one. Entering
    // any other folder clears the old path.
    if (IsTrashFolder() || IsInTrash())
        data->fRestorePath = data->GenRestorePath();
    else
        data->fRestorePath.clear();
    // The node must already be out of its former chain. The old neighbours are not touched here,
    // so they would go on pointing at it.
    data->fPrevData = prev;
    data->fNextData = next;
    if (prev)
        prev->fNextData = data;
    else
        fFirstChild = data;
    if (next)
        next->fPrevData = data;
    else
        fLastChild = data;
    ++fChildCount;
    LinkChildCounts(data, true);
    if (auto *f = data->AsFolder())
        f->SetShowInsertMenu(fShowInsertMenu);
    const bool importing = Flags().DataImporting;
    // No rows are written during an import or when fAddMode is amNoUpdate, though the node still
    // gets its parent, file and place in the tree. New, imported and moved nodes ask for a place
    // at the end, which matters only for folders that are not kept in manual order.
    data->InsertSQL(prev, next, this, StoringFile(), true, !importing && fAddMode != amNoUpdate,
                    isNew || importing || isMove);
    if (data->AsData())
        InheritOptions(data, inherit, inherit, inherit);
}

// Brings storage and triggers up to date for a node that has just been linked. It needs the new
// parent in place, so it runs after LinkBetween. A folder updates the triggers of its whole
// branch, an item just its own.
void TCustomQozFolder::UpdateLinkedChild(TCustomQozData *data, bool isNew)
{
    if (auto *f = data->AsFolder()) {
        f->SaveAllSQL(false);
        f->UpdateTriggersRecurse();
    } else if (auto *d = data->AsData()) {
        d->UpdateHotkey();
        d->UpdateAutotext();
        d->UpdateTriggers();
        // For a new item the trigger service may derive settings from its description and this
        // folder. When it reports a change, the triggers are marked as modified.
        if (isNew)
            if (TriggerSink *sink = Services().triggers)
                if (sink->UpdateSmartFromDefs(d, this, d->Description()))
                    d->SetTriggersModified(true);
    }
    DoModified(false);
}

namespace {

// One more than the largest stored position among a folder's children, 0 without
// any (positions count from 0, as in memory).
int NextStoredPosition(TCustomQozFolder *folder)
{
    TCustomQozFile *file = folder->IsFileNode()
                               ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(folder))
                               : folder->ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    const QString key = folder->GetIDStrNoReg();
    // A folder without a key has no row that children could refer to, so counting starts at 0. The
    // same holds for a file without a database.
    if (!q || key.isEmpty())
        return 0;
    sqlrows::Prepared(q, QStringLiteral("SELECT MAX(pos) FROM data WHERE pid = :pid"));
    q->SetParam(QStringLiteral("pid"), key);
    q->Open();
    // MAX over no rows still returns one row, holding NULL. An empty folder is therefore caught by
    // isNull() below and not by Eof(). Stored positions 0, 1 and 4 give 5, so gaps are not filled.
    const QVariant v = q->Eof() ? QVariant() : q->Field(0);
    q->Close();
    sqlrows::CommitIfActive(q);
    return v.isNull() ? 0 : int(v.toLongLong()) + 1;
}

// Rows for a node and everything below it after it moved into a database file.
void CreateRowsBelow(TCustomQozData *node)
{
    // The node's own row comes before those of its children, because a child's row names its
    // parent in pid.
    node->InsertRowSQL();
    node->SaveAllSQL(false);
    if (auto *f = node->AsFolder())
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            CreateRowsBelow(c);
}

} // namespace

// Gives a linked node its new parent, file and position and carries the change into the database.
// The order matters: the old file's rows are read and deleted first, then the pointers change,
// then rows are written for the new place, and the tree entry moves last.
void TCustomQozData::InsertSQL(TCustomQozData *prev, TCustomQozData *next,
                               TCustomQozFolder *parentFolder, TCustomQozFile *parentFile,
                               bool moveNode, bool updateSQL, bool appendAtEnd)
{
    // The old file has to be read now, since fParentFile is overwritten below. A file node counts
    // as staying in its file, as it is its own parent file.
    TCustomQozFile *oldFile = ParentFile();
    const bool toOtherFile = !IsFileNode() && oldFile && parentFile != oldFile;
    const bool dbInvolved =
        !IsFileNode() && ((oldFile && oldFile->FileType() == 4) ||
                          (parentFile && parentFile->FileType() == 4));
    if (updateSQL && dbInvolved) {
        // The old pointers are still in place, so IsSQL() and both calls below work on the old
        // file's database.
        if (toOtherFile && IsSQL()) {
            // Everything the old database holds of the node is read before its row goes.
            CheckSQLLoaded(true);
            DeleteRowsSQL();
        }
        DoModified(false);
    }
    const TCustomQozFolder *oldParent = fParentData;
    fPrevData = prev;
    fNextData = next;
    fParentData = parentFolder;
    fParentFile = IsFileNode() ? this : parentFile;
    // In memory the node comes right behind prev. With prev at position 4 it gets 5, and without
    // prev it gets 0.
    fPosition = prev ? prev->Position() + 1 : 0;
    // ChangeParentFile unregisters the node's keys through ParentFile(). The old file is put back
    // for that moment, otherwise the new file would be asked to forget keys it never held.
    if (toOtherFile) {
        // New keys in the new file; the old file forgets the old ones.
        fParentFile = oldFile;
        ChangeParentFile(parentFile);
    }
    if (IsSQL() && !IsFileNode() && updateSQL && parentFolder) {
        // The row and the new places of its neighbours are one change: a
        // program ended between the two would leave two rows at one place,
        // and the next load would show them in either order.
        TCustomQozFile *file = ParentFile();
        sqlrows::TNodeTransaction tx(file ? file->Query() : nullptr, fDataLocked);
        // Sort field -1 means the user's own order, in which stored positions decide. In a sorted
        // folder the order comes from the sort field, so a place behind the largest stored
        // position is enough and the siblings' rows stay as they are.
        const bool unsorted = parentFolder->SortField() == -1 && !parentFolder->IsInDynFolder();
        if (!unsorted && appendAtEnd)
            fPosition = NextStoredPosition(parentFolder);
        // A node from another file needs rows for its whole branch. Within one file a row is
        // written when the node has no key yet, has changed its parent or sits in a sorted folder.
        // A node moved inside the same manually ordered folder already has its row and needs only
        // the new positions below.
        if (toOtherFile)
            CreateRowsBelow(this);
        else if (GetIDStrNoReg().isEmpty() || oldParent != parentFolder || !unsorted)
            InsertRowSQL();
        if (unsorted)
            parentFolder->FixPositionsSQL();
        tx.Commit();
    }
    if (moveNode)
        MoveTreeNode(nullptr);
}

// Before the folder changes files, each node below it has its stored data loaded and is reported
// with id -1, while it still belongs to the old file. ChangeParentFile reports the same nodes a
// second time, with their former ids, once they have moved. The folder itself is reported only
// then.
void TCustomQozFolder::InsertSQL(TCustomQozData *prev, TCustomQozData *next,
                                 TCustomQozFolder *parentFolder, TCustomQozFile *parentFile,
                                 bool moveNode, bool updateSQL, bool appendAtEnd)
{
    TCustomQozFile *oldFile = ParentFile();
    if (!IsFileNode() && oldFile && parentFile != oldFile && Services().movedToOtherFile) {
        std::function<void(TCustomQozData *)> walk = [&](TCustomQozData *n) {
            n->CheckSQLLoaded(false);
            Services().movedToOtherFile(n, -1);
            if (auto *f = n->AsFolder())
                for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                    walk(c);
        };
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
            walk(c);
    }
    TCustomQozData::InsertSQL(prev, next, parentFolder, parentFile, moveNode, updateSQL,
                              appendAtEnd);
}

// Moves the node's identity to another file. The old keys are unregistered and cleared, so that
// the node cannot carry an id that means another node in the new file. The old id is kept aside
// for the callback, which runs when the new file is already set.
void TCustomQozData::ChangeParentFile(TCustomQozFile *newFile)
{
    const int oldID = fID;
    TCustomQozFile *oldFile = ParentFile();
    if (oldFile && oldFile != this) {
        if (fID > 0)
            oldFile->UnregisterID(fID, this);
        if (!fUUID.isEmpty())
            oldFile->UnregisterUID(fUUID, this);
    }
    fID = -1;
    fUUID.clear();
    fParentFile = newFile;
    DataModified = true;
    SaveAllSQL(false);
    if (Services().movedToOtherFile)
        Services().movedToOtherFile(this, oldID);
}

void TCustomQozFolder::ChangeParentFile(TCustomQozFile *newFile)
{
    TCustomQozData::ChangeParentFile(newFile);
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        // ForceSaveData is set just for the length of the call, so each child is saved to the new
        // file even if its data has not changed.
        c->ForceSaveData = true;
        c->ChangeParentFile(newFile);
        c->ForceSaveData = false;
    }
}

// Takes a child out of the chain without freeing it, and the caller becomes its owner. The child's
// fParentData still names this folder, which InsertSQL later uses to tell whether the parent has
// changed.
TCustomQozData *TCustomQozFolder::Remove(TCustomQozData *data)
{
    if (!data || data->ParentData() != this)
        return nullptr;
    // A matching parent pointer is not enough, since a removed node keeps it. Such a node has no
    // prev and is not fFirstChild, so a second Remove returns null instead of lowering the counts
    // again.
    const bool linked = data->fPrevData ? data->fPrevData->fNextData == data
                                        : fFirstChild == data;
    if (!linked)
        return nullptr;
    fRestorePath.clear();
    if (data->fPrevData)
        data->fPrevData->fNextData = data->fNextData;
    else
        fFirstChild = data->fNextData;
    if (data->fNextData)
        data->fNextData->fPrevData = data->fPrevData;
    else
        fLastChild = data->fPrevData;
    data->fPrevData = nullptr;
    data->fNextData = nullptr;
    --fChildCount;
    LinkChildCounts(data, false);
    DoModified(false);
    return data;
}

// Unlinks a child and frees it, without marking the folder as modified. The child's fParentData
// stays set on purpose of the counts: its destructor deletes its own children through this same
// method, and each of those lowers the totals up to the root.
void TCustomQozFolder::DoDeleteChild(TCustomQozData *data)
{
    if (data->fPrevData)
        data->fPrevData->fNextData = data->fNextData;
    else if (fFirstChild == data)
        fFirstChild = data->fNextData;
    if (data->fNextData)
        data->fNextData->fPrevData = data->fPrevData;
    else if (fLastChild == data)
        fLastChild = data->fPrevData;
    data->fPrevData = nullptr;
    data->fNextData = nullptr;
    // Only the child itself is subtracted here, and what lies below it is subtracted by its
    // destructor. A folder with 3 phrases lowers the total by 3 while it is destroyed and by 1
    // afterwards, 4 in all.
    if (data->IsFolder())
        DecFolderCount(1);
    // The kind is read before the delete, because data may be gone afterwards. File nodes are only
    // unlinked here and not freed.
    const TQozDataType kind = data->DataType();
    if (kind != dtMainFile && kind != dtFile && kind != dtExtendedFile)
        delete data;
    --fChildCount;
    DecTotalCount(1);
    UpdateFloat();
}

void TCustomQozFolder::DeleteChild(TCustomQozData *data)
{
    if (!data)
        return;
    DoDeleteChild(data);
    DoModified(false);
}

// Empties the folder in memory only, with no rows deleted. fIsClearing is put back to its former
// value rather than to false, so a Clear inside a larger clearing does not end that one early.
void TCustomQozFolder::Clear(bool)
{
    const bool wasClearing = fIsClearing;
    fIsClearing = true;
    while (fFirstChild) {
        DeleteChild(fFirstChild);
        if (Flags().KeepResponsive && fChildCount % 1000 == 0)
            KeepInterfaceResponsive();
    }
    fFirstChild = nullptr;
    fLastChild = nullptr;
    fIsClearing = wasClearing;
}

// Takes the children out of the tree display while the nodes themselves stay in the folder.
void TCustomQozFolder::ClearSubNodes()
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        c->RemoveTreeNode(true);
}

// Takes over the whole chain of source, which is left without children. The chain pointers of this
// folder are overwritten, so it must be empty before the call.
void TCustomQozFolder::MoveChildrenFrom(TCustomQozFolder *source, TCustomQozData *prevData)
{
    if (!source || source == this)
        return;
    fFirstChild = source->fFirstChild;
    fLastChild = source->fLastChild;
    TCustomQozFile *file = StoringFile();
    // Nodes further down keep their parent and change only their file. A file node inside the
    // branch stays its own file.
    std::function<void(TCustomQozFolder *)> refile = [&](TCustomQozFolder *f) {
        for (TCustomQozData *c = f->fLastChild; c; c = c->PrevData()) {
            c->fParentFile = c->IsFileNode() ? c : file;
            if (auto *sub = c->AsFolder())
                refile(sub);
        }
    };
    for (TCustomQozData *c = fLastChild; c; c = c->PrevData()) {
        c->fParentFile = c->IsFileNode() ? c : file;
        if (c->fParentData != this) {
            c->fParentData = this;
            c->MoveTreeNode(prevData);
        }
        if (auto *sub = c->AsFolder())
            refile(sub);
    }
    source->fFirstChild = nullptr;
    source->fLastChild = nullptr;
    DoModified(false);
}

// Deletes the node's rows first and the node itself afterwards, so a refused deletion can leave it
// in place. The result is 0 or a failure code from the row deletion. For a folder the file is told
// beforehand, so that it can treat the marked branch as one bulk deletion.
int TCustomQozData::Delete(bool onlyFromMemory)
{
    TCustomQozFolder *parent = fParentData;
    if (!parent)
        return 0;
    TCustomQozFile *file = ParentFile();
    auto *self = AsFolder();
    if (self) {
        if (IsFileNode())
            ;
        else if (file)
            file->StartOptimizedDelete();
        DoMarkForDelete();
    }
    int result = 0;
    if (!onlyFromMemory && IsSQL() && !IsFileNode())
        result = DeleteRowsSQL();
    // A refusal leaves the node in place; a database error still removes it.
    if (result != 0 && result != drFailedWithError) {
        if (self && file && !IsFileNode())
            file->EndOptimizedDelete();
        return result;
    }
    // Callers see a database error as drFailed, although the node is removed from memory in that
    // case.
    if (result == drFailedWithError)
        result = drFailed;
    if (self) {
        // The marked nodes are processed while they still exist, before DeleteChild below destroys
        // the branch.
        if (file && !IsFileNode())
            file->ProcMarkedDelete();
        if (IsFileNode()) {
            if (TQozMainFile *main = ParentMainFile())
                main->DeleteChild(this);
            return result;
        }
        if (file)
            file->EndOptimizedDelete();
    }
    // This call normally frees the node itself. Nothing after it may touch a member, which is why
    // parent and result are locals.
    parent->DeleteChild(this);
    return result;
}

int TCustomQozData::DeleteRowsSQL()
{
    TCustomQozFile *file = ParentFile();
    TDBQuery *q = file ? file->Query2() : nullptr;
    const QString key = GetIDStrNoReg();
    // A node without a key has no row to delete, and that counts as success.
    if (!q || key.isEmpty())
        return 0;
    auto *self = AsFolder();
    try {
        sqlrows::CommitIfActive(file->Query());
        const TDriverType driver = q->DriverType();
        int r;
        // On SQLite a folder that holds anything gets its rows deleted by an explicit condition
        // over the whole branch. Other drivers, empty folders and single items delete just the one
        // row.
        if (self && driver == dtSQLite && self->TotalCount() > 0) {
            // Up to 500 subfolders are written into the condition itself. From 501 on,
            // SelectTreePIDs supplies it instead.
            const QString tree = self->FolderCount() < 501
                                     ? self->TreeSQLWHEREIDs(true, false, true, QStringLiteral("pid"))
                                     : self->SelectTreePIDs(q, QStringLiteral("pid"), true, false, true);
            // The tree condition matches rows by their parent key and so finds what lies below the
            // folder. The folder's own row is added through its id.
            r = DeleteDataItems(*q, QStringLiteral("id = :delid OR ") + tree,
                                file->HasSyncFolder() ? 1 : 0, 0, driver,
                                {{QStringLiteral("delid"), key}});
            if (r == drFailed)
                r = DeleteDataRow(*q, key);
        } else {
            // Single rows are recorded in deleteditems by hand when the file has a synchronisation
            // folder. The bulk path above passes the same wish to DeleteDataItems as a flag.
            if (file->HasSyncFolder()) {
                sqlrows::Prepared(q, QStringLiteral("INSERT INTO deleteditems (id, ") + sqlrows::kDesc +
                                         QStringLiteral(", datatype) VALUES (:id, :d, :dt)"));
                q->SetParam(QStringLiteral("id"), key);
                q->SetParam(QStringLiteral("d"), sqlrows::Cut(StoredDescription(), 125));
                q->SetParam(QStringLiteral("dt"), int(fDataType));
                q->ExecSQL();
            }
            // Rows below a folder go with it (the servers' keys cascade).
            r = DeleteDataRow(*q, key);
        }
        sqlrows::CommitIfActive(q);
        return r;
    } catch (const std::exception &e) {
        sqlrows::LogText(QStringLiteral("Failed to delete data with ID: %1 from database: %2")
                             .arg(fID)
                             .arg(QString::fromUtf8(e.what())),
                         8);
        // The separate code lets Delete tell an exception from a refusal: after an exception the
        // node still leaves memory.
        return drFailedWithError;
    }
}

int TCustomQozFolder::Delete(bool onlyFromMemory)
{
    return TCustomQozData::Delete(onlyFromMemory);
}

// Empties the folder and keeps the folder itself. Without a database the children delete
// themselves from the last one on. With one, their rows go in a single bulk deletion, and the
// nodes are then removed from memory only.
void TCustomQozFolder::DeleteChildren()
{
    if (!IsSQL()) {
        while (fLastChild)
            fLastChild->Delete(false);
        return;
    }
    TCustomQozFile *file = IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                                        : ParentFile();
    if (!IsFileNode())
        file->StartOptimizedDelete();
    // Marking covers this folder as well as everything below it. As the folder stays, its own mark
    // is taken back at once, before the file processes the marked nodes.
    DoMarkForDelete();
    MarkedForDelete = false;
    if (TDBQuery *q = file->Query2()) {
        try {
            sqlrows::CommitIfActive(file->Query());
            QString tree = TreeSQLWHEREIDsEx(q, true, false, true, QStringLiteral("pid"));
            // A phrase file's whole tree: every row below the file row.
            if (tree.isEmpty())
                tree = QStringLiteral("pid IS NOT NULL");
            DeleteDataItems(*q, tree, file->HasSyncFolder() ? 1 : 0, 0, q->DriverType());
            sqlrows::CommitIfActive(q);
        } catch (const std::exception &e) {
            sqlrows::LogText(QStringLiteral("Failed to delete data with ID: %1 from database: %2")
                                 .arg(fID)
                                 .arg(QString::fromUtf8(e.what())),
                             8);
        }
    }
    file->ProcMarkedDelete();
    // The rows have been dealt with above, so each child is told to leave memory only. This
    // happens even when the bulk deletion threw and was logged.
    while (fLastChild)
        fLastChild->Delete(true);
    file->EndOptimizedDelete();
}

void TCustomQozFolder::DoMarkForDelete()
{
    MarkedForDelete = true;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        c->DoMarkForDelete();
}

// ---------------------------------------------------------------- finding

TCustomQozData *TCustomQozFolder::GetChild(int index) const
{
    // Counting starts at 1: GetChild(1) is the first child and GetChild(3) takes two steps. An
    // index below 1 also gives the first child, and one past the end gives null. The chain is
    // walked on each call, so a loop over indexes costs quadratic time.
    TCustomQozData *c = fFirstChild;
    for (int i = 1; c && i < index; ++i)
        c = c->NextData();
    return c;
}

// Follows the last child down through the folders until it meets a node that is no folder. The
// result is null when the path ends in an empty folder.
TCustomQozData *TCustomQozFolder::BottomChild() const
{
    TCustomQozData *c = fLastChild;
    while (c) {
        auto *f = dynamic_cast<TCustomQozFolder *>(c);
        if (!f)
            break;
        c = f->LastChild();
    }
    return c;
}

// Steps over the trash first and over ignoreData second, one step each. For A, B, trash with B
// ignored, the result is A.
TCustomQozData *TCustomQozFolder::LastNotTrashChild(TCustomQozData *ignoreData) const
{
    TCustomQozData *c = fLastChild;
    if (c && c->DataType() == dtFolder && c->IsTrashFolder())
        c = c->PrevData();
    if (c && c == ignoreData)
        c = c->PrevData();
    return c;
}

// Searches depth first and compares stored descriptions exactly. Without fromData this folder
// itself is tested too. With it, the search starts at that child and goes on through its later
// siblings.
TCustomQozFolder *TCustomQozFolder::FindFolder(const QString &desc, TCustomQozData *fromData,
                                               bool allowFiles, bool mustHaveMerge)
{
    auto matches = [&](TCustomQozFolder *f) {
        return f->StoredDescription() == desc && (allowFiles || !f->IsFileNode()) &&
               (!mustHaveMerge || f->DoMerge());
    };
    if (!fromData && matches(this))
        return this;
    for (TCustomQozData *c = fromData ? fromData : fFirstChild; c; c = c->NextData()) {
        if (auto *f = c->AsFolder()) {
            if (matches(f))
                return f;
            // For an empty subfolder FirstChild() is null, so the call tests that folder once
            // more. It has just failed the same test, so the result does not change.
            if (TCustomQozFolder *r = f->FindFolder(desc, f->FirstChild(), allowFiles,
                                                    mustHaveMerge))
                return r;
        }
    }
    return nullptr;
}

// Searches from the end towards the front, testing each folder before its contents. This folder
// itself is not tested, and the comparison uses Description() rather than the stored text.
TCustomQozFolder *TCustomQozFolder::FindFolderBack(const QString &desc, TCustomQozData *fromData,
                                                   bool recurse, bool allowFiles)
{
    for (TCustomQozData *c = fromData ? fromData : fLastChild; c; c = c->PrevData()) {
        if (auto *f = c->AsFolder()) {
            if (f->Description() == desc && (allowFiles || !f->IsFileNode()))
                return f;
            if (recurse)
                if (TCustomQozFolder *r = f->FindFolderBack(desc, nullptr, true, allowFiles))
                    return r;
        }
    }
    return nullptr;
}

TCustomQozFolder *TCustomQozFolder::FindFolderByDesc(const QString &desc) const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (c->DataType() == dtFolder &&
            c->Description().compare(desc, Qt::CaseInsensitive) == 0)
            return static_cast<TCustomQozFolder *>(c);
    return nullptr;
}

TCustomQozFolder *TCustomQozFolder::FindFolderByTag(int tag) const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *f = dynamic_cast<TCustomQozFolder *>(c); f && f->Tag() == tag)
            return f;
    return nullptr;
}

// Adds every node of the branch with this description to resList, this folder included. The list
// is not cleared first, so the result says something about this search only if the caller passes
// an empty list.
bool TCustomQozFolder::FindDescription(const QString &desc,
                                       std::vector<TCustomQozData *> &resList)
{
    if (StoredDescription() == desc)
        resList.push_back(this);
    std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *f) {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
            if (c->Description() == desc)
                resList.push_back(c);
            if (auto *sub = c->AsFolder())
                walk(sub);
        }
    };
    walk(this);
    return !resList.empty();
}

// Finds the first phrase, depth first, whose plain text calls the insert or embed macro with this
// text. ignoreData lets a caller leave out one phrase, for instance the one it is asking about.
TQozPhrase *TCustomQozFolder::FindInsertPhrase(const QString &text, TCustomQozData *ignoreData)
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (auto *p = dynamic_cast<TQozPhrase *>(c); p && p != ignoreData) {
            const QString plain = p->GetPlainText(false);
            if (datatext::FindMacroCall(plain, text, QStringLiteral("insert")) > 0 ||
                datatext::FindMacroCall(plain, text, QStringLiteral("embed")) > 0)
                return p;
        } else if (auto *f = c->AsFolder()) {
            if (TQozPhrase *r = f->FindInsertPhrase(text, ignoreData))
                return r;
        }
    }
    return nullptr;
}

TQozPhrase *TCustomQozFolder::FindPhrase(const QString &desc) const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *p = dynamic_cast<TQozPhrase *>(c);
            p && p->Description().compare(desc, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// Returns the first direct child that matches in at least one of the three formats. An empty
// argument is skipped, so it does not match phrases without content, and that format is not even
// fetched from the phrases.
TQozPhrase *TCustomQozFolder::FindPhraseText(const QString &plain, const QByteArray &rtf,
                                             const QString &html)
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        auto *p = dynamic_cast<TQozPhrase *>(c);
        if (!p)
            continue;
        if (!plain.isEmpty() && plain == p->GetPlainText(false))
            return p;
        if (!rtf.isEmpty() && rtf == p->RichText())
            return p;
        if (!html.isEmpty() && html == p->HTMLText())
            return p;
    }
    return nullptr;
}

TCustomQozPhrase *TCustomQozFolder::FindAnyPhrase() const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (auto *p = dynamic_cast<TCustomQozPhrase *>(c))
            return p;
        if (auto *f = dynamic_cast<TCustomQozFolder *>(c))
            if (TCustomQozPhrase *r = f->FindAnyPhrase())
                return r;
    }
    return nullptr;
}

TCustomQozFolder *TCustomQozFolder::FindAnyFolder() const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *f = dynamic_cast<TCustomQozFolder *>(c))
            return f;
    return nullptr;
}

// Tells whether at least count folders lie below this one, and stops as soon as that many are
// found. With count 1 the walk ends at the first folder that qualifies.
bool TCustomQozFolder::FindAnyFolderCount(TCustomQozData *skipData, int count,
                                          bool excludeSpecialFolders, bool writable)
{
    int found = 0;
    std::function<bool(TCustomQozFolder *)> walk = [&](TCustomQozFolder *f) {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
            auto *sub = c->AsFolder();
            if (!sub)
                continue;
            // The special folders left out here are skipped with everything below them. skipData
            // and folders that cannot be changed are merely not counted, and their subfolders are
            // still visited.
            if (excludeSpecialFolders && (sub->Tag() >= 0 || sub->DataType() == dtExtendedFile))
                continue;
            if (sub != skipData && (!writable || sub->CheckCanChange(false, false)))
                if (++found >= count)
                    return true;
            if (walk(sub))
                return true;
        }
        return false;
    };
    return walk(this);
}

TQozData *TCustomQozFolder::AutotextWithLength(int minLength, int maxLength) const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *d = dynamic_cast<TQozData *>(c)) {
            const int l = int(d->Autotext().size());
            // Both bounds are exclusive. With 2 and 5 only autotexts of 3 or 4 characters match.
            if (minLength < l && l < maxLength)
                return d;
        }
    return nullptr;
}

// Appends to both lists in step, so a name and its node share an index as long as the lists were
// equally long before the call.
void TCustomQozFolder::ListPhrases(QStringList &names, std::vector<TCustomQozData *> &nodes) const
{
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (dynamic_cast<TCustomQozPhrase *>(c)) {
            names << c->Description();
            nodes.push_back(c);
        }
}

// Renumbers positions in memory only. Without data all children count from 0. With it, that child
// keeps its position and the later ones follow on: after 4 come 5, 6 and so on.
void TCustomQozFolder::FixPositionsFromData(TCustomQozData *data)
{
    if (!data) {
        int p = 0;
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
            c->fPosition = p++;
        return;
    }
    int p = data->fPosition;
    for (TCustomQozData *c = data->NextData(); c; c = c->NextData())
        c->fPosition = ++p;
}

TCustomQozData *TCustomQozFolder::ChildBeforePosition(int pos) const
{
    if (pos < 0 || !fFirstChild)
        return nullptr;
    TCustomQozData *result = nullptr;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        // The walk relies on the chain being in ascending order of position. With positions 0, 2
        // and 5, asking for 2 gives that child, asking for 3 gives the child at 2, and asking for
        // 9 runs to the end and gives the last one.
        if (c->Position() == pos) {
            result = c;
            break;
        }
        if (c->Position() > pos) {
            result = c->PrevData();
            break;
        }
    }
    if (!result)
        result = fLastChild;
    if (result && result->IsFolder() && result->IsTrashFolder())
        result = result->PrevData();
    return result;
}

// ---------------------------------------------------------------- sorting

namespace {

// Three-way comparison for sorting, negative when a comes first. Folders come before other nodes
// whatever the field. Mode 0 compares texts without regard to case, and mode 1 compares only their
// lengths.
int CompareNodes(TCustomQozData *a, TCustomQozData *b, int field, int mode)
{
    const bool fa = a->IsFolder(), fb = b->IsFolder();
    if (!fa && fb)
        return 1;
    if (fa && !fb)
        return -1;
    auto textCompare = [mode](const QString &x, const QString &y) {
        if (mode == 0)
            return QString::compare(x, y, Qt::CaseInsensitive);
        if (mode == 1)
            return int(x.size() - y.size());
        return 0;
    };
    switch (field) {
    case 0: return textCompare(a->Description(), b->Description());
    case 1: {
        auto *da = dynamic_cast<TQozData *>(a);
        auto *db = dynamic_cast<TQozData *>(b);
        return textCompare(da ? da->Autotext() : QString(), db ? db->Autotext() : QString());
    }
    case 12: {
        auto *pa = dynamic_cast<TCustomQozPhrase *>(a);
        auto *pb = dynamic_cast<TCustomQozPhrase *>(b);
        return textCompare(pa ? pa->AsText() : QString(), pb ? pb->AsText() : QString());
    }
    case 2: {
        auto *da = dynamic_cast<TQozData *>(a);
        auto *db = dynamic_cast<TQozData *>(b);
        if (da && db)
            return int(da->Hotkey()) - int(db->Hotkey());
        return da ? 1 : 0;
    }
    // Dates compare by their full date-time.
    case 3: {
        // This is the time from b to a, positive when a is later. Only its sign is returned,
        // because the difference may not fit an int: 30 days are 2592000000 ms, above the limit of
        // 2147483647.
        const qint64 d = b->CreateDate().msecsTo(a->CreateDate());
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    case 4: {
        const qint64 d = b->ModDate().msecsTo(a->ModDate());
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    default: return 0;
    }
}

// Sorts v from lo to hi, both included. The comparison returns a three-way int despite the
// parameter's name, and it must be consistent, since the inner scans have no bounds check and stop
// only at elements that do not belong on their side. Equal elements may change their order.
template <typename Less> void QuickSort(std::vector<TCustomQozData *> &v, qsizetype lo, qsizetype hi, Less &less)
{
    while (lo < hi) {
        TCustomQozData *pivot = v[lo + (hi - lo) / 2];
        qsizetype i = lo, j = hi;
        while (i <= j) {
            while (less(v[i], pivot) < 0)
                ++i;
            while (less(v[j], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(v[i], v[j]);
                ++i;
                --j;
            }
        }
        // Recurse into the smaller part, loop on the larger one.
        if (j - lo < hi - i) {
            if (lo < j)
                QuickSort(v, lo, j, less);
            lo = i;
        } else {
            if (i < hi)
                QuickSort(v, i, hi, less);
            hi = j;
        }
    }
}

// The same steps as QuickSort, applied to indexes instead of nodes. Equal keys therefore end up in
// the same order either way, and a change to one of the two has to be made in the other as well.
template <typename Cmp> void QuickSortIndex(std::vector<qsizetype> &v, qsizetype lo, qsizetype hi, Cmp &cmp)
{
    while (lo < hi) {
        const qsizetype pivot = v[size_t(lo + (hi - lo) / 2)];
        qsizetype i = lo, j = hi;
        while (i <= j) {
            while (cmp(v[size_t(i)], pivot) < 0)
                ++i;
            while (cmp(v[size_t(j)], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(v[size_t(i)], v[size_t(j)]);
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            if (lo < j)
                QuickSortIndex(v, lo, j, cmp);
            lo = i;
        } else {
            if (i < hi)
                QuickSortIndex(v, i, hi, cmp);
            hi = j;
        }
    }
}

} // namespace

// Sorts the children in memory, then stores the new positions and updates the tree. With recurse
// each subfolder sorts itself first under its own rights check, so a subfolder that may not be
// changed keeps its order while the others are sorted.
void TCustomQozFolder::Sort(bool direction, bool recurse, int sortField, int sortMode)
{
    if (!CheckCanChange(false, true))
        return;
    std::vector<TCustomQozData *> items;
    items.reserve(size_t(fChildCount));
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (recurse)
            if (auto *f = c->AsFolder())
                f->Sort(direction, recurse, sortField, sortMode);
        items.push_back(c);
    }
    if (items.empty())
        return;
    if (sortField == 0 && sortMode == 0) {
        // Descriptions compared case-insensitively: keys are taken and folded
        // once. Folding each UTF-16 unit is what the case-insensitive compare
        // does inside the basic plane; keys with surrogates keep that compare.
        struct Keyed {
            TCustomQozData *node;
            bool folder;
            bool surrogates;
            QString key;
            QString folded;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(items.size());
        for (TCustomQozData *c : items) {
            Keyed k{c, c->IsFolder(), false, c->Description(), QString()};
            k.folded = k.key;
            for (QChar &ch : k.folded) {
                if (ch.isSurrogate())
                    k.surrogates = true;
                else
                    ch = ch.toCaseFolded();
            }
            keyed.push_back(std::move(k));
        }
        // Only indexes are moved during the sort, and the nodes are picked up in that order
        // afterwards. The keyed records with their strings stay where they are.
        std::vector<qsizetype> order(keyed.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = qsizetype(i);
        auto cmpKey = [&keyed](qsizetype ia, qsizetype ib) {
            const Keyed &a = keyed[size_t(ia)], &b = keyed[size_t(ib)];
            // The same rule as in CompareNodes: folders come before other nodes.
            if (a.folder != b.folder)
                return a.folder ? -1 : 1;
            if (a.surrogates || b.surrogates)
                return QString::compare(a.key, b.key, Qt::CaseInsensitive);
            return QString::compare(a.folded, b.folded, Qt::CaseSensitive);
        };
        QuickSortIndex(order, 0, qsizetype(order.size()) - 1, cmpKey);
        for (size_t i = 0; i < order.size(); ++i)
            items[i] = keyed[size_t(order[i])].node;
    } else {
        auto cmp = [sortField, sortMode](TCustomQozData *a, TCustomQozData *b) {
            return CompareNodes(a, b, sortField, sortMode);
        };
        QuickSort(items, 0, qsizetype(items.size()) - 1, cmp);
    }
    // The whole list is turned round, folders included, so a reversed sort shows the folders last.
    if (direction)
        std::reverse(items.begin(), items.end());
    const qsizetype n = qsizetype(items.size());
    // The chain is rebuilt from the sorted list, and the positions become 0 to n - 1 without gaps.
    // No child may be missing from items, as it would drop out of the chain.
    for (qsizetype i = 0; i < n; ++i) {
        items[i]->fPrevData = i > 0 ? items[i - 1] : nullptr;
        items[i]->fNextData = i + 1 < n ? items[i + 1] : nullptr;
        items[i]->fPosition = int(i);
    }
    fFirstChild = items.front();
    fLastChild = items.back();
    // The stored positions are taken from fPosition and the new chain, so this must come after the
    // rebuild above.
    if (IsSQL())
        SavePositionsAfterSort();
    // The comparison gives the trash folder no special place, so a phrase file has it processed
    // again after each sort.
    if (fDataType == dtFile)
        static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))->ProcTrashFolder(true);
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        c->UpdateTreeNodePosition();
    DoModified(false);
}

void TCustomQozFolder::SavePositionsAfterSort()
{
    TCustomQozFile *file = IsFileNode() ? static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this))
                                        : ParentFile();
    TDBQuery *q = file ? file->Query() : nullptr;
    if (!q)
        return;
    try {
        sqlrows::TNodeTransaction tx(q, false);
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
            const QString key = c->GetIDStrNoReg();
            // A child without a key has no row yet and is passed over.
            if (key.isEmpty())
                continue;
            TDBQuery *nq = c->NodeQuery();
            try {
                sqlrows::Prepared(nq, QStringLiteral("UPDATE data SET pos = :pos, cm = 0 WHERE id = :id"));
                nq->SetParam(QStringLiteral("pos"), c->Position());
                nq->SetParam(QStringLiteral("id"), key);
                nq->ExecSQL();
            } catch (const std::exception &) {
                // The next row is still written.
            }
        }
        tx.Commit();
    } catch (const std::exception &) {
        // A failure is only logged. The new order stays in memory even if the database keeps the
        // old one.
        sqlrows::LogText(QStringLiteral("Failed to save new tree structure after sort"), 8);
    }
}

bool TCustomQozFolder::SetSorting(int sortField, int sortMode, bool sortDir, bool toggleDir)
{
    const int oldField = fSortField, oldMode = fSortMode;
    const bool oldDir = fSortDir;
    fSortField = sortField;
    fSortMode = sortMode;
    fSortDir = sortDir;
    // Choosing the current sorting once more turns it round. With field 0 and direction false
    // stored, asking for the same again gives true. The next such request finds true stored, does
    // not match, and gives false again.
    if (toggleDir && oldField == sortField && oldDir == sortDir)
        fSortDir = !sortDir;
    SortSQL(true);
    // With this setting the sorting applies to what was just sorted and is not kept. The folder
    // gets its former values back, nothing is saved, and false tells the caller so.
    if (Services().settings.ListSubfolders) {
        fSortField = oldField;
        fSortMode = oldMode;
        fSortDir = oldDir;
        return false;
    }
    ForceSaveData = true;
    SaveAllSQL(false);
    DoModified(true);
    return true;
}

bool TCustomQozFolder::SetSorting2(int sortField, bool sortDir)
{
    // False means that nothing has changed, so the sort and the save are both skipped.
    if (sortField == fSortField2 && sortDir == fSortDir2)
        return false;
    fSortField2 = sortField;
    fSortDir2 = sortDir;
    SortSQL(true);
    ForceSaveData = true;
    SaveMainSQL();
    DoModified(true);
    return true;
}

// Stores the sorting without carrying it out. The order of the children stays as it is until
// something sorts them.
void TCustomQozFolder::SetSortingNoSort(int sortField, int sortMode, bool sortDir)
{
    fSortField = sortField;
    fSortMode = sortMode;
    fSortDir = sortDir;
    DoModified(true);
    SaveAllSQL(false);
}

// ---------------------------------------------------------------- change control

bool TCustomQozFolder::CheckCanChange(bool ignoreLoad, bool ignoreFailedLock)
{
    // The trash folder accepts changes even when it or its file is read-only, so that deleted
    // nodes can still be moved into it.
    if (IsTrashFolder())
        return true;
    const bool result = TCustomQozData::CheckCanChange(ignoreLoad, ignoreFailedLock);
    if (!result || !fForceReadOnly)
        return result;
    TCustomQozFile *file = IsFileNode() ? nullptr : ParentFile();
    // A folder forced to read-only can still be filled or emptied while its file is loading or
    // clearing, unless the caller asks for that state to be ignored.
    if (file) {
        const bool loading = file->LoadingFromFile() || file->IsFileClearing();
        return loading && !ignoreLoad;
    }
    auto *self = static_cast<TCustomQozFile *>(static_cast<TCustomQozData *>(this));
    return IsFileNode() && ignoreLoad && (self->LoadingFromFile() || self->IsFileClearing());
}

bool TCustomQozFolder::CheckCanMove()
{
    if (!TCustomQozData::CheckCanMove())
        return false;
    // One child that refuses blocks the whole folder. Subfolders run this same check, so the
    // question reaches every level below.
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (!c->CheckCanMove())
            return false;
    return true;
}

bool TCustomQozFolder::CheckCanCopy()
{
    if (!TCustomQozData::CheckCanCopy())
        return false;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (!c->CheckCanCopy())
            return false;
    return true;
}

bool TCustomQozFolder::CheckCanSort()
{
    return CheckCanChange(false, true);
}

// The change is passed up from folder to folder and ends at the file node, which does not hand it
// on to its parent.
void TCustomQozFolder::DoModified(bool addSQLHistory)
{
    TCustomQozData::DoModified(addSQLHistory);
    if (!IsFileNode() && fParentData)
        fParentData->DoModified(addSQLHistory);
}

void TCustomQozFolder::SetExtraDataLoaded(bool v)
{
    fExtraDataLoaded = v;
    // Permissions belong to the extra data, so they have to be read again once that data is no
    // longer loaded. Setting the flag to true does not claim that they are loaded.
    if (!v)
        PermissionsLoaded = false;
}

// ---------------------------------------------------------------- copying and flags

void TCustomQozFolder::Assign(TCustomQozData *data)
{
    AssignFolderProps(data);
    auto *f = dynamic_cast<TCustomQozFolder *>(data);
    // Permissions are copied by value, so the two folders stay independent. An extended file keeps
    // its own.
    if (f && fPermissions && f->Permissions() && fDataType != dtExtendedFile)
        fPermissions->Assign(*f->Permissions());
    TQozData::Assign(data);
    DoModified(true);
}

void TCustomQozFolder::AssignFolderProps(TCustomQozData *data)
{
    auto *f = dynamic_cast<TCustomQozFolder *>(data);
    if (!f)
        return;
    // The setters are used instead of the fields because some of them pass the value on to
    // subfolders or register the folder elsewhere. A source that is no folder has already been
    // turned away above.
    SetEmbedParams(f->EmbedParams());
    SetShowInPopup(f->ShowInPopup());
    SetShowInsertMenu(f->ShowInsertMenu());
    // This has to come before SetForceReadOnly. SetTemplate asks CheckCanChange first, and a
    // target already forced to read-only would refuse the new value.
    SetTemplate(f->IsTemplate());
    SetActive(f->Active());
    SetInfo(f->Info());
    SetImportOnly(f->ImportOnly());
    SetSilent(f->Silent());
    SetOptimize(f->Optimize());
    SetDoMerge(f->DoMerge());
    SetCanExport(f->CanExport());
    SetForceReadOnly(f->ForceReadOnly());
    SetForceNoDelete(f->ForceNoDelete());
    SetHideSubitems(f->HideSubitems());
    SetHideInsertMenu(f->HideInsertMenu());
    SetHideSearch(f->HideSearch());
    DoModified(true);
}

qint64 TCustomQozFolder::Size()
{
    // An estimate in bytes: a flat 160 for the folder's own fields plus 2 for each UTF-16 unit of
    // the parameters, so 10 characters add 20.
    return TQozData::Size() + 160 + 2 * qint64(fEmbedParams.size());
}

void TCustomQozFolder::SetCanExport(bool v)
{
    if (v == fCanExport)
        return;
    fCanExport = v;
    // The value is passed to the subfolders only, and each of them passes it on. When this folder
    // already has the value, the method has returned above and the subfolders are not visited.
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *f = c->AsFolder())
            f->SetCanExport(v);
    DoModified(false);
}

void TCustomQozFolder::SetForceReadOnly(bool v)
{
    if (v == fForceReadOnly)
        return;
    fForceReadOnly = v;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *f = c->AsFolder())
            f->SetForceReadOnly(v);
    // The rights are worked out after the flag has reached the subfolders, so that they see the
    // new state of the branch.
    ApplyInheritedRights();
    DoModified(false);
}

void TCustomQozFolder::SetForceNoDelete(bool v)
{
    SetField(fForceNoDelete, v, ssSQLHistory);
}

void TCustomQozFolder::SetHideSubitems(bool v)
{
    SetField(fHideSubitems, v, ssVisuals | ssSQLHistory);
}

void TCustomQozFolder::SetHideSearch(bool v)
{
    SetField(fHideSearch, v, ssVisuals | ssSQLHistory);
}

void TCustomQozFolder::SetHideInsertMenu(bool v)
{
    SetField(fHideInsertMenu, v, ssVisuals | ssSQLHistory);
}

void TCustomQozFolder::SetImportOnly(bool v)
{
    SetField(fImportOnly, v, ssNone);
}

void TCustomQozFolder::SetOptimize(bool v)
{
    SetField(fOptimize, v, ssNone);
}

void TCustomQozFolder::SetDoMerge(bool v)
{
    SetField(fDoMerge, v, ssNone);
}

void TCustomQozFolder::SetSilent(bool v)
{
    if (v == fSilent)
        return;
    fSilent = v;
    // The file is marked directly, without going through DoModified and the folders in between.
    if (TCustomQozFile *file = StoringFile())
        file->SetModified(true);
}

void TCustomQozFolder::SetEmbedParams(const QString &v)
{
    if (v == fEmbedParams)
        return;
    fEmbedParams = v;
    DoModified(true);
}

void TCustomQozFolder::SetInfo(const QString &v)
{
    if (v == fInfo)
        return;
    fInfo = v;
    DoModified(true);
}

void TCustomQozFolder::SetTag(int v)
{
    SetField(fTag, v, ssSQLHistory);
}

// Switches the folder and its subfolders between template and normal use and registers the
// triggers of the branch again under the new flag. A folder that refuses the change, or already
// has the value, is left alone with everything below it.
void TCustomQozFolder::SetTemplate(bool v)
{
    if (v == fTemplate || !CheckCanChange(false, false))
        return;
    fTemplate = v;
    TQozMainFile *main = ParentMainFile();
    if (main) {
        if (v)
            main->AddTemplateFolder(this);
        else
            main->DeleteTemplateFolder(this);
        // Holds back updates while the branch is registered again. Each subfolder opens and closes
        // its own pair inside this one, so every path from here on must reach EndUpdate.
        main->BeginUpdate();
    }
    UnregisterSingleFields();
    UpdateAutotext();
    UpdateTriggers();
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData()) {
        if (auto *f = c->AsFolder()) {
            // The subfolder's stored data is loaded first, so that the new flag is set on top of
            // it and not on a half-loaded folder.
            f->CheckSQLLoaded(false);
            f->SetTemplate(v);
        } else if (auto *d = c->AsData()) {
            d->UnregisterSingleFields();
            d->UpdateAutotext();
            d->UpdateTriggers();
        }
    }
    UpdateTreeNode();
    UpdateFloat();
    if (main)
        main->EndUpdate();
    DoModified(true);
    // Raised only when the flag is switched off, and after EndUpdate, so handlers see the finished
    // state.
    if (!v && main)
        main->OnTemplatesChanged(this);
}

void TCustomQozFolder::SetCustomDefaults(int mode, bool autoPaste)
{
    TriggerSink *sink = Services().triggers;
    if (!sink)
        return;
    // The earlier default is removed before the new one is registered, so repeated calls leave a
    // single entry of this kind on the folder.
    sink->DeleteEvents(this, TriggerKind(8), -1);
    TriggerSettings t;
    t.AType = 8;
    t.SimpleMode = mode;
    t.AutoPaste = autoPaste;
    sink->Register(this, t);
    SetTriggersModified(true);
}

// ---------------------------------------------------------------- tree entries of folders

void TCustomQozFolder::CreateTreeNode()
{
    // The base method makes the entry in the phrase tree. The rest makes a second one in the
    // folder tree, when that is a separate tree, the user may read the folder and it has no entry
    // there yet.
    TCustomQozData::CreateTreeNode();
    TQozMainFile *main = ParentMainFile();
    if (main && !main->SingleTree() && !fDirTreeNode && main != this && CheckCanRead()) {
        TreeAdapter *dir = main->ParentDirTree();
        if (dir) {
            TCustomQozData *next = fNextData;
            // Later siblings may be items, or folders without an entry, and the new entry needs a
            // neighbour that is really in the tree. For A, phrase, B, C with only C shown, A goes
            // before C. If none is found, it becomes the last one below the parent.
            while (next && !(next->AsFolder() && next->AsFolder()->fDirTreeNode))
                next = next->NextData();
            // A link is shown with the data of its target, and the link node is passed along so
            // that the entry still knows where it came from. A link without a target shows itself.
            TCustomQozData *shown = fIsLink && LinkData() ? LinkData() : this;
            TCustomQozData *link = fIsLink ? this : nullptr;
            if (next)
                fDirTreeNode = dir->InsertBefore(next->AsFolder()->fDirTreeNode, shown, link);
            else
                fDirTreeNode =
                    dir->AddLastChild(fParentData ? fParentData->fDirTreeNode : nullptr, shown, link);
        }
    }
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        c->UpdateNodeVisibility(false);
}

void TCustomQozFolder::RemoveTreeNode(bool deleteEntry)
{
    TCustomQozData::RemoveTreeNode(deleteEntry);
}

void TCustomQozFolder::RemoveTreeNodes()
{
    TQozMainFile *main = fParentMainFile != this ? ParentMainFile() : nullptr;
    if (fDirTreeNode && main && !main->SingleTree() && main->ParentDirTree())
        main->ParentDirTree()->Delete(fDirTreeNode);
    // The pointer must be cleared even if no tree was there to delete from, because CreateTreeNode
    // makes a new entry only while it is null.
    fDirTreeNode = nullptr;
    for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
        if (auto *f = c->AsFolder())
            f->RemoveTreeNodes();
}

void TCustomQozFolder::UpdateNodeVisibility(bool repaint)
{
    TQozMainFile *main = ParentMainFile();
    // CreateTreeNode walks the whole subtree; it runs once here, or each
    // level of folders would double the work of the one above it.
    bool created = false;
    if (NodeVisible()) {
        CreateTreeNode();
        created = true;
        if (repaint)
            RepaintNode();
    } else if (IsFileNode() && (!main || main == this || main->SingleTree())) {
        for (TCustomQozData *c = fFirstChild; c; c = c->NextData())
            c->UpdateNodeVisibility(repaint);
    } else {
        RemoveTreeNode(true);
    }
    // The folder tree follows the right to read, not NodeVisible(). A folder hidden in the phrase
    // tree can therefore still have an entry here.
    if (main && !main->SingleTree()) {
        if (CheckCanRead()) {
            if (!created)
                CreateTreeNode();
        } else {
            RemoveTreeNodes();
        }
    }
}

void TCustomQozFolder::UpdateLinkState()
{
    // The base method deals with the link first. The folder tree's entry is then pointed at the
    // target, or at the folder itself when there is none.
    TCustomQozData::UpdateLinkState();
    TQozMainFile *main = ParentMainFile();
    if (fDirTreeNode && main && main->ParentDirTree() && !main->SingleTree()) {
        TCustomQozData *target = fIsLink ? LinkData() : nullptr;
        main->ParentDirTree()->SetData(fDirTreeNode, target ? target : this,
                                       fIsLink ? this : nullptr);
    }
}

void TCustomQozFolder::FreeLink()
{
    // The link is released before the entry is filled again, so the folder tree does not go on
    // showing the former target.
    TCustomQozData::FreeLink();
    TQozMainFile *main = ParentMainFile();
    if (fDirTreeNode && main && main->ParentDirTree() && !main->SingleTree()) {
        TCustomQozData *target = fIsLink ? LinkData() : nullptr;
        main->ParentDirTree()->SetData(fDirTreeNode, target ? target : this,
                                       fIsLink ? this : nullptr);
    }
}

} // namespace bvx
