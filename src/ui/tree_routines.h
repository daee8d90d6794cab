#pragma once
// Keyboard, selection and layout routines shared by the program's trees.
// They keep no state: every change goes through the view's own operations
// (selection model, expansion, current index, scrolling). A node is a
// column-0 index of the view's model; "the root" is the invalid index.

#include <QModelIndex>
#include <QVariant>

class QAbstractScrollArea;
class QTreeView;
class QWheelEvent;
class QWidget;

namespace bvx
{

// Role under which a tree model returns the node's data object (the phrase
// data behind the row) as a plain pointer; see TreeNodeDataValue.
inline constexpr int TreeNodeDataRole = Qt::UserRole + 0x100;

// The value a model returns for TreeNodeDataRole, and its reading back.
QVariant TreeNodeDataValue(const void *Data);
const void *TreeNodeData(const QModelIndex &Node);

// Expands every node whose depth (top level = 1) is at most MaxDepth, then
// centres the focused node.
void ExpandTreeToDepth(QTreeView *Tree, int MaxDepth);
// Expands the node's collapsed ancestors up to the first expanded one.
void ExpandParentNodes(QTreeView *Tree, const QModelIndex &Node);
// Collapses everything and selects the focused node's top-level ancestor.
void CollapseTreeToFocused(QTreeView *Tree);
// Makes Node the only selected node and the focused one, centred.
void SelectTreeNode(QTreeView *Tree, const QModelIndex &Node, bool ExpandParents);
// SelectTreeNode on the first top-level node whose TreeNodeDataRole holds Data.
void SelectTreeNodeByData(QTreeView *Tree, const void *Data, bool ExpandParents);
// From a focused node without children to the next sibling that has some.
void SelectNextFolderSibling(QTreeView *Tree);
// Selects every sibling of the first selected node.
void SelectAllSiblings(QTreeView *Tree);
// Last selected node in tree order, else the focused node.
QModelIndex GetLastSelectedNode(const QTreeView *Tree);
// First top-level node that is not selected, else the root.
QModelIndex GetFirstUnselectedTopNode(const QTreeView *Tree);
// Shift+End / Shift+Home and the page variants: range selection among
// siblings towards Target (the last or first sibling when Target is none).
void ExtendSiblingSelectionDown(QTreeView *Tree, const QModelIndex &Target);
void ExtendSiblingSelectionUp(QTreeView *Tree, const QModelIndex &Target);
// The sibling one page after (before) Node, or the focused node when Node is
// none or has no next (previous) sibling.
QModelIndex GetPageDownSibling(const QTreeView *Tree, const QModelIndex &Node);
QModelIndex GetPageUpSibling(const QTreeView *Tree, const QModelIndex &Node);
// Width of the widest content of a column; Smart measures only the rows on
// screen, otherwise every row reachable through expanded nodes.
int GetTreeMaxColumnWidth(const QTreeView *Tree, int Column, bool Smart);
// Content width of every visible column, kept between the header's minimum
// and maximum section size; Apply resizes the columns. Returns the sum.
int AutoFitTreeColumns(QTreeView *Tree, bool Smart, bool Apply);
// Width that shows every node's icon and text at its level, collapsed or not.
int GetTreeContentWidth(const QTreeView *Tree);
// Height of the output-target frame plus Margin, 0 when the frame is hidden.
int PasteTargetFrameHeight(const QWidget *Frame, int Margin);
// The wheel over a list or tree scrolls it by lines whatever the modifiers:
// the system's wheel line count per notch, up for a turn away from the user,
// horizontally with Shift. Partial turns (touch pads) add up to whole notches.
void ScrollByWheelLines(QAbstractScrollArea *View, const QWheelEvent *Wheel);

} // namespace bvx
