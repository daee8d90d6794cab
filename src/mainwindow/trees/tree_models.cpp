#include "mainwindow/trees/tree_models.h"

#include "phrasedata/nodes.h"
#include "ui/tree_routines.h"

#include <QBrush>
#include <QFont>
#include <QTimer>

#include <algorithm>

namespace bvx
{

namespace
{

// The row of Entry among its siblings, -1 when it is not there. The search
// runs from both ends at once: rows are mostly looked for near an end (the
// first or last of a long list deleted one after the other), which then costs
// a few steps instead of a walk over the whole list.
int RowAmong(const std::vector<TreeEntry *> &Siblings, const TreeEntry *Entry)
{
    for (size_t lo = 0, hi = Siblings.size(); lo < hi;) {
        if (Siblings[lo] == Entry)
            return int(lo);
        if (Siblings[--hi] == Entry)
            return int(hi);
        ++lo;
    }
    return -1;
}

// The read check of the children of one folder, asked once per folder where
// the answer is the folder's: an item that is no folder takes its read right
// from its parent folder's permissions (TCustomQozData::CheckCanRead, which
// no such item overrides), so all of them share one answer. A folder child
// answers for itself.
class TChildReadCheck
{
public:
    explicit TChildReadCheck(TCustomQozFolder *Folder) : fFolder(Folder) {}
    bool CanRead(TCustomQozData *Child)
    {
        if (Child->IsFolder() || Child->ParentData() != fFolder)
            return Child->CheckCanRead();
        if (!fKnown || Child->ParentMainFile() != fMain) {
            fMain = Child->ParentMainFile();
            fCanRead = Child->CheckCanRead();
            fKnown = true;
        }
        return fCanRead;
    }

private:
    TCustomQozFolder *fFolder;
    TQozMainFile *fMain = nullptr;
    bool fKnown = false;
    bool fCanRead = false;
};

} // namespace

// ---------------------------------------------------------------- shared part

TNodeTreeModel::TNodeTreeModel(QObject *Parent)
    : QAbstractItemModel(Parent), fRoot(std::make_unique<TreeEntry>())
{
    fRoot->Fetched = true;
}

TNodeTreeModel::~TNodeTreeModel() = default;

void TNodeTreeModel::SetLook(const TRowLook &Look)
{
    fLook = Look;
    if (rowCount() > 0)
        emit layoutChanged();
}

TreeEntry *TNodeTreeModel::EntryOf(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.model() != this)
        return nullptr;
    const quint64 handle = quint64(Index.internalId());
    const size_t slot = size_t(handle & 0xFFFFFFFFu);
    if (slot >= fSlots.size())
        return nullptr;
    TreeEntry *e = fSlots[slot].get();
    return e && e->Handle == handle ? e : nullptr;
}

TreeEntry *TNodeTreeModel::Register(std::unique_ptr<TreeEntry> Entry)
{
    size_t slot;
    if (!fFreeSlots.empty()) {
        slot = fFreeSlots.back();
        fFreeSlots.pop_back();
    } else {
        slot = fSlots.size();
        fSlots.emplace_back();
    }
    // Registration numbers start at 1: no handle is 0.
    Entry->Handle = (quint64(++fRegistrations) << 32) | quint64(slot);
    fSlots[slot] = std::move(Entry);
    ++fLiveEntries;
    return fSlots[slot].get();
}

QModelIndex TNodeTreeModel::IndexOf(const TreeEntry *Entry, int Column) const
{
    if (!Entry || Entry == fRoot.get() || !Entry->InRows || !Entry->Parent)
        return {};
    const int row = RowAmong(Entry->Parent->Children, Entry);
    if (row < 0)
        return {};
    return createIndex(row, Column, quintptr(Entry->Handle));
}

QModelIndex TNodeTreeModel::IndexOfNode(TCustomQozData *Node) const
{
    return IndexOf(fByKey.value(Node));
}

TCustomQozData *TNodeTreeModel::ShownAt(const QModelIndex &Index) const
{
    const TreeEntry *e = EntryOf(Index);
    return e ? e->Shown : nullptr;
}

TCustomQozData *TNodeTreeModel::RowItemAt(const QModelIndex &Index) const
{
    const TreeEntry *e = EntryOf(Index);
    return e && !e->Up ? e->Row().RowItem() : nullptr;
}

QModelIndex TNodeTreeModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    const TreeEntry *p = Parent.isValid() ? EntryOf(Parent) : fRoot.get();
    if (!p || !p->Fetched || Row < 0 || size_t(Row) >= p->Children.size() || Column < 0 ||
        Column >= columnCount(Parent))
        return {};
    return createIndex(Row, Column, quintptr(p->Children[size_t(Row)]->Handle));
}

QModelIndex TNodeTreeModel::parent(const QModelIndex &Child) const
{
    const TreeEntry *e = EntryOf(Child);
    if (!e || !e->Parent || e->Parent == fRoot.get())
        return {};
    return IndexOf(e->Parent);
}

int TNodeTreeModel::rowCount(const QModelIndex &Parent) const
{
    if (Parent.column() > 0)
        return 0;
    const TreeEntry *p = Parent.isValid() ? EntryOf(Parent) : fRoot.get();
    return p && p->Fetched ? int(p->Children.size()) : 0;
}

TreeEntry *TNodeTreeModel::EntryFor(TCustomQozData *Shown, TCustomQozData *Link)
{
    TCustomQozData *key = Link ? Link : Shown;
    if (!key)
        return nullptr;
    TreeEntry *e = fByKey.value(key);
    if (!e) {
        e = Register(std::make_unique<TreeEntry>());
        e->Key = key;
        fByKey.insert(key, e);
    } else if (e->Shown != Shown && e->Shown != e->Key) {
        fByShown.remove(e->Shown, e);
    }
    if (e->Shown != Shown) {
        e->Shown = Shown;
        if (Shown != key)
            fByShown.insert(Shown, e);
    }
    e->Link = Link;
    return e;
}

void TNodeTreeModel::DetachChildren(TreeEntry *Entry)
{
    for (TreeEntry *c : Entry->Children) {
        c->InRows = false;
        c->Parent = nullptr;
        DetachChildren(c);
    }
    Entry->Children.clear();
    if (Entry->Parent || !Entry->InRows)
        Entry->Fetched = false;
}

void TNodeTreeModel::DetachRow(TreeEntry *Entry)
{
    if (!Entry || !Entry->InRows || !Entry->Parent)
        return;
    TreeEntry *parent = Entry->Parent;
    auto &siblings = parent->Children;
    if (const int row = RowAmong(siblings, Entry); row >= 0) {
        beginRemoveRows(IndexOf(parent), row, row);
        siblings.erase(siblings.begin() + row);
        Entry->InRows = false;
        Entry->Parent = nullptr;
        DetachChildren(Entry);
        endRemoveRows();
    }
    Entry->InRows = false;
    Entry->Parent = nullptr;
}

void TNodeTreeModel::ForgetEntry(TreeEntry *Entry)
{
    DetachRow(Entry);
    DetachChildren(Entry);
    fPendingSync.erase(std::remove(fPendingSync.begin(), fPendingSync.end(), Entry),
                       fPendingSync.end());
    fByKey.remove(Entry->Key);
    if (Entry->Shown != Entry->Key)
        fByShown.remove(Entry->Shown, Entry);
    Entry->Dead = true;
    Entry->Key = Entry->Shown = Entry->Link = nullptr;
    const size_t slot = size_t(Entry->Handle & 0xFFFFFFFFu);
    if (slot >= fSlots.size() || fSlots[slot].get() != Entry)
        return;
    fDead.push_back(std::move(fSlots[slot]));
    fFreeSlots.push_back(quint32(slot));
    --fLiveEntries;
    if (fDead.size() == 1)
        QTimer::singleShot(0, this, [this] { fDead.clear(); });
}

void TNodeTreeModel::NodeFreed(TCustomQozData *Node)
{
    if (!Node)
        return;
    if (fRoot->Shown == Node)
        fRoot->Shown = nullptr;
    if (TreeEntry *e = fByKey.value(Node))
        ForgetEntry(e);
    // Link rows whose target goes show the link itself.
    const QList<TreeEntry *> links = fByShown.values(Node);
    fByShown.remove(Node);
    for (TreeEntry *e : links) {
        e->Shown = e->Key;
        Invalidate(e);
    }
}

void TNodeTreeModel::ScheduleSync(TreeEntry *Entry)
{
    if (!Entry)
        return;
    if (std::find(fPendingSync.begin(), fPendingSync.end(), Entry) == fPendingSync.end())
        fPendingSync.push_back(Entry);
    if (!fSyncScheduled) {
        fSyncScheduled = true;
        QTimer::singleShot(0, this, [this] { Flush(); });
    }
}

void TNodeTreeModel::Flush()
{
    fSyncScheduled = false;
    while (!fPendingSync.empty()) {
        TreeEntry *e = fPendingSync.front();
        fPendingSync.erase(fPendingSync.begin());
        SyncChildren(e);
    }
}

void TNodeTreeModel::SyncChildren(TreeEntry *Parent)
{
    if (!Parent || !Parent->Fetched || (Parent != fRoot.get() && !Parent->InRows))
        return;
    std::vector<TRowSpec> specs;
    ReadChildren(Parent, specs);
    ApplyChildren(Parent, specs, LeadingEntry(Parent));
}

void TNodeTreeModel::ApplyChildren(TreeEntry *Parent, const std::vector<TRowSpec> &Specs,
                                   TreeEntry *Leading)
{
    std::vector<TreeEntry *> want;
    want.reserve(Specs.size() + 1);
    if (Leading)
        want.push_back(Leading);
    for (const TRowSpec &s : Specs)
        if (TreeEntry *e = EntryFor(s.Shown, s.Link))
            want.push_back(e);
    // A row that moved here from another folder leaves its old place first.
    for (TreeEntry *e : want)
        if (e->InRows && e->Parent != Parent)
            DetachRow(e);
    QSet<TreeEntry *> wanted(want.begin(), want.end());
    const QModelIndex parentIndex = IndexOf(Parent);
    auto &rows = Parent->Children;
    // Rows that are no longer there, in runs from the end.
    for (int i = int(rows.size()) - 1; i >= 0;) {
        if (wanted.contains(rows[size_t(i)])) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(rows[size_t(first - 1)]))
            --first;
        beginRemoveRows(parentIndex, first, i);
        for (int r = first; r <= i; ++r) {
            TreeEntry *gone = rows[size_t(r)];
            gone->InRows = false;
            gone->Parent = nullptr;
            DetachChildren(gone);
        }
        rows.erase(rows.begin() + first, rows.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }
    // New rows at the end.
    std::vector<TreeEntry *> added;
    for (TreeEntry *e : want)
        if (!e->InRows)
            added.push_back(e);
    if (!added.empty()) {
        const int first = int(rows.size());
        beginInsertRows(parentIndex, first, first + int(added.size()) - 1);
        for (TreeEntry *e : added) {
            e->InRows = true;
            e->Parent = Parent;
            e->Fetched = false;
            e->Children.clear();
            rows.push_back(e);
        }
        endInsertRows();
    }
    // Then the order.
    if (rows != want)
        ReorderChildren(Parent, want);
}

void TNodeTreeModel::ReorderChildren(TreeEntry *Parent, std::vector<TreeEntry *> Order)
{
    const QModelIndex parentIndex = IndexOf(Parent);
    const QList<QPersistentModelIndex> parents =
        parentIndex.isValid() ? QList<QPersistentModelIndex>{parentIndex} : QList<QPersistentModelIndex>{};
    emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList from, to;
    if (!persistent.isEmpty()) {
        QHash<TreeEntry *, int> position;
        position.reserve(qsizetype(Order.size()));
        for (size_t i = 0; i < Order.size(); ++i)
            position.insert(Order[i], int(i));
        for (const QModelIndex &p : persistent) {
            TreeEntry *e = EntryOf(p);
            if (e && e->Parent == Parent) {
                from << p;
                to << createIndex(position.value(e), p.column(), quintptr(e->Handle));
            }
        }
    }
    Parent->Children = std::move(Order);
    changePersistentIndexList(from, to);
    emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

TreeEntry *TNodeTreeModel::InsertAfter(TreeEntry *, TCustomQozData *Shown, TCustomQozData *Link)
{
    TreeEntry *e = EntryFor(Shown, Link);
    if (e)
        ScheduleSync(ContainerOf(e->Key));
    return e;
}

TreeEntry *TNodeTreeModel::AddLastChild(TreeEntry *, TCustomQozData *Shown, TCustomQozData *Link)
{
    return InsertAfter(nullptr, Shown, Link);
}

TreeEntry *TNodeTreeModel::InsertBefore(TreeEntry *, TCustomQozData *Shown, TCustomQozData *Link)
{
    return InsertAfter(nullptr, Shown, Link);
}

void TNodeTreeModel::MoveAfter(TreeEntry *Entry, TreeEntry *)
{
    if (!Entry || Entry->Dead)
        return;
    ScheduleSync(Entry->Parent);
    ScheduleSync(ContainerOf(Entry->Key));
}

void TNodeTreeModel::MoveBefore(TreeEntry *Entry, TreeEntry *Next) { MoveAfter(Entry, Next); }
void TNodeTreeModel::MoveLastChild(TreeEntry *Entry, TreeEntry *Parent) { MoveAfter(Entry, Parent); }
void TNodeTreeModel::MoveFirstChild(TreeEntry *Entry, TreeEntry *Parent) { MoveAfter(Entry, Parent); }

void TNodeTreeModel::Delete(TreeEntry *Entry)
{
    if (Entry && Entry != fRoot.get())
        DetachRow(Entry);
}

void TNodeTreeModel::SetData(TreeEntry *Entry, TCustomQozData *Shown, TCustomQozData *Link)
{
    if (!Entry || Entry->Dead)
        return;
    if (Entry == fRoot.get()) {
        fRoot->Shown = Shown;
        return;
    }
    if (!Shown) {
        DetachRow(Entry);
        return;
    }
    // The row item stays; a link may now show its resolved target.
    if ((Link ? Link : Shown) == Entry->Key)
        EntryFor(Shown, Link);
    Invalidate(Entry);
}

TreeEntry *TNodeTreeModel::Focused() const
{
    return fSelection ? EntryOf(fSelection->currentIndex()) : nullptr;
}

void TNodeTreeModel::Invalidate(TreeEntry *Entry)
{
    const QModelIndex i = IndexOf(Entry);
    if (i.isValid())
        emit dataChanged(i, i.siblingAtColumn(columnCount(i.parent()) - 1));
}

void TNodeTreeModel::Clear()
{
    beginResetModel();
    DetachChildren(fRoot.get());
    fRoot->Fetched = false;
    fPendingSync.clear();
    endResetModel();
}

void TNodeTreeModel::Select(TreeEntry *Entry)
{
    const QModelIndex i = IndexOf(Entry);
    if (i.isValid() && fSelection)
        fSelection->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TNodeTreeModel::SetExpanded(TreeEntry *Entry, bool Expanded, bool Recursive)
{
    const QModelIndex i = IndexOf(Entry);
    if (i.isValid() && OnSetExpanded)
        OnSetExpanded(i, Expanded, Recursive);
}

TreeEntry *TNodeTreeModel::FirstChild(TreeEntry *Entry) const
{
    return Entry && Entry->Fetched && !Entry->Children.empty() ? Entry->Children.front() : nullptr;
}

void TNodeTreeModel::DeleteChildren(TreeEntry *Entry)
{
    if (!Entry || Entry->Dead || !Entry->Fetched || Entry->Children.empty())
        return;
    beginRemoveRows(IndexOf(Entry), 0, int(Entry->Children.size()) - 1);
    const bool fetched = Entry->Fetched;
    DetachChildren(Entry);
    Entry->Fetched = fetched;
    endRemoveRows();
    // The node tree puts the rows back one by one; they are read again at once.
    ScheduleSync(Entry);
}

bool RenameRowItem(TCustomQozData *Shown, const QString &Text)
{
    if (!Shown || Text.isEmpty() || Text == Shown->Description())
        return false;
    if (!Shown->CheckCanChange(false, false))
        return false;
    Shown->SetDescription(Text);
    Shown->SaveMainSQL();
    return true;
}

namespace
{
bool RowEditable(const TreeEntry *E)
{
    return E && !E->Up && E->Shown && !E->Shown->IsTrashFolder() &&
           E->Shown->DataType() != dtMainFile && E->Shown->CheckCanChange(false, false);
}

QVariant LookRole(const TNodeTreeModel &M, const TreeEntry *E, int Column, int Role, bool Expanded)
{
    const TPhraseRow row = E->Row();
    switch (Role) {
    case Qt::DecorationRole:
        return Column == 0 && !E->Up ? QVariant(TreeImage(RowImageIndex(E->Shown, E->Link, Expanded)))
                                     : QVariant();
    case TreeImageIndexRole:
        return Column == 0 && !E->Up ? RowImageIndex(E->Shown, E->Link, Expanded) : -1;
    case Qt::BackgroundRole: {
        const TColor c = E->Up ? TColor(-1) : RowBackground(E->Shown, M.Look());
        return c == TColor(-1) ? QVariant() : QVariant(QBrush(ToQColor(c)));
    }
    case Qt::ForegroundRole: {
        const TColor c = RowTextColor(row, M.Look(), false, false);
        return c == TColor(-1) ? QVariant() : QVariant(QBrush(ToQColor(c)));
    }
    case Qt::ToolTipRole:
        return RowHint(row, Column);
    case NodeHandleRole:
        return QVariant::fromValue(E->Handle);
    case TreeNodeDataRole:
        return E->Up ? QVariant() : TreeNodeDataValue(row.RowItem());
    case UpEntryRole:
        return E->Up;
    default:
        return {};
    }
}
} // namespace

// ---------------------------------------------------------------- folder tree

TPhraseTreeModel::TPhraseTreeModel(QObject *Parent) : TNodeTreeModel(Parent)
{
    fRoot->Fetched = false;
}

void TPhraseTreeModel::SetMainFile(TCustomQozData *Main)
{
    beginResetModel();
    DetachChildren(fRoot.get());
    fPendingSync.clear();
    fMain = Main;
    fRoot->Shown = Main;
    fRoot->Fetched = false;
    endResetModel();
}

void TPhraseTreeModel::ReadChildren(TreeEntry *Parent, std::vector<TRowSpec> &Out)
{
    TCustomQozData *node = Parent == fRoot.get() ? fMain : Parent->Shown;
    if (!node || Parent->Link || !node->IsFolder())
        return;
    TChildReadCheck readable(node->AsFolder());
    for (TCustomQozData *c = node->AsFolder()->FirstChild(); c; c = c->NextData()) {
        if ((!c->IsFolder() && !fShowItems) || c->MarkedForDelete || !readable.CanRead(c))
            continue;
        TCustomQozData *target = c->IsLink() ? c->CachedLinkData() : nullptr;
        Out.push_back({target ? target : c, c->IsLink() ? c : nullptr});
    }
}

TreeEntry *TPhraseTreeModel::ContainerOf(TCustomQozData *Node)
{
    TCustomQozData *p = Node ? Node->ParentData() : nullptr;
    if (!p)
        return nullptr;
    if (p == fMain)
        return fRoot.get();
    return fByKey.value(p);
}

QModelIndex TPhraseTreeModel::RevealNode(TCustomQozData *Node)
{
    if (!Node || !fMain)
        return {};
    std::vector<TCustomQozData *> chain;
    for (TCustomQozData *n = Node; n && n != fMain; n = n->ParentData())
        chain.push_back(n);
    QModelIndex at;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (canFetchMore(at))
            fetchMore(at);
        TreeEntry *e = fByKey.value(*it);
        if (!e || !e->InRows) {
            // An item made since its folder's rows were read (a new phrase
            // shown at once, before any change reached the rows): the
            // folder's rows are read again.
            SyncChildren(const_cast<TreeEntry *>(at.isValid() ? EntryOf(at) : fRoot.get()));
            e = fByKey.value(*it);
        }
        if (!e || !e->InRows)
            return {};
        at = IndexOf(e);
    }
    return at;
}

int TPhraseTreeModel::columnCount(const QModelIndex &) const { return 1; }

QVariant TPhraseTreeModel::data(const QModelIndex &Index, int Role) const
{
    const TreeEntry *e = EntryOf(Index);
    if (!e || !e->Shown)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return DirRowText(e->Shown);
    case Qt::EditRole:
        return e->Shown->Description();
    default:
        return LookRole(*this, e, Index.column(), Role, fExpanded.contains(e->Handle));
    }
}

void TPhraseTreeModel::SetRowExpanded(const QModelIndex &Index, bool Expanded)
{
    if (const TreeEntry *e = EntryOf(Index)) {
        if (Expanded)
            fExpanded.insert(e->Handle);
        else
            fExpanded.remove(e->Handle);
        emit dataChanged(Index, Index, {Qt::DecorationRole, TreeImageIndexRole});
    }
}

bool TPhraseTreeModel::hasChildren(const QModelIndex &Parent) const
{
    const TreeEntry *e = Parent.isValid() ? EntryOf(Parent) : fRoot.get();
    if (!e)
        return false;
    if (e == fRoot.get())
        return fMain != nullptr;
    if (e->Fetched)
        return !e->Children.empty();
    if (e->Link || !e->Shown || !e->Shown->IsFolder())
        return false;
    return fShowItems ? e->Shown->AsFolder()->FirstChild() != nullptr : e->Shown->AsFolder()->HasSubFolders();
}

void TNodeTreeModel::ReadChildrenAgain(TCustomQozData *Folder)
{
    TreeEntry *e = Folder && Folder == fRoot->Shown ? fRoot.get() : fByKey.value(Folder);
    if (e && e->Fetched && (e == fRoot.get() || e->InRows))
        SyncChildren(e);
}

void TPhraseTreeModel::SetShowItems(bool On)
{
    if (On == fShowItems)
        return;
    fShowItems = On;
    SetMainFile(fMain);
}

bool TPhraseTreeModel::canFetchMore(const QModelIndex &Parent) const
{
    const TreeEntry *e = Parent.isValid() ? EntryOf(Parent) : fRoot.get();
    if (!e || e->Fetched)
        return false;
    return e == fRoot.get() ? fMain != nullptr : (!e->Link && e->Shown && e->Shown->IsFolder());
}

void TPhraseTreeModel::fetchMore(const QModelIndex &Parent)
{
    TreeEntry *e = Parent.isValid() ? EntryOf(Parent) : fRoot.get();
    if (!e || e->Fetched)
        return;
    e->Fetched = true;
    std::vector<TRowSpec> specs;
    ReadChildren(e, specs);
    ApplyChildren(e, specs);
}

Qt::ItemFlags TPhraseTreeModel::flags(const QModelIndex &Index) const
{
    const TreeEntry *e = EntryOf(Index);
    if (!e)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (RowEditable(e) && e->Shown->DataType() != dtSeparator)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TPhraseTreeModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    TreeEntry *e = EntryOf(Index);
    if (Role != Qt::EditRole || !RowEditable(e) || !RenameRowItem(e->Shown, Value.toString()))
        return false;
    emit dataChanged(Index, Index);
    if (OnRenamed)
        OnRenamed(e->Shown);
    return true;
}

// ---------------------------------------------------------------- phrase list

TFolderContentsModel::TFolderContentsModel(QObject *Parent)
    : TNodeTreeModel(Parent)
{
    fUp = Register(std::make_unique<TreeEntry>());
    fUp->Up = true;
}

TFolderContentsModel::~TFolderContentsModel() = default;

TreeEntry *TFolderContentsModel::LeadingEntry(TreeEntry *Parent) const
{
    return Parent == fRoot.get() && fFolder && fFolder->DataType() != dtMainFile ? fUp : nullptr;
}

void TFolderContentsModel::SetFolder(TCustomQozData *Folder)
{
    beginResetModel();
    for (TreeEntry *c : fRoot->Children) {
        c->InRows = false;
        c->Parent = nullptr;
    }
    fRoot->Children.clear();
    fPendingSync.clear();
    fFolder = Folder && Folder->IsFolder() ? Folder : nullptr;
    fUp->Shown = fFolder;
    fSortColumn = -1;
    fDescending = false;
    if (fFolder) {
        std::vector<TRowSpec> specs;
        ReadChildren(fRoot.get(), specs);
        fRoot->Children.reserve(specs.size() + 1);
        const auto take = [this](TreeEntry *E) {
            E->InRows = true;
            E->Parent = fRoot.get();
            fRoot->Children.push_back(E);
        };
        if (TreeEntry *up = LeadingEntry(fRoot.get()))
            take(up);
        for (const TRowSpec &s : specs)
            if (TreeEntry *e = EntryFor(s.Shown, s.Link); e && !e->InRows)
                take(e);
    }
    endResetModel();
}

void TFolderContentsModel::ReadChildren(TreeEntry *Parent, std::vector<TRowSpec> &Out)
{
    if (Parent != fRoot.get() || !fFolder)
        return;
    std::vector<TPhraseRow> rows;
    const std::function<void(TCustomQozFolder *)> walk = [&](TCustomQozFolder *F) {
        TChildReadCheck readable(F);
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData()) {
            if (c->MarkedForDelete || !readable.CanRead(c))
                continue;
            TCustomQozData *target = c->IsLink() ? c->CachedLinkData() : nullptr;
            rows.push_back({target ? target : c, c->IsLink() ? c : nullptr, false});
            if (ListSubfolders && c->IsFolder() && !c->IsLink())
                walk(c->AsFolder());
        }
    };
    walk(fFolder->AsFolder());
    if (fSortColumn >= 0)
        SortPhraseRows(rows, fSortColumn, fDescending);
    Out.reserve(rows.size());
    for (const TPhraseRow &r : rows)
        Out.push_back({r.Shown, r.Link});
}

TreeEntry *TFolderContentsModel::ContainerOf(TCustomQozData *Node)
{
    if (!Node || !fFolder)
        return nullptr;
    if (Node->ParentData() == fFolder)
        return fRoot.get();
    if (ListSubfolders && Node->IsChildOf(fFolder))
        return fRoot.get();
    return nullptr;
}

void TFolderContentsModel::SortRows(int Column, bool Descending)
{
    fSortColumn = Column;
    fDescending = Descending;
    if (Column < 0) {
        SyncChildren(fRoot.get()); // the stored order comes from the node tree
        return;
    }
    // The rows listed now, sorted where they are.
    std::vector<TPhraseRow> rows;
    const std::vector<TreeEntry *> &listed = fRoot->Children;
    rows.reserve(listed.size());
    // The entries lie apart in memory once sorted: each is asked for a few rows ahead.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i + kAhead < listed.size())
            __builtin_prefetch(listed[i + kAhead]);
        rows.push_back(listed[i]->Row());
    }
    std::vector<TreeEntry *> order;
    order.reserve(rows.size());
    for (size_t i : PhraseSortOrder(rows, Column, Descending))
        order.push_back(fRoot->Children[i]);
    if (order != fRoot->Children)
        ReorderChildren(fRoot.get(), std::move(order));
}

QModelIndex TFolderContentsModel::UpIndex() const
{
    return IndexOf(fUp);
}

bool TFolderContentsModel::IsUp(const QModelIndex &Index) const
{
    const TreeEntry *e = EntryOf(Index);
    return e && e->Up;
}

void TFolderContentsModel::NodeFreed(TCustomQozData *Node)
{
    if (Node && Node == fFolder)
        SetFolder(nullptr);
    TNodeTreeModel::NodeFreed(Node);
}

void TFolderContentsModel::Delete(TreeEntry *Entry)
{
    // The listed folder goes: the list empties at once, not row by row.
    if (Entry && Entry->Key == fFolder && fFolder)
        SetFolder(nullptr);
    TNodeTreeModel::Delete(Entry);
}

void TFolderContentsModel::Clear()
{
    SetFolder(nullptr);
}

int TFolderContentsModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : PhraseColumnCount;
}

bool TFolderContentsModel::hasChildren(const QModelIndex &Parent) const
{
    return !Parent.isValid() && !fRoot->Children.empty();
}

QVariant TFolderContentsModel::data(const QModelIndex &Index, int Role) const
{
    const TreeEntry *e = EntryOf(Index);
    if (!e)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return PhraseCellText(e->Row(), Index.column());
    case Qt::EditRole:
        return e->Up || !e->Shown ? QVariant() : QVariant(e->Shown->Description());
    default:
        return LookRole(*this, e, Index.column(), Role, false);
    }
}

QVariant TFolderContentsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    static const char *const captions[PhraseColumnCount] = {
        "Description", "Autotext", "Hotkey", "Date added", "Date modified", "Last used",
        "Times used", "Editor", "Applications", "Read access", "Write access", "Size",
        "Text", "All users count", "Items", "Autotext options"};
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= PhraseColumnCount)
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        const QString own = fColumnCaptions.value(Section);
        return own.isEmpty() ? QString::fromLatin1(captions[Section]) : own;
    }
    return {};
}

void TFolderContentsModel::SetColumnCaption(int Section, const QString &Caption)
{
    if (fColumnCaptions.value(Section) == Caption)
        return;
    fColumnCaptions[Section] = Caption;
    emit headerDataChanged(Qt::Horizontal, Section, Section);
}

Qt::ItemFlags TFolderContentsModel::flags(const QModelIndex &Index) const
{
    const TreeEntry *e = EntryOf(Index);
    if (!e)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (Index.column() == 0 && RowEditable(e))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TFolderContentsModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    TreeEntry *e = EntryOf(Index);
    if (Role != Qt::EditRole || Index.column() != 0 || !RowEditable(e) ||
        !RenameRowItem(e->Shown, Value.toString()))
        return false;
    emit dataChanged(Index, Index.siblingAtColumn(PhraseColumnCount - 1));
    if (OnRenamed)
        OnRenamed(e->Shown);
    return true;
}

} // namespace bvx
