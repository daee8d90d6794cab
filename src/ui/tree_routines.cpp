/*
 * Moves focus, selection, expansion and scroll position of a QTreeView, and measures its columns
 * and content. Nearly everything works on column-0 indexes: incoming nodes pass through Col0, and
 * tree order is decided by comparing row paths. Selection changes are made as row ranges through
 * ApplyRows, and focus moves through FocusNode, which leaves both selection and scrolling alone,
 * so callers select, expand, focus and then scroll, in that order. Measuring goes through
 * ForEachNode, either over expanded branches or over the whole model. Nothing is kept here between
 * calls except the wheel remainder, which is stored as a property on the view itself.
 */
#include "ui/tree_routines.h"

#include "ui/dialog_windows.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QApplication>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

namespace bvx
{

namespace
{

// One batch update of the view: painting is held until the scope ends, also
// when a step throws.
class TBatchUpdate
{
public:
    // The earlier state is remembered rather than assumed to be enabled, so a batch opened inside
    // another one, or on a view already held, does not switch painting on too early.
    explicit TBatchUpdate(QTreeView *Tree) : fTree(Tree), fWasEnabled(Tree->updatesEnabled())
    {
        fTree->setUpdatesEnabled(false);
    }
    ~TBatchUpdate() { fTree->setUpdatesEnabled(fWasEnabled); }
    TBatchUpdate(const TBatchUpdate &) = delete;
    TBatchUpdate &operator=(const TBatchUpdate &) = delete;

private:
    QTreeView *fTree;
    bool fWasEnabled;
};

QModelIndex Col0(const QModelIndex &Index)
{
    return Index.isValid() && Index.column() != 0 ? Index.siblingAtColumn(0) : Index;
}

QModelIndex Focused(const QTreeView *Tree)
{
    return Col0(Tree->currentIndex());
}

// Node must be valid, since an invalid index has no model to ask.
int LastRow(const QModelIndex &Node)
{
    return Node.model()->rowCount(Node.parent()) - 1;
}

// Row path from the top level down to Node: tree order is the order of paths.
std::vector<int> PathOf(QModelIndex Node)
{
    std::vector<int> path;
    for (; Node.isValid(); Node = Node.parent())
        path.push_back(Node.row());
    std::reverse(path.begin(), path.end());
    return path;
}

bool Before(const QModelIndex &A, const QModelIndex &B)
{
    // Vectors compare lexicographically, which gives tree order: a parent {2} comes before its
    // child {2,0}, and {2,5} comes before {3}. An invalid index has an empty path and sorts before
    // every node.
    return PathOf(A) < PathOf(B);
}

// Selected rows of a parent, as sorted, merged [first, last] row intervals.
std::vector<std::pair<int, int>> SelectedRowSpans(const QItemSelectionModel *Sel,
                                                  const QModelIndex &Parent)
{
    // Ranges that do not cover column 0 are left out, so a selection of single cells in other
    // columns does not count as selected rows.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &r : Sel->selection())
        if (r.parent() == Parent && r.left() <= 0 && r.right() >= 0)
            spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    // The + 1 joins touching spans as well as overlapping ones: [0,2] and [3,5] become [0,5]. The
    // sort beforehand is needed because each span is compared with the last merged one only.
    for (const auto &s : spans) {
        if (!merged.empty() && s.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    return merged;
}

bool AllRowsSelected(const QItemSelectionModel *Sel, const QModelIndex &Parent, int From, int To)
{
    // From advances past the rows already found selected. For rows 2 to 6 and spans [0,3] and
    // [5,9], the first span moves From to 4, then the second starts at 5, so row 4 is a gap and
    // the answer is false.
    for (const auto &[first, last] : SelectedRowSpans(Sel, Parent)) {
        if (first > From)
            return false;
        if (last >= From)
            From = last + 1;
        if (From > To)
            return true;
    }
    return From > To;
}

// First (Last == false) or last selected node in tree order, among the
// nodes after (before) Bound when it is valid.
QModelIndex SelectedEnd(const QItemSelectionModel *Sel, bool Last,
                        const QModelIndex &Bound = QModelIndex())
{
    QModelIndex best;
    std::vector<int> bestPath;
    const std::vector<int> boundPath = PathOf(Bound);
    for (const QItemSelectionRange &r : Sel->selection()) {
        if (r.left() > 0 || r.right() < 0)
            continue;
        // Within one range the rows are consecutive siblings: only an end row
        // can be the extreme, or the row next to the bound.
        for (int row : {r.top(), r.bottom()}) {
            QModelIndex node = r.model()->index(row, 0, r.parent());
            std::vector<int> path = PathOf(node);
            if (Bound.isValid()) {
                // With a bound, the result is the selected node farthest from it on that side, not
                // the nearest. With top-level rows 1, 3, 5 and 8 selected and the bound at row 3,
                // Last gives row 8 and its opposite gives row 1.
                const bool beyond = Last ? path > boundPath : path < boundPath;
                if (!beyond)
                    continue;
            }
            if (!best.isValid() || (Last ? path > bestPath : path < bestPath)) {
                best = node;
                bestPath = std::move(path);
            }
        }
    }
    return best;
}

void ApplyRows(QItemSelectionModel *Sel, const QModelIndex &Parent, int From, int To, bool Select)
{
    if (From > To)
        return;
    const QAbstractItemModel *m = Sel->model();
    // The range names column 0 only; the Rows flag below widens it to whole rows.
    const QItemSelection range(m->index(From, 0, Parent), m->index(To, 0, Parent));
    Sel->select(range, (Select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows);
}

// Whether every ancestor of Node is expanded. QTreeView::scrollTo opens
// collapsed ancestors, which only the routines that ask for it may do.
bool IsShown(const QTreeView *Tree, const QModelIndex &Node)
{
    // Node's own expansion does not matter, and a top-level node counts as shown.
    for (QModelIndex p = Node.parent(); p.isValid(); p = p.parent())
        if (!Tree->isExpanded(p))
            return false;
    return true;
}

void ScrollCentred(QTreeView *Tree, const QModelIndex &Node)
{
    if (Node.isValid() && IsShown(Tree, Node))
        Tree->scrollTo(Node, QAbstractItemView::PositionAtCenter);
}

// Focuses Node; the view's own scrolling on focus changes is held, since it
// would open collapsed ancestors; the routines scroll themselves.
void FocusNode(QTreeView *Tree, const QModelIndex &Node)
{
    const bool autoScroll = Tree->hasAutoScroll();
    Tree->setAutoScroll(false);
    // NoUpdate keeps the selection as the caller has just built it. The selection model must
    // exist; callers check that first.
    Tree->selectionModel()->setCurrentIndex(Node, QItemSelectionModel::NoUpdate);
    Tree->setAutoScroll(autoScroll);
}

int DefaultNodeHeight(const QTreeView *Tree)
{
    const QAbstractItemModel *m = Tree->model();
    int h = 0;
    // The first top-level row stands for all rows. Its rectangle can be empty, for instance when
    // the row is hidden, and then the font height is used.
    if (m && m->rowCount(Tree->rootIndex()) > 0)
        h = Tree->visualRect(m->index(0, 0, Tree->rootIndex())).height();
    if (h <= 0)
        h = Tree->fontMetrics().height();
    return h;
}

// Rows per page; at least one, so a view of no height still moves.
int PageRows(const QTreeView *Tree)
{
    const int h = DefaultNodeHeight(Tree);
    // Integer division drops a partly visible row: a 310 pixel viewport with 20 pixel rows pages
    // by 15.
    return std::max(1, h > 0 ? Tree->viewport()->height() / h : 1);
}

// Shared body of the two sibling-range selections; Down walks towards the
// last sibling, else towards the first.
void ExtendSiblingSelection(QTreeView *Tree, const QModelIndex &TargetIn, bool Down)
{
    // The focused node is the moving end of the selection and the anchor is the fixed one. If rows
    // from focus to the walk's end are not all selected, the block is extended from the anchor; if
    // they are, it shrinks towards the end. Example going down among rows 0 to 9 without a target:
    // focus 0 with 0 to 4 selected gives 4 to 9, while focus 0 with 0 to 9 selected leaves just
    // row 9.
    const QModelIndex f = Focused(Tree);
    QItemSelectionModel *sel = Tree->selectionModel();
    if (!f.isValid() || !sel)
        return;
    TBatchUpdate batch(Tree);
    const QModelIndex target = Col0(TargetIn);
    const int step = Down ? 1 : -1;
    auto beyond = [&](const QModelIndex &a, const QModelIndex &b) {
        return Down ? Before(b, a) : Before(a, b);
    };

    // The anchor: the far end of the selected nodes beyond F, or the target
    // when that chain reaches it.
    QModelIndex a = f;
    // A selected target ahead of the focus becomes the anchor, so paging back into a block
    // shortens it: focus 0, rows 0 to 9 selected and target 5 leave 5 to 9 selected.
    if (target.isValid() && sel->isSelected(target) && beyond(target, f)) {
        a = target;
    } else {
        const QModelIndex end = SelectedEnd(sel, Down, f);
        if (end.isValid())
            a = end;
    }

    // Where a walk over the siblings of From stops: the target, or the end.
    auto walkEnd = [&](const QModelIndex &from) {
        // A target under another parent, or lying behind the starting row, is ignored, and the
        // walk runs to the last or first sibling.
        if (target.isValid() && target.parent() == from.parent() &&
            (Down ? target.row() >= from.row() : target.row() <= from.row()))
            return target.row();
        return Down ? LastRow(from) : 0;
    };
    // Going up, the walk's end has the smaller row, so both ends are put in ascending order before
    // they are used as a range.
    auto span = [](int x, int y) { return std::pair<int, int>(std::min(x, y), std::max(x, y)); };

    const int fEnd = walkEnd(f);
    const auto [fLo, fHi] = span(f.row(), fEnd);
    // This must be decided before any ApplyRows call below changes the selection.
    const bool extending = !AllRowsSelected(sel, f.parent(), fLo, fHi);

    const QModelIndex start = extending ? a : f;
    const int endRow = walkEnd(start);
    const QModelIndex parent = start.parent();
    // The rows before the end node take the walk's state, the end node is
    // selected: one range when both are selected.
    if (extending) {
        const auto [lo, hi] = span(start.row(), endRow);
        ApplyRows(sel, parent, lo, hi, true);
    } else {
        // Stepping back one row from the end keeps the end node out of the deselected range: going
        // up from row 9 to row 0 clears 1 to 9. When the start already is the end there is nothing
        // to clear.
        if (endRow != start.row()) {
            const auto [lo, hi] = span(start.row(), endRow - step);
            ApplyRows(sel, parent, lo, hi, false);
        }
        ApplyRows(sel, parent, endRow, endRow, true);
    }

    if (extending && a != f) {
        // The part of the old block on the other side of the anchor goes.
        int stop = Down ? LastRow(f) : 0;
        // With the anchor among the same siblings, clearing stops one row short of it, so it stays
        // selected: focus 0 and anchor 4 clear rows 0 to 3. With the anchor under another parent,
        // the focused node's siblings are cleared from the focus to their last or first row.
        if (a.parent() == f.parent())
            stop = a.row() - step;
        const auto [lo, hi] = span(f.row(), stop);
        if (Down ? stop >= f.row() : stop <= f.row())
            ApplyRows(sel, f.parent(), lo, hi, false);
    }

    // The end node lies under the parent of the walk's start, which may differ from the parent of
    // the previously focused node.
    const QModelIndex endNode = Tree->model()->index(endRow, 0, parent);
    FocusNode(Tree, endNode);
    if (IsShown(Tree, endNode))
        Tree->scrollTo(endNode, QAbstractItemView::EnsureVisible);
}

QModelIndex PageSibling(const QTreeView *Tree, const QModelIndex &NodeIn, bool Down)
{
    const QModelIndex node = Col0(NodeIn);
    if (!node.isValid())
        return Focused(Tree);
    const int last = LastRow(node);
    // At the edge the focused node is returned, which need not be NodeIn.
    if (Down ? node.row() >= last : node.row() <= 0)
        return Focused(Tree);
    const int page = PageRows(Tree);
    // A short last page stops at the edge: row 17 of 20 with a page of 15 gives row 19.
    const int row = Down ? std::min(last, node.row() + page) : std::max(0, node.row() - page);
    return node.siblingAtRow(row);
}

// Calls Visit for every node, in tree order; Expanded limits the walk to the
// children of expanded nodes.
void ForEachNode(const QTreeView *Tree, bool Expanded,
                 const std::function<void(const QModelIndex &, int)> &Visit)
{
    const QAbstractItemModel *m = Tree->model();
    if (!m)
        return;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
        // The row count is read once per parent, so Visit must not insert or remove rows. Rows
        // that the model has yet to fetch are not visited, as nothing here asks for them.
        const int rows = m->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex node = m->index(r, 0, parent);
            Visit(node, level);
            if ((!Expanded || Tree->isExpanded(node)) && m->hasChildren(node))
                walk(node, level + 1);
        }
    };
    walk(Tree->rootIndex(), 0);
}

} // namespace

QVariant TreeNodeDataValue(const void *Data)
{
    // The const is cast away so that the variant holds a plain void *, the one type TreeNodeData
    // accepts.
    return QVariant::fromValue(const_cast<void *>(Data));
}

const void *TreeNodeData(const QModelIndex &Node)
{
    const QVariant v = Node.data(TreeNodeDataRole);
    // An invalid node, or a value of another type, reads back as null.
    return v.metaType().id() == QMetaType::VoidStar ? v.value<void *>() : nullptr;
}

void ExpandTreeToDepth(QTreeView *Tree, int MaxDepth)
{
    const QAbstractItemModel *m = Tree->model();
    if (!m)
        return;
    {
        TBatchUpdate batch(Tree);
        std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent,
                                                                 int depth) {
            const int rows = m->rowCount(parent);
            for (int r = 0; r < rows; ++r) {
                const QModelIndex node = m->index(r, 0, parent);
                if (!m->hasChildren(node))
                    continue;
                // Deeper nodes keep their state and nothing is collapsed. With MaxDepth 2,
                // top-level nodes and their children are expanded, so third-level rows appear;
                // with 0 nothing is opened.
                if (depth <= MaxDepth)
                    Tree->expand(node);
                if (Tree->isExpanded(node))
                    walk(node, depth + 1);
            }
        };
        walk(Tree->rootIndex(), 1);
    }
    ScrollCentred(Tree, Focused(Tree));
}

void ExpandParentNodes(QTreeView *Tree, const QModelIndex &Node)
{
    const QModelIndex node = Col0(Node);
    if (!node.isValid())
        return;
    bool expanded = false;
    // The climb ends at the first expanded ancestor even if one above it is collapsed.
    // ScrollCentred then does nothing, because the node is still not shown.
    for (QModelIndex p = node.parent(); p.isValid() && !Tree->isExpanded(p); p = p.parent()) {
        Tree->expand(p);
        expanded = true;
    }
    if (expanded)
        ScrollCentred(Tree, node);
}

void CollapseTreeToFocused(QTreeView *Tree)
{
    {
        TBatchUpdate batch(Tree);
        Tree->collapseAll();
    }
    QModelIndex top = Focused(Tree);
    if (!top.isValid())
        return;
    // After the collapse only top-level rows are visible, so focus and selection move up to one
    // that can be seen.
    while (top.parent().isValid())
        top = top.parent();
    SelectTreeNode(Tree, top, true);
    ScrollCentred(Tree, top);
}

void SelectTreeNode(QTreeView *Tree, const QModelIndex &NodeIn, bool ExpandParents)
{
    QItemSelectionModel *sel = Tree->selectionModel();
    if (!sel)
        return;
    // Clearing comes before the validity check, so an invalid node empties the selection and
    // leaves the focus where it was.
    sel->clearSelection();
    const QModelIndex node = Col0(NodeIn);
    if (!node.isValid())
        return;
    sel->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Every ancestor is checked here, unlike in ExpandParentNodes. This has to precede the
    // scrolling, which skips nodes under a collapsed ancestor.
    if (ExpandParents)
        for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
            if (!Tree->isExpanded(p))
                Tree->expand(p);
    FocusNode(Tree, node);
    ScrollCentred(Tree, node);
    // Centring may also move the view sideways; with several columns it is brought back to the
    // left edge.
    if (Tree->model()->columnCount(node.parent()) > 1)
        Tree->horizontalScrollBar()->setValue(Tree->horizontalScrollBar()->minimum());
}

void SelectTreeNodeByData(QTreeView *Tree, const void *Data, bool ExpandParents)
{
    const QAbstractItemModel *m = Tree->model();
    if (!m)
        return;
    const int rows = m->rowCount(Tree->rootIndex());
    for (int r = 0; r < rows; ++r) {
        const QModelIndex node = m->index(r, 0, Tree->rootIndex());
        // Nodes below the top level are not searched, and without a match the selection stays as
        // it is. A null Data matches the first top-level node that yields no pointer.
        if (TreeNodeData(node) == Data) {
            SelectTreeNode(Tree, node, ExpandParents);
            return;
        }
    }
}

void SelectNextFolderSibling(QTreeView *Tree)
{
    const QModelIndex f = Focused(Tree);
    if (!f.isValid() || f.model()->hasChildren(f))
        return;
    const int last = LastRow(f);
    // The search does not wrap round to the siblings above, and finding none changes nothing.
    for (int r = f.row() + 1; r <= last; ++r) {
        const QModelIndex s = f.siblingAtRow(r);
        if (s.model()->hasChildren(s)) {
            SelectTreeNode(Tree, s, true);
            return;
        }
    }
}

void SelectAllSiblings(QTreeView *Tree)
{
    QItemSelectionModel *sel = Tree->selectionModel();
    if (!sel || !sel->hasSelection())
        return;
    const QModelIndex first = SelectedEnd(sel, false);
    if (!first.isValid())
        return;
    TBatchUpdate batch(Tree);
    // Rows are added to the selection, so nodes selected under other parents stay selected, and
    // the focus does not move.
    ApplyRows(sel, first.parent(), 0, LastRow(first), true);
}

QModelIndex GetLastSelectedNode(const QTreeView *Tree)
{
    const QItemSelectionModel *sel = Tree->selectionModel();
    const QModelIndex last = sel ? SelectedEnd(sel, true) : QModelIndex();
    return last.isValid() ? last : Focused(Tree);
}

QModelIndex GetFirstUnselectedTopNode(const QTreeView *Tree)
{
    const QAbstractItemModel *m = Tree->model();
    const QItemSelectionModel *sel = Tree->selectionModel();
    if (!m)
        return QModelIndex();
    const int rows = m->rowCount(Tree->rootIndex());
    for (int r = 0; r < rows; ++r) {
        const QModelIndex node = m->index(r, 0, Tree->rootIndex());
        // Without a selection model nothing can be selected, so the first row is the answer.
        if (!sel || !sel->isSelected(node))
            return node;
    }
    return QModelIndex();
}

void ExtendSiblingSelectionDown(QTreeView *Tree, const QModelIndex &Target)
{
    ExtendSiblingSelection(Tree, Target, true);
}

void ExtendSiblingSelectionUp(QTreeView *Tree, const QModelIndex &Target)
{
    ExtendSiblingSelection(Tree, Target, false);
}

QModelIndex GetPageDownSibling(const QTreeView *Tree, const QModelIndex &Node)
{
    return PageSibling(Tree, Node, true);
}

QModelIndex GetPageUpSibling(const QTreeView *Tree, const QModelIndex &Node)
{
    return PageSibling(Tree, Node, false);
}

int GetTreeMaxColumnWidth(const QTreeView *Tree, int Column, bool Smart)
{
    // The view's own measure covers the rows on screen.
    const int onScreen = static_cast<const QAbstractItemView *>(Tree)->sizeHintForColumn(Column);
    if (Smart)
        return onScreen;
    const QAbstractItemModel *m = Tree->model();
    // The view reports -1 when it has no rows laid out, so the full measure starts from 0 at
    // least. The Smart result is passed on unchanged.
    int widest = std::max(0, onScreen);
    QStyleOptionViewItem opt;
    opt.initFrom(Tree);
    opt.font = Tree->font();
    opt.decorationSize = Tree->iconSize().isValid() ? Tree->iconSize() : QSize(16, 16);
    opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    const int indent = Tree->indentation();
    ForEachNode(Tree, true, [&](const QModelIndex &node, int level) {
        const QModelIndex cell = m->index(node.row(), Column, node.parent());
        int w = Tree->itemDelegateForIndex(cell)->sizeHint(opt, cell).width();
        // Only column 0 carries the tree's indentation. With an indent of 20, a level 2 node in a
        // tree with root decoration gets 3 * 20 = 60 added.
        if (Column == 0)
            w += indent * (level + (Tree->rootIsDecorated() ? 1 : 0));
        widest = std::max(widest, w);
    });
    return widest;
}

int AutoFitTreeColumns(QTreeView *Tree, bool Smart, bool Apply)
{
    QHeaderView *header = Tree->header();
    const QAbstractItemModel *m = Tree->model();
    if (!m)
        return 0;
    int sum = 0;
    const int columns = m->columnCount(Tree->rootIndex());
    for (int c = 0; c < columns; ++c) {
        if (Tree->isColumnHidden(c))
            continue;
        // The upper bound is raised to the minimum if the maximum is smaller, because std::clamp
        // requires ordered limits. Hidden columns are skipped above and do not enter the sum.
        const int w =
            std::clamp(GetTreeMaxColumnWidth(Tree, c, Smart), header->minimumSectionSize(),
                       std::max(header->minimumSectionSize(), header->maximumSectionSize()));
        if (Apply)
            header->resizeSection(c, w);
        sum += w;
    }
    return sum;
}

int GetTreeContentWidth(const QTreeView *Tree)
{
    const QFontMetrics fm(Tree->font());
    const int indent = Tree->indentation();
    const int iconWidth = Tree->iconSize().isValid() ? Tree->iconSize().width() : 16;
    int widest = 0;
    ForEachNode(Tree, false, [&](const QModelIndex &node, int level) {
        const QVariant deco = node.data(Qt::DecorationRole);
        const int image = deco.isValid() && !deco.isNull() ? iconWidth : 0;
        const int w =
            image + fm.horizontalAdvance(node.data(Qt::DisplayRole).toString()) + level * indent;
        widest = std::max(widest, w);
    });
    // The extra indent gives top-level nodes one step too. With an indent of 20, a 16 pixel icon
    // and 100 pixels of text at level 2 make 156, then 176 before the scaled margin. An empty tree
    // still gets the indent and margin.
    return widest + indent + ScaleFor96(8, Tree);
}

int PasteTargetFrameHeight(const QWidget *Frame, int Margin)
{
    // isHidden is used rather than visibility, so a child frame that was not hidden itself counts
    // even while its window is not on screen.
    return Frame && !Frame->isHidden() ? Frame->height() + Margin : 0;
}

void ScrollByWheelLines(QAbstractScrollArea *View, const QWheelEvent *Wheel)
{
    if (!View || !Wheel)
        return;
    const QPoint angle = Wheel->angleDelta();
    // The horizontal angle is taken when there is no vertical one, so a turn delivered sideways
    // still scrolls.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // What is left of partial turns stays with the view until a notch is full.
    static const char *const kRest = "bvxWheelRest";
    const int sum = View->property(kRest).toInt() + delta;
    // Qt reports 120 units per wheel notch. Division truncates towards zero, so the remainder
    // keeps its sign: -150 gives one notch down and leaves -30, while three turns of 50 give one
    // notch up and leave 30.
    const int notches = sum / 120;
    // The remainder is stored before the early return; otherwise small turns would never add up to
    // a notch.
    View->setProperty(kRest, sum - notches * 120);
    if (notches == 0)
        return;
    QScrollBar *bar = (Wheel->modifiers() & Qt::ShiftModifier) ? View->horizontalScrollBar()
                                                               : View->verticalScrollBar();
    const int lines = std::abs(notches) * QApplication::wheelScrollLines();
    const auto action = notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    // The bar steps by its own single step and stops at its limits. Two notches at three lines
    // each make six steps.
    for (int i = 0; i < lines; ++i)
        bar->triggerAction(action);
}

} // namespace bvx
