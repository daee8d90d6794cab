#include "ui/tree_routines.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include <climits>

using namespace bvx;

namespace
{

// Top level: "Folder A" (a0..a9), "Leaf 1", "Leaf 2", "Folder B" (b0, b1
// holding b1x), "Leaf 3". The objects under TreeNodeDataRole are the items.
struct TreeFixture {
    QStandardItemModel model;
    QTreeView tree;

    TreeFixture()
    {
        auto add = [](QStandardItem *parent, const QString &text) {
            auto *item = new QStandardItem(text);
            item->setData(TreeNodeDataValue(item), TreeNodeDataRole);
            parent->appendRow(item);
            return item;
        };
        QStandardItem *root = model.invisibleRootItem();
        QStandardItem *a = add(root, QStringLiteral("Folder A"));
        for (int i = 0; i < 10; ++i)
            add(a, QStringLiteral("a%1").arg(i));
        add(root, QStringLiteral("Leaf 1"));
        add(root, QStringLiteral("Leaf 2"));
        QStandardItem *b = add(root, QStringLiteral("Folder B"));
        add(b, QStringLiteral("b0"));
        add(add(b, QStringLiteral("b1")), QStringLiteral("b1x"));
        add(root, QStringLiteral("Leaf 3"));
        tree.setModel(&model);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree.resize(300, 200);
        tree.show();
    }

    QModelIndex Top(int row) const { return model.index(row, 0); }
    QModelIndex A(int row) const { return model.index(row, 0, Top(0)); }
    QItemSelectionModel *Sel() const { return tree.selectionModel(); }

    void Select(std::initializer_list<QModelIndex> nodes, const QModelIndex &focus)
    {
        Sel()->clearSelection();
        for (const QModelIndex &n : nodes)
            Sel()->select(n, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Sel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    }

    // Selected rows among Folder A's children as a string like "..XXX.....".
    QString AMarks() const
    {
        QString s;
        for (int i = 0; i < 10; ++i)
            s += Sel()->isSelected(A(i)) ? QLatin1Char('X') : QLatin1Char('.');
        return s;
    }
};

} // namespace

TEST(TreeRoutines, NodeDataRoundTripsThroughTheRole)
{
    TreeFixture f;
    EXPECT_EQ(TreeNodeData(f.Top(3)), f.model.itemFromIndex(f.Top(3)));
    EXPECT_EQ(TreeNodeData(QModelIndex()), nullptr);
    // A role holding something else is no node data.
    f.model.setData(f.Top(4), 42, TreeNodeDataRole);
    EXPECT_EQ(TreeNodeData(f.Top(4)), nullptr);
}

TEST(TreeRoutines, ExpandingAndCollapsing)
{
    TreeFixture f;
    const QModelIndex b = f.Top(3);
    const QModelIndex b1 = f.model.index(1, 0, b);

    ExpandTreeToDepth(&f.tree, 0);
    EXPECT_FALSE(f.tree.isExpanded(f.Top(0)));
    EXPECT_FALSE(f.tree.isExpanded(b));

    ExpandTreeToDepth(&f.tree, 1);
    EXPECT_TRUE(f.tree.isExpanded(f.Top(0)));
    EXPECT_TRUE(f.tree.isExpanded(b));
    EXPECT_FALSE(f.tree.isExpanded(b1));
    EXPECT_TRUE(f.tree.updatesEnabled());

    ExpandTreeToDepth(&f.tree, INT_MAX);
    EXPECT_TRUE(f.tree.isExpanded(b1));

    // Collapsing keeps the focused node's top-level ancestor, selected alone.
    f.Select({f.A(2)}, f.model.index(0, 0, b1));
    CollapseTreeToFocused(&f.tree);
    EXPECT_FALSE(f.tree.isExpanded(f.Top(0)));
    EXPECT_FALSE(f.tree.isExpanded(b));
    EXPECT_FALSE(f.tree.isExpanded(b1));
    EXPECT_EQ(f.tree.currentIndex(), b);
    EXPECT_EQ(f.Sel()->selectedRows(), QModelIndexList{b});

    // Parents open from the node upward.
    ExpandParentNodes(&f.tree, f.model.index(0, 0, b1));
    EXPECT_TRUE(f.tree.isExpanded(b1));
    EXPECT_TRUE(f.tree.isExpanded(b));
    ExpandParentNodes(&f.tree, QModelIndex());
}

TEST(TreeRoutines, ExpandToDepthZeroStillScrollsToTheFocusedNode)
{
    TreeFixture f;
    f.tree.resize(300, 60);
    ExpandTreeToDepth(&f.tree, 1);
    const QModelIndex last = f.Top(4);
    f.Sel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
    f.tree.scrollToTop();
    ASSERT_FALSE(f.tree.viewport()->rect().intersects(f.tree.visualRect(last)));
    ExpandTreeToDepth(&f.tree, 0);
    EXPECT_TRUE(f.tree.viewport()->rect().intersects(f.tree.visualRect(last)));
}

TEST(TreeRoutines, SelectingSingleNodes)
{
    TreeFixture f;
    const QModelIndex b1x = f.model.index(0, 0, f.model.index(1, 0, f.Top(3)));

    f.Select({f.A(1), f.A(2)}, f.A(2));
    SelectTreeNode(&f.tree, QModelIndex(), true);
    EXPECT_FALSE(f.Sel()->hasSelection());
    EXPECT_EQ(f.tree.currentIndex(), f.A(2)) << "the root only clears the selection";

    SelectTreeNode(&f.tree, b1x, false);
    EXPECT_EQ(f.Sel()->selectedRows(), QModelIndexList{b1x});
    EXPECT_EQ(f.tree.currentIndex(), b1x);
    EXPECT_FALSE(f.tree.isExpanded(f.Top(3)));
    SelectTreeNode(&f.tree, b1x, true);
    EXPECT_TRUE(f.tree.isExpanded(f.Top(3)));
    EXPECT_TRUE(f.tree.isExpanded(b1x.parent()));

    // By data: only top-level nodes are searched.
    SelectTreeNodeByData(&f.tree, f.model.itemFromIndex(f.Top(2)), false);
    EXPECT_EQ(f.Sel()->selectedRows(), QModelIndexList{f.Top(2)});
    SelectTreeNodeByData(&f.tree, f.model.itemFromIndex(f.A(3)), false);
    EXPECT_EQ(f.Sel()->selectedRows(), QModelIndexList{f.Top(2)});

    // Right on a leaf: the next sibling with children; nothing from a folder.
    f.Select({}, f.Top(1));
    SelectNextFolderSibling(&f.tree);
    EXPECT_EQ(f.tree.currentIndex(), f.Top(3));
    SelectNextFolderSibling(&f.tree);
    EXPECT_EQ(f.tree.currentIndex(), f.Top(3));
    f.Select({}, f.Top(4));
    SelectNextFolderSibling(&f.tree);
    EXPECT_EQ(f.tree.currentIndex(), f.Top(4));
    EXPECT_FALSE(f.Sel()->hasSelection());
}

TEST(TreeRoutines, SelectionQueries)
{
    TreeFixture f;
    f.tree.setCurrentIndex(QModelIndex());
    f.Sel()->clearSelection();
    EXPECT_FALSE(GetLastSelectedNode(&f.tree).isValid());
    f.Select({}, f.Top(2));
    EXPECT_EQ(GetLastSelectedNode(&f.tree), f.Top(2));
    // Tree order, not the order of selecting: a child of Folder A comes
    // before Leaf 1.
    f.Select({f.Top(1), f.A(5), f.A(3)}, f.Top(0));
    EXPECT_EQ(GetLastSelectedNode(&f.tree), f.Top(1));
    f.Select({f.A(5), f.A(3)}, f.Top(0));
    EXPECT_EQ(GetLastSelectedNode(&f.tree), f.A(5));

    f.Select({f.Top(0), f.Top(1)}, f.Top(0));
    EXPECT_EQ(GetFirstUnselectedTopNode(&f.tree), f.Top(2));
    f.Select({f.Top(0), f.Top(1), f.Top(2), f.Top(3), f.Top(4)}, f.Top(0));
    EXPECT_FALSE(GetFirstUnselectedTopNode(&f.tree).isValid());

    // Select all: the siblings of the first selected node, added.
    f.Select({f.A(4), f.Top(2)}, f.A(4));
    SelectAllSiblings(&f.tree);
    EXPECT_EQ(f.AMarks(), QStringLiteral("XXXXXXXXXX"));
    EXPECT_TRUE(f.Sel()->isSelected(f.Top(2)));
    EXPECT_FALSE(f.Sel()->isSelected(f.Top(0)));
}

TEST(TreeRoutines, SiblingRangeSelection)
{
    struct Case {
        const char *name;
        std::vector<int> selected;
        int focus;
        int target; // -1: none
        bool down;
        const char *marks;
        int newFocus;
    };
    const Case cases[] = {
        {"Shift+End from a single node", {3}, 3, -1, true, "...XXXXXXX", 9},
        {"Shift+End on the last sibling", {9}, 9, -1, true, ".........X", 9},
        {"block whose far end is A: A .. last, before A dropped",
         {2, 3, 4, 5},
         2,
         -1,
         true,
         ".....XXXXX",
         9},
        {"all up to the target selected: shrinks from F to it",
         {2, 3, 4, 5, 6, 7},
         2,
         5,
         true,
         ".....XXX..",
         5},
        {"page target below an unselected run", {2}, 2, 6, true, "..XXXXX...", 6},
        {"Shift+Home from a single node", {6}, 6, -1, false, "XXXXXXX...", 0},
        {"Shift+Home on the first sibling", {0}, 0, -1, false, "X.........", 0},
        {"up from a block whose far end is A", {7, 6, 5}, 7, -1, false, "XXXXXX....", 0},
        {"up, all selected to the target: shrinks", {3, 4, 5, 6, 7}, 7, 4, false, "...XX.....", 4},
    };
    for (const Case &c : cases) {
        TreeFixture f;
        f.tree.expand(f.Top(0));
        f.Sel()->clearSelection();
        for (int r : c.selected)
            f.Sel()->select(f.A(r), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.Sel()->setCurrentIndex(f.A(c.focus), QItemSelectionModel::NoUpdate);
        const QModelIndex target = c.target >= 0 ? f.A(c.target) : QModelIndex();
        if (c.down)
            ExtendSiblingSelectionDown(&f.tree, target);
        else
            ExtendSiblingSelectionUp(&f.tree, target);
        EXPECT_EQ(f.AMarks(), QString::fromLatin1(c.marks)) << c.name;
        EXPECT_EQ(f.tree.currentIndex(), f.A(c.newFocus)) << c.name;
        EXPECT_TRUE(f.tree.updatesEnabled()) << c.name;
    }

    // Nothing without a focused node.
    TreeFixture f;
    f.tree.setCurrentIndex(QModelIndex());
    f.Sel()->clearSelection();
    ExtendSiblingSelectionDown(&f.tree, QModelIndex());
    EXPECT_FALSE(f.Sel()->hasSelection());
}

TEST(TreeRoutines, PageSiblings)
{
    TreeFixture f;
    f.tree.expand(f.Top(0));
    const int rowHeight = f.tree.visualRect(f.Top(0)).height();
    ASSERT_GT(rowHeight, 0);
    f.tree.resize(300, 0);
    f.tree.viewport()->setFixedHeight(rowHeight * 3);
    f.Sel()->setCurrentIndex(f.Top(2), QItemSelectionModel::NoUpdate);

    EXPECT_EQ(GetPageDownSibling(&f.tree, f.A(2)), f.A(5));
    EXPECT_EQ(GetPageDownSibling(&f.tree, f.A(8)), f.A(9));
    EXPECT_EQ(GetPageUpSibling(&f.tree, f.A(7)), f.A(4));
    EXPECT_EQ(GetPageUpSibling(&f.tree, f.A(1)), f.A(0));
    // No sibling beyond, or no node: the focused node.
    EXPECT_EQ(GetPageDownSibling(&f.tree, f.A(9)), f.Top(2));
    EXPECT_EQ(GetPageUpSibling(&f.tree, f.A(0)), f.Top(2));
    EXPECT_EQ(GetPageDownSibling(&f.tree, QModelIndex()), f.Top(2));

    // A view with no height still moves one sibling.
    f.tree.viewport()->setFixedHeight(0);
    EXPECT_EQ(GetPageDownSibling(&f.tree, f.A(2)), f.A(3));
}

TEST(TreeRoutines, ColumnWidths)
{
    QStandardItemModel model(3, 3);
    for (int r = 0; r < 3; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("x")));
        model.setItem(r, 1, new QStandardItem(QString(r + 1, QLatin1Char('W')).repeated(20)));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("hidden column text")));
    }
    QTreeView tree;
    tree.setModel(&model);
    tree.resize(400, 200);
    tree.show();
    tree.header()->setMinimumSectionSize(80);
    tree.setColumnHidden(2, true);

    const int wide = GetTreeMaxColumnWidth(&tree, 1, false);
    EXPECT_GT(wide, tree.fontMetrics().horizontalAdvance(QString(40, QLatin1Char('W'))));
    EXPECT_LT(GetTreeMaxColumnWidth(&tree, 0, true), 80);

    // Column 0 is narrower than the minimum and counts with it; the hidden
    // column does not count at all.
    const int sum = AutoFitTreeColumns(&tree, false, false);
    EXPECT_EQ(sum, 80 + wide);
    EXPECT_NE(tree.header()->sectionSize(1), wide);
    EXPECT_EQ(AutoFitTreeColumns(&tree, false, true), sum);
    EXPECT_EQ(tree.header()->sectionSize(0), 80);
    EXPECT_EQ(tree.header()->sectionSize(1), wide);

    tree.header()->setMaximumSectionSize(100);
    EXPECT_EQ(AutoFitTreeColumns(&tree, false, true), 180);
}

TEST(TreeRoutines, ContentWidthCountsCollapsedLevels)
{
    TreeFixture f;
    const int indent = f.tree.indentation();
    const QFontMetrics fm(f.tree.font());
    // b1x is two levels down and collapsed; its width counts.
    f.model.itemFromIndex(f.model.index(0, 0, f.model.index(1, 0, f.Top(3))))
        ->setText(QString(30, QLatin1Char('M')));
    const int expected = fm.horizontalAdvance(QString(30, QLatin1Char('M'))) + 2 * indent;
    EXPECT_EQ(GetTreeContentWidth(&f.tree), expected + indent + 8);
}

TEST(TreeRoutines, PasteTargetFrameHeightFollowsVisibility)
{
    QWidget host;
    QWidget frame(&host);
    frame.resize(100, 30);
    EXPECT_EQ(PasteTargetFrameHeight(&frame, 4), 34);
    frame.hide();
    EXPECT_EQ(PasteTargetFrameHeight(&frame, 4), 0);
    EXPECT_EQ(PasteTargetFrameHeight(nullptr, 4), 0);
}
