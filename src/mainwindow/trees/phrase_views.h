#pragma once
// The three views of the main window around the phrase trees: the folder
// tree (DirTree), the phrase list (PhrasesTree) and the detail area where the
// frame of the current item is docked; the selection that ties them
// together (tree_selection.cpp): listing the focused folder, loading the
// current item's frame, its edit lock, and the browse history.

#include "mainwindow/trees/tree_models.h"

#include <QElapsedTimer>
#include <QList>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <functional>

class QAction;
class QHeaderView;
class QLabel;
class QVBoxLayout;

namespace bvx
{

class TCustomQozData;

// Frames of the current item: the views call it, the editors implement it.
class TFrameHost
{
public:
    virtual ~TFrameHost() = default;
    // Shows and loads the frame of Item (Tree: 0 folder tree, 1 phrase list, 2 flat list).
    virtual void LoadFrame(TCustomQozData *Item, int Tree) = 0;
    // Stores the frame's edits of the item shown before.
    virtual void SaveCurrentData(bool AskUser, bool Force) = 0;
    // The frame forgets its item.
    virtual void ClearFrameData() = 0;
    // The frame leaves the several-items state.
    virtual void ResetFrameMultipleEdit() {}
};

// Trees of the main window; selection only among siblings.
class TSiblingSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;
    void select(const QItemSelection &Selection, QItemSelectionModel::SelectionFlags Command) override;
    using QItemSelectionModel::select;
};

// A tree view of the main window: Up and Down report themselves first (the
// selection follows them after a pause), mouse releases are reported with
// their position.
class TPhraseTreeView : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    std::function<bool(QKeyEvent *)> OnKey;           // true: handled, not passed on
    std::function<void(QMouseEvent *)> OnMouseRelease; // after the view handled it
    std::function<bool(QMouseEvent *)> OnMousePress;   // true: handled
    // The indentation left of a row's label (where a click collapses ancestors).
    bool InIndentation(const QPoint &Pos, QModelIndex *Index) const;
    // While the view handles a key or a button press: the current row then
    // changed by the user. An arrow key without Shift or Ctrl defers the change.
    bool InKey = false, ArrowKey = false, InMouse = false;
    bool Editing() const { return state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent *E) override;
    void mousePressEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    void drawRow(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
};

// The splitters between the trees and before the editor: a handle paints
// a one-pixel line in its middle; a double click and a click with Ctrl
// alone are reported with the handle's index.
class TViewSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *E) override;
    void mouseDoubleClickEvent(QMouseEvent *E) override;
    void mousePressEvent(QMouseEvent *E) override;
};

class TViewSplitter : public QSplitter
{
    Q_OBJECT
public:
    using QSplitter::QSplitter;
    std::function<void(int Index)> OnHandleDoubleClick, OnHandleCtrlClick;

protected:
    QSplitterHandle *createHandle() override { return new TViewSplitterHandle(orientation(), this); }
};

class TPhraseViews : public QWidget
{
    Q_OBJECT
public:
    enum TTree { ttDirTree = 0, ttPhrasesTree = 1, ttListTree = 2 };

    explicit TPhraseViews(QWidget *Parent = nullptr);
    ~TPhraseViews() override;

    // The models as the node tree drives them (handed to the main file).
    TreeAdapter *DirTreeAdapter() { return fDirModel; }
    TreeAdapter *PhraseTreeAdapter() { return fListModel; }
    TPhraseTreeModel &DirModel() { return *fDirModel; }
    TFolderContentsModel &ListModel() { return *fListModel; }
    TPhraseTreeView *DirTree() const { return fDirTree; }
    TPhraseTreeView *PhrasesTree() const { return fPhrasesTree; }
    QWidget *DetailArea() const { return fDetail; }
    TViewSplitter *Splitter() const { return fSplitter; }
    // The captions over the panels: DirLbl over the first panel shown (the
    // folder tree or the result list in its place), PhrasesLbl over the
    // phrase list while it shows.
    QLabel *DirLbl() const { return fDirLbl; }
    QLabel *PhrasesLbl() const { return fPhrasesLbl; }
    // Places the captions over their panels (panels moved, shown or hidden).
    void PlaceTreeLabels();
    // Docks a frame in the detail area (it stays the caller's).
    void DockFrame(QWidget *Frame);

protected:
    void resizeEvent(QResizeEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

public:

    // The main file whose files the folder tree shows (null: none, before it goes).
    void SetMainFile(TCustomQozData *Main);
    void SetFrameHost(TFrameHost *Host) { fHost = Host; }
    TFrameHost *FrameHost() const { return fHost; }
    // True while a phrase's macros run: the selection stays.
    std::function<bool()> MacroBusy;
    // True when another keyboard tool runs: Up and Down in the trees are dropped.
    std::function<bool()> ConflictingTool;
    // Delete the key of the delete command has left (that command is off),
    // and Backspace: true when the window used the key.
    std::function<bool(TTree Tree, int Key)> CommandKey;
    // The program is disabled and enabled around long operations (sorting).
    std::function<void(bool Enable)> EnableProgram;
    void SetLook(const TRowLook &Look);

    // Selection (tree_selection.cpp).
    void DoChangeSelection(TTree Tree);
    // Selects an item in the tree that shows it; the tree, or -1.
    int SelectDataNode(TCustomQozData *Data, bool UpdateFocus, bool Force, bool FolderMode);
    // Lists a folder: selected in the folder tree and listed.
    void OpenFolderInTree(TCustomQozData *Folder);
    void SelectAllNodes();
    // A node is freed: every reference to it goes.
    void NodeFreed(TCustomQozData *Node);
    TTree ActiveTree() const;
    // The active tree takes the keyboard focus (the folder tree when the
    // phrase list is hidden).
    void FocusActiveTree();
    // The item of the last context click in Tree (-1: the active tree) or
    // that tree's focused row; the row item (a link row: the link).
    TCustomQozData *GetCurrentData(int Tree = -1) const;
    // Row items selected in a tree, in row order.
    QList<TCustomQozData *> SelectedItems(TTree Tree) const;
    // Header clicks of the phrase list (sorting).
    void PhrasesHeaderClick(int Column);
    void PhrasesHeaderDblClick(int Column, int X);
    void ResetPhraseSortOrder();
    // "List subfolders": the phrase list shows the contents of subfolders too;
    // the listed folder is read again in its stored order.
    void SetListSubfolders(bool On);
    bool ListSubfolders() const { return fListModel->ListSubfolders; }
    void UpdateSortOpts();
    // "Resize to fit": the trees widen to their content, the detail area
    // and the phrase list keep their minimum room.
    void ResizeToFit();
    QAction *ResizeToFitAct() const { return fResizeToFitAct; }
    // A locked width the phrase list keeps while the window is resized (0: none).
    void SetPhraseLockWidth(int Width) { fLockWidth = Width; }
    // Panels lose any maximum width.
    void ClearPanelMaxWidths();
    // One tree (folders and their items in the folder tree, the phrase list
    // hidden) or two trees side by side; the selected item stays selected.
    void SetOneTree(bool One);
    bool OneTree() const { return fDirModel->ShowItems(); }

    // The first shown of the result list, the phrase list and the folder
    // tree loses its selection and becomes the active tree; the detail area
    // then shows nothing.
    void FocusVisibleTree();
    // An item chosen in the search's result list: recorded in the history
    // and shown as a row chosen in a tree is.
    void ShowListItem(TCustomQozData *Item);
    // The result list while it shows in the trees' place (set by the find
    // box): FocusList clears its selection, SelectListNode selects an item's
    // row there; both answer false when the list is not shown.
    std::function<bool()> FocusList;
    std::function<bool(TCustomQozData *)> SelectListNode;

    // Browse history; while the result list shows, Back and Forward select
    // the item there.
    void GoBack();
    void GoForward();
    bool CanGoBack() const { return fHistoryPos > 0; }
    bool CanGoForward() const { return fHistoryPos + 1 < fHistory.size(); }
    int HistoryPos() const { return fHistoryPos; }
    // Shows history entry Index (nothing for an index outside the history or
    // the current one).
    void GoToHistory(int Index);
    const QList<TCustomQozData *> &History() const { return fHistory; }

    TCustomQozData *LastSelected = nullptr;
    TCustomQozData *DragSelected = nullptr;
    bool Dragging = false; // an item of the trees is being dragged
    TTree DragTree = ttDirTree;
    TCustomQozData *PrevFolder = nullptr;
    TCustomQozData *LastWorkData = nullptr;
    int LastSelCount = 0;
    TTree LastFocusTree = ttDirTree;
    bool SkipHistory = false;
    TPhraseSortState Sort;
    QTimer SelDelayTimer;
    // The row of the last context click and its tree (null: none).
    TCustomQozData *ContextFocus = nullptr;
    TTree ContextTree = ttDirTree;

signals:
    // A right click on a tree or on the phrase list's header (screen position).
    void TreeMenuRequested(TTree Tree, const QPoint &Global);
    void HeaderMenuRequested(const QPoint &Global);
    // The current item changed (menus and status follow).
    void CurrentItemChanged(TCustomQozData *Item);

private:
    void ConnectTree(TPhraseTreeView *View, TTree Tree);
    bool TreeKey(TPhraseTreeView *View, TTree Tree, QKeyEvent *E);
    void TreeMouseRelease(TPhraseTreeView *View, TTree Tree, QMouseEvent *E);
    void FolderChange();
    void ItemChange(TTree Tree);
    void AddToHistory(TCustomQozData *Item);
    void ShowHistoryItem(TCustomQozData *Item);
    void ApplySortGlyph();
    void CurrentChanged(TTree Tree);
    void ListDblClick(const QModelIndex &Index);
    void SelectRow(TTree Tree, const QModelIndex &Index);
    TPhraseTreeView *View(TTree Tree) const;
    TNodeTreeModel *Model(TTree Tree) const;
    // The row item (a link row: the link) and the content item of a row of a tree.
    TCustomQozData *RowItemOf(TTree Tree, const QModelIndex &Index) const;
    TCustomQozData *ShownOf(TTree Tree, const QModelIndex &Index) const;

    TPhraseTreeModel *fDirModel;
    TFolderContentsModel *fListModel;
    TViewSplitter *fSplitter;
    QWidget *fLabelBar;
    QLabel *fDirLbl, *fPhrasesLbl;
    bool fLabelsQueued = false;
    TPhraseTreeView *fDirTree;
    TPhraseTreeView *fPhrasesTree;
    QWidget *fDetail;
    QVBoxLayout *fDetailLayout;
    TFrameHost *fHost = nullptr;
    QList<TCustomQozData *> fHistory;
    int fHistoryPos = -1;
    QElapsedTimer fLastMouseUp;
    bool fInChange = false;
    TTree fPendingTree = ttDirTree;
    QAction *fResizeToFitAct = nullptr;
    int fLockWidth = 0;
    bool fPressChanged = false; // the button press already changed the current row
};

} // namespace bvx
