#pragma once
// Qt models over the phrase tree. The node tree tells them about its entries
// through TreeAdapter; the models keep their own rows, read the node tree
// when a folder is opened (lazily, through fetchMore) and re-read a folder
// whose children changed. Indexes carry a handle of the models' registry,
// never a node pointer; a node that is freed loses its rows first.

#include "mainwindow/trees/tree_rows.h"
#include "mainwindow/trees/tree_sort.h"
#include "phrasedata/services.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QItemSelectionModel>

#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace bvx
{

class TCustomQozData;

// Roles the views and the window read besides Qt's own.
enum TTreeRole {
    TreeImageIndexRole = Qt::UserRole + 1, // index into the tree pictures (-1: none)
    NodeHandleRole,                        // registry handle of the row (quint64)
    UpEntryRole,                           // true for the ".." entry
};

// One row of a model (and the node tree's reference to it). Key is the row
// item (the link for a link row) and stays the same for the entry's life.
struct TreeEntry {
    TCustomQozData *Key = nullptr;
    TCustomQozData *Shown = nullptr;
    TCustomQozData *Link = nullptr;
    TreeEntry *Parent = nullptr;
    std::vector<TreeEntry *> Children;
    quint64 Handle = 0;
    bool InRows = false;
    bool Fetched = false;
    bool Up = false;
    bool Dead = false; // its node is being freed; the entry goes at the next turn
    TPhraseRow Row() const { return {Shown, Link, Up}; }
};

// The part both trees share: the registry of entries, the adapter calls and
// the re-reading of changed folders.
class TNodeTreeModel : public QAbstractItemModel, public TreeAdapter
{
    Q_OBJECT
public:
    explicit TNodeTreeModel(QObject *Parent = nullptr);
    ~TNodeTreeModel() override;

    // The view's selection: Focused and Select use it.
    void SetSelectionModel(QItemSelectionModel *Selection) { fSelection = Selection; }
    QItemSelectionModel *SelectionModel() const { return fSelection; }
    // Expanding and collapsing are the view's; the tree view installs this.
    std::function<void(const QModelIndex &, bool Expanded, bool Recursive)> OnSetExpanded;
    // Row look (theme, menu colour) shared by the trees.
    void SetLook(const TRowLook &Look);
    const TRowLook &Look() const { return fLook; }

    TreeEntry *EntryOf(const QModelIndex &Index) const;
    QModelIndex IndexOf(const TreeEntry *Entry, int Column = 0) const;
    // The row of a node (its row item), invalid when it has none.
    QModelIndex IndexOfNode(TCustomQozData *Node) const;
    TCustomQozData *ShownAt(const QModelIndex &Index) const;
    TCustomQozData *RowItemAt(const QModelIndex &Index) const;
    // Re-reads the folders whose children changed now, not at the next turn of the loop.
    void Flush();
    // Reads the rows of Folder's children again, in the node tree's order
    // (after a sort); nothing when its rows were never read.
    void ReadChildrenAgain(TCustomQozData *Folder);
    // A node is being freed: its rows go and the registry forgets it.
    virtual void NodeFreed(TCustomQozData *Node);
    int EntryCount() const { return fLiveEntries; }

    // QAbstractItemModel
    QModelIndex index(int Row, int Column, const QModelIndex &Parent = {}) const override;
    QModelIndex parent(const QModelIndex &Child) const override;
    int rowCount(const QModelIndex &Parent = {}) const override;

    // TreeAdapter
    TreeEntry *Root() override { return fRoot.get(); }
    TreeEntry *InsertAfter(TreeEntry *Prev, TCustomQozData *Shown, TCustomQozData *Link) override;
    TreeEntry *AddLastChild(TreeEntry *Parent, TCustomQozData *Shown, TCustomQozData *Link) override;
    TreeEntry *InsertBefore(TreeEntry *Next, TCustomQozData *Shown, TCustomQozData *Link) override;
    void MoveAfter(TreeEntry *Entry, TreeEntry *Prev) override;
    void MoveBefore(TreeEntry *Entry, TreeEntry *Next) override;
    void MoveLastChild(TreeEntry *Entry, TreeEntry *Parent) override;
    void MoveFirstChild(TreeEntry *Entry, TreeEntry *Parent) override;
    void Delete(TreeEntry *Entry) override;
    void SetData(TreeEntry *Entry, TCustomQozData *Shown, TCustomQozData *Link) override;
    TCustomQozData *Shown(TreeEntry *Entry) const override { return Entry ? Entry->Shown : nullptr; }
    TreeEntry *Focused() const override;
    void Invalidate(TreeEntry *Entry) override;
    void Clear() override;
    void Select(TreeEntry *Entry) override;
    void SetExpanded(TreeEntry *Entry, bool Expanded, bool Recursive) override;
    TreeEntry *FirstChild(TreeEntry *Entry) const override;
    void DeleteChildren(TreeEntry *Entry) override;

protected:
    struct TRowSpec {
        TCustomQozData *Shown;
        TCustomQozData *Link;
    };
    // The rows an entry should have now, in order.
    virtual void ReadChildren(TreeEntry *Parent, std::vector<TRowSpec> &Out) = 0;
    // The entry of a row item, made when it has none.
    TreeEntry *EntryFor(TCustomQozData *Shown, TCustomQozData *Link);
    // Brings an entry's rows in line with ReadChildren: missing rows go,
    // new rows come, then the order is set with persistent indexes kept.
    void SyncChildren(TreeEntry *Parent);
    // Sets the children of a fetched entry to Specs (already ordered).
    void ApplyChildren(TreeEntry *Parent, const std::vector<TRowSpec> &Specs,
                       TreeEntry *Leading = nullptr);
    void DetachRow(TreeEntry *Entry);
    // Puts the rows of Parent in a new order (the same entries), keeping the
    // views' selection and current row.
    void ReorderChildren(TreeEntry *Parent, std::vector<TreeEntry *> Order);
    void ScheduleSync(TreeEntry *Entry);
    // The entry whose children hold Node's row (for re-reading after a change).
    virtual TreeEntry *ContainerOf(TCustomQozData *Node) = 0;
    void ForgetEntry(TreeEntry *Entry);
    // An entry kept first among the children of Parent (the ".." entry).
    virtual TreeEntry *LeadingEntry(TreeEntry *) const { return nullptr; }

    std::unique_ptr<TreeEntry> fRoot;
    // Gives Entry its handle and keeps it: the handle names its slot (low 32
    // bits) and the registration (high 32 bits), so the handle of a forgotten
    // entry never names the entry that takes its slot later.
    TreeEntry *Register(std::unique_ptr<TreeEntry> Entry);
    // The registry: entries by slot, free slots to reuse.
    std::vector<std::unique_ptr<TreeEntry>> fSlots;
    std::vector<quint32> fFreeSlots;
    int fLiveEntries = 0;
    QHash<TCustomQozData *, TreeEntry *> fByKey;
    QMultiHash<TCustomQozData *, TreeEntry *> fByShown; // link rows by their target
    // Entries of freed nodes: the node's destructor still calls the adapter
    // with them after it reported itself freed.
    std::vector<std::unique_ptr<TreeEntry>> fDead;
    std::vector<TreeEntry *> fPendingSync;
    QItemSelectionModel *fSelection = nullptr;
    TRowLook fLook;
    quint32 fRegistrations = 0;
    bool fSyncScheduled = false;

    // Children leave the rows without signals (inside a reset or a removal).
    static void DetachChildren(TreeEntry *Entry);
};

// The folder tree: the main file's files, their folders and the special files.
class TPhraseTreeModel : public TNodeTreeModel
{
    Q_OBJECT
public:
    explicit TPhraseTreeModel(QObject *Parent = nullptr);
    // The main file whose files are the top rows (null: none).
    void SetMainFile(TCustomQozData *Main);
    TCustomQozData *MainFile() const { return fMain; }
    // The folder tree row of a folder, its parents opened on the way.
    QModelIndex RevealNode(TCustomQozData *Node);

    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    bool hasChildren(const QModelIndex &Parent = {}) const override;
    bool canFetchMore(const QModelIndex &Parent) const override;
    void fetchMore(const QModelIndex &Parent) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    // A row was renamed in place (its frame is loaded again).
    std::function<void(TCustomQozData *)> OnRenamed;
    // Expanded rows show the opened-folder picture.
    void SetRowExpanded(const QModelIndex &Index, bool Expanded);
    // One-tree view: the folders' phrases and other items are rows too
    // (the rows are read again).
    void SetShowItems(bool On);
    bool ShowItems() const { return fShowItems; }

protected:
    void ReadChildren(TreeEntry *Parent, std::vector<TRowSpec> &Out) override;
    TreeEntry *ContainerOf(TCustomQozData *Node) override;

private:
    TCustomQozData *fMain = nullptr;
    QSet<quint64> fExpanded;
    bool fShowItems = false;
};

// The phrase list: the listed folder's children (with the ".." entry unless
// it is the main file), sixteen columns, sorted inside the model.
class TFolderContentsModel : public TNodeTreeModel
{
    Q_OBJECT
public:
    explicit TFolderContentsModel(QObject *Parent = nullptr);
    ~TFolderContentsModel() override;
    // Lists a folder (null: nothing) in its stored order or the given sort.
    void SetFolder(TCustomQozData *Folder);
    TCustomQozData *Folder() const { return fFolder; }
    // Sorts the rows (stable; the fixed ranks first); Column -1: stored order.
    void SortRows(int Column, bool Descending);
    int SortColumn() const { return fSortColumn; }
    bool SortDescending() const { return fDescending; }
    QModelIndex UpIndex() const;
    bool IsUp(const QModelIndex &Index) const;
    // Subfolders' contents listed too.
    bool ListSubfolders = false;

    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    // A column's caption in place of its English one (empty: back to it).
    void SetColumnCaption(int Section, const QString &Caption);
    bool hasChildren(const QModelIndex &Parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    void NodeFreed(TCustomQozData *Node) override;
    void Delete(TreeEntry *Entry) override;
    void Clear() override;
    std::function<void(TCustomQozData *)> OnRenamed;

protected:
    TreeEntry *LeadingEntry(TreeEntry *Parent) const override;
    void ReadChildren(TreeEntry *Parent, std::vector<TRowSpec> &Out) override;
    TreeEntry *ContainerOf(TCustomQozData *Node) override;

private:
    TCustomQozData *fFolder = nullptr;
    TreeEntry *fUp = nullptr; // held by the registry like every entry
    int fSortColumn = -1;
    bool fDescending = false;
    QHash<int, QString> fColumnCaptions;
};

// Renames the content item of a row (a link's target) and stores its main row.
bool RenameRowItem(TCustomQozData *Shown, const QString &Text);

} // namespace bvx
