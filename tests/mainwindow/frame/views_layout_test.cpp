// How far the splitters of the main window may move the panels: the tree
// panel, the folder tree and the comments panel, with and without locks.
#include "mainwindow/frame/window_layout.h"

#include <gtest/gtest.h>

using namespace bvx;

// Checks the pure size calculations behind the splitters: each test takes the limits for a screen
// density, fills an input with widths and locks, and compares the size granted with the size asked
// for. Locks win over the requested size, and otherwise the result is held between a panel's
// minimum and the room its neighbours need.
TEST(SplitterLimits, TheTreePanelKeepsItsMinimumsLocksAndTheEditorRoom)
{
    const TPanelLimits l = PanelLimitsFor(96);
    struct Case {
        const char *name;
        bool twoTrees;
        int lock1, lock2, lock3;
        int newSize, expected;
    };
    // A 1000 px area, splitters of 8 px, the folder tree 200 px wide.
    const Case cases[] = {
        {"two trees, free", true, 0, 0, 0, 520, 520},
        {"two trees, below the phrase list's minimum", true, 0, 0, 0, 400, 200 + 8 + 260},
        {"two trees, into the editor", true, 0, 0, 0, 800, 1000 - 8 - 316},
        {"two trees, both locked: the splitter does nothing", true, 0, 150, 300, 700, 150 + 300 + 8},
        {"two trees, both locked beyond the editor room", true, 0, 400, 500, 520, 400 + 500 + 8},
        {"two trees, one lock only", true, 0, 150, 0, 900, 1000 - 8 - 316},
        {"one tree, stops at 180", false, 0, 0, 0, 100, 180},
        {"one tree, no editor check", false, 0, 0, 0, 900, 900},
        {"one tree, locked", false, 250, 0, 0, 600, 250},
    };
    // With two free trees the range is 468 to 676: asking for 400 gives 468, asking for 800 gives
    // 676. Two locks give their sum plus the splitter, even 908, which is past that upper end; a
    // single lock leaves the range in force.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSplitterInput in;
        in.TwoTrees = c.twoTrees;
        in.Lock1 = c.lock1;
        in.Lock2 = c.lock2;
        in.Lock3 = c.lock3;
        in.ClientWidth = 1000;
        in.FolderTreeWidth = 200;
        EXPECT_EQ(TreePanelSize(in, l, c.newSize), c.expected);
        // -hidden leaves every size as asked.
        in.Hidden = true;
        // This also bypasses locks: the last case now gets 600 instead of 250.
        EXPECT_EQ(TreePanelSize(in, l, c.newSize), c.newSize);
    }
}

TEST(SplitterLimits, TheFolderTreeLeavesThePhraseListItsRoom)
{
    const TPanelLimits l = PanelLimitsFor(96);
    struct Case {
        const char *name;
        int lock2, lock3;
        int newSize, expected;
    };
    // The tree panel is 600 px wide.
    const Case cases[] = {
        {"free", 0, 0, 250, 250},
        {"below its minimum", 0, 0, 100, 180},
        {"into the phrase list", 0, 0, 400, 600 - 260 - 8},
        {"locked", 220, 0, 400, 220},
        {"phrase list locked", 0, 350, 300, 600 - 350 - 8},
        {"phrase list locked, room left", 0, 350, 200, 200},
    };
    // The phrase list's width, 260 or its lock, and the splitter come off 600. That caps the
    // folder tree at 332, or at 242 with a lock of 350, so 300 shrinks while 200 stays.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSplitterInput in;
        in.Lock2 = c.lock2;
        in.Lock3 = c.lock3;
        in.TreePanelWidth = 600;
        EXPECT_EQ(FolderTreeSize(in, l, c.newSize), c.expected);
    }
}

TEST(SplitterLimits, TheCommentsPanelAndHigherDensityScreens)
{
    const TPanelLimits l = PanelLimitsFor(96);
    TSplitterInput in;
    in.WindowWidth = 1200;
    in.TreePanelWidth = 500;
    EXPECT_EQ(CommentsPanelSize(in, l, 200), 200);
    // The tree panel, the editor minimum and two splitters take 832 of 1200, leaving 368.
    EXPECT_EQ(CommentsPanelSize(in, l, 500), 1200 - (500 + 316 + 8 + 8));
    const TPanelLimits big = PanelLimitsFor(192);
    // Limits grow with density: 192 is twice 96, so 316 becomes 632.
    EXPECT_EQ(big.MinEditor, 632);
    EXPECT_EQ(big.MinOneTree, 360);
    EXPECT_EQ(big.MinPhraseList, 520);
}
