// Where the tray icon is found on the screens, and the hint window placed
// beside it: opening away from the panel, clamped into the work area, its
// "do not show again" label ticking the box.
#include "mainwindow/tray/tray_hint_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// 1280 x 1024 screens; the work area leaves a panel of Depth pixels at Edge.
TScreenAreas Screen(int Left, int Edge = -1, int Depth = 0)
{
    // Builds the screens for the placement tests, which feed plain rectangles to the code and so
    // do not depend on the real desktop. The icon test turns an icon and a list of screens into a
    // rectangle and an edge; the dialog tests pass such a pair to PlaceNear and then check where
    // the window stands, how it slides and whom it tells.
    const QRect b(Left, 0, 1280, 1024);
    QRect a = b;
    switch (Edge) {
    case teLeft: a.setLeft(b.left() + Depth); break;
    // The screens differ in their left side only and start at row 0, so Depth alone is the new
    // top.
    case teTop: a.setTop(Depth); break;
    case teRight: a.setRight(b.right() - Depth); break;
    // QRect's bottom is the last row inside it: 1023 - 32 = 991, so a panel of 32 covers the rows
    // 992 to 1023.
    case teBottom: a.setBottom(b.bottom() - Depth); break;
    // Without an edge the work area equals the screen, which stands for a screen without a panel.
    default: break;
    }
    return {b, a};
}

} // namespace

// A null icon rectangle means that the icon's place is unknown, and a corner of the panel is
// expected in its stead. An icon that is known keeps its place but is cut to the screen: at 1270,
// 1010 with 22 x 22 pixels only 10 columns and 14 rows are left.
TEST(TrayIconRect, TheIconOrThePanelsCornerAndTheEdgeItStandsOn)
{
    struct Case {
        const char *name;
        QRect icon;
        QList<TScreenAreas> screens;
        // Index into the list of screens. It decides the case without icon and panel, where the
        // second screen's corner at 2559, 1023 is expected.
        int primary;
        QRect rect;
        int edge;
    };
    // The last case is an exact tie: the icon covers the rows 502 to 521, which leaves 502 rows
    // above and 502 below, while both sides are 630 columns away. Moved by one row it would no
    // longer test the order of the edges.
    const std::vector<Case> cases{
        {"icon on a bottom panel", QRect(1200, 1000, 22, 22), {Screen(0, teBottom, 32)}, 0, QRect(1200, 1000, 22, 22),
         teBottom},
        {"icon partly off the screen is clipped", QRect(1270, 1010, 22, 22), {Screen(0, teBottom, 32)}, 0,
         QRect(1270, 1010, 10, 14), teBottom},
        {"icon on a top bar", QRect(1100, 2, 20, 20), {Screen(0, teTop, 28)}, 0, QRect(1100, 2, 20, 20), teTop},
        {"no icon, bottom panel: its last column at the right", {}, {Screen(0, teBottom, 32)}, 0,
         QRect(1279, 992, 1, 32), teBottom},
        {"no icon, left dock: its last row at the bottom", {}, {Screen(0, teLeft, 64)}, 0, QRect(0, 1023, 64, 1),
         teLeft},
        {"the deepest strip is the panel", {}, {Screen(0, teTop, 24), Screen(1280, teRight, 48)}, 0,
         QRect(1280 + 1280 - 48, 1023, 48, 1), teRight},
        {"no panel: the corner of the primary work area", {}, {Screen(0), Screen(1280)}, 1,
         QRect(2559, 1023, 1, 1), teBottom},
        {"an icon on a screen without the panel: the nearest edge", QRect(1290, 500, 20, 20),
         {Screen(0, teBottom, 32), Screen(1280)}, 0, QRect(1290, 500, 20, 20), teLeft},
        {"equally near: bottom before top", QRect(1910, 502, 20, 20), {Screen(1280)}, 0, QRect(1910, 502, 20, 20),
         teBottom},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at the value that stands for no edge, so an edge that is never set shows up as a
        // difference.
        int edge = -1;
        QRect rect;
        TrayIconRectFor(c.icon, c.screens, c.primary, edge, rect);
        EXPECT_EQ(rect, c.rect);
        EXPECT_EQ(edge, c.edge);
    }
}

TEST(TrayHintDialog, OpensAwayFromThePanelAndStaysInTheWorkArea)
{
    struct Case {
        const char *name;
        QRect icon;
        int edge;
        // The result is the direction in which the window opens, HideEffect the opposite one for
        // going back: 1 pairs with 2 and 4 with 8.
        int result, hideEffect;
    };
    // The work area starts at column 64, while the icon on the left dock ends at column 49. Right
    // of the icon would be column 50, still on the dock, so the window is moved to 64.
    const QRect work(64, 0, 1216, 1024);
    const Case cases[] = {
        {"left dock: right of the icon", QRect(10, 500, 40, 40), teLeft, 1, 2},
        {"top bar: below the icon", QRect(600, 2, 20, 20), teTop, 4, 8},
        {"right dock: left of the icon", QRect(1240, 500, 30, 30), teRight, 2, 1},
        {"bottom panel: above the icon", QRect(1250, 1000, 20, 20), teBottom, 8, 4},
    };
    // One dialog serves all cases, so each placement must also replace what the one before has
    // set.
    TTrayHintDlg dlg;
    dlg.MsgLbl->setText(QStringLiteral("Your phrases are here: click the icon to open them, or type an "
                                       "abbreviation anywhere."));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dlg.PlaceNear(c.icon, c.edge, work), c.result);
        EXPECT_EQ(dlg.HideEffect, c.hideEffect);
        const QRect g = dlg.frameGeometry();
        // Covers the other axis too: above the icon at column 1250 a window 394 wide would pass
        // the right side at 1279 unless it is moved left.
        EXPECT_TRUE(work.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        switch (c.edge) {
        case teLeft: EXPECT_EQ(g.left(), work.left()) << "clamped against the dock's work area"; break;
        // QRect's bottom and right lie inside the rectangle, hence the one pixel: an icon over the
        // rows 2 to 21 puts the window's top at 22.
        case teTop: EXPECT_EQ(g.top(), c.icon.bottom() + 1); break;
        case teRight: EXPECT_EQ(g.right(), c.icon.left() - 1); break;
        default: EXPECT_EQ(g.bottom(), c.icon.top() - 1); break;
        }
        EXPECT_EQ(g.width(), 394) << "591 pixels at 144 dots per inch";
        EXPECT_TRUE(dlg.MsgLbl->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.ScrollText);
        EXPECT_GT(dlg.NotAgainCheck->y(), dlg.MsgLbl->geometry().bottom());
    }
    // Right of an icon on a left dock whose work area starts at the icon.
    EXPECT_EQ(dlg.PlaceNear(QRect(10, 500, 40, 40), teLeft, QRect(0, 0, 1280, 1024)), 1);
    // The icon starts at column 10 and is 40 wide, so column 50 is the first one free. With the
    // work area starting at 0, nothing pushes the window further.
    EXPECT_EQ(dlg.frameGeometry().left(), 50);
    // A message too long for the screen scrolls.
    dlg.MsgLbl->setText(QString(QStringLiteral("A long line of hint text. ")).repeated(200));
    // 5200 characters cannot fit into 600 rows at this width. The height must stay within the work
    // area and the message has to scroll instead.
    dlg.PlaceNear(QRect(1250, 600, 20, 20), teBottom, QRect(0, 0, 1280, 600));
    EXPECT_TRUE(dlg.ScrollText);
    EXPECT_LE(dlg.height(), 600);
}

// Follows one hint from showing to hiding. The callbacks count their calls, so a click or a hide
// reported twice fails just like one that is missing.
TEST(TrayHintDialog, TheLabelTicksTheBoxAndTellsTheOwner)
{
    TTrayHintDlg dlg;
    dlg.MsgLbl->setText(QStringLiteral("Type an abbreviation anywhere to expand it."));
    int clicks = 0, hides = 0;
    dlg.OnNotAgainClick = [&] { ++clicks; };
    dlg.OnHide = [&] { ++hides; };
    dlg.PlaceNear(QRect(10, 500, 40, 40), teLeft, QRect(64, 0, 1216, 1024));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_FALSE(dlg.NotAgainCheck->hasFocus()) << "a stray key must not tick the box";
    dlg.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                    QStringLiteral("/bvx_tray_hint.png"));
    // The click goes to the label, not to the box, and must both tick the box and reach the owner
    // once.
    QTest::mouseClick(dlg.NotAgainLbl, Qt::LeftButton);
    EXPECT_TRUE(dlg.NotAgainCheck->isChecked());
    EXPECT_EQ(clicks, 1);
    // Sliding out ends hidden, where it stood.
    const QPoint at = dlg.pos();
    dlg.SlideOut(50);
    // The slide runs in the event loop, so the test has to wait; 2 seconds leave ample room for a
    // slide of 50 milliseconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isHidden(); }, 2000));
    EXPECT_EQ(hides, 1);
    // The slide moves the window, so it has to be put back to its place when it ends.
    EXPECT_EQ(dlg.pos(), at);
}
