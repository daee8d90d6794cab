#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <map>

using namespace bvx;

namespace
{

// A desktop of one 1920x1080 monitor with a window and a caret the test sets.
struct FakeDesktop {
    std::map<quintptr, TScreenRect> windows;
    std::map<quintptr, TScreenRect> carets;
    TScreenRect tray;
    bool hasTray = true;
    TScreenRect monitor{0, 0, 1920, 1080};
    TScreenRect work{0, 0, 1920, 1040};
    QPoint cursor{700, 500};
    FakeDesktop()
    {
        TPlacementProviders &p = PlacementProviders();
        p.WindowRect = [this](quintptr w, TScreenRect &r) {
            auto it = windows.find(w);
            if (it == windows.end())
                return false;
            r = it->second;
            return true;
        };
        p.ApplicationCaret = [this](quintptr w, TScreenRect &r) {
            auto it = carets.find(w);
            if (it == carets.end())
                return false;
            r = it->second;
            return true;
        };
        p.AccessibleCaret = nullptr;
        p.DesktopRect = [this] { return monitor; };
        p.PrimaryWorkArea = [this] { return work; };
        p.NearestMonitor = [this](const TScreenRect &, TScreenRect &w, TScreenRect &m) {
            w = work;
            m = monitor;
            return true;
        };
        p.RootOwnerRect = [](quintptr, TScreenRect &) { return false; };
        p.CursorPos = [this] { return cursor; };
        p.TrayWindow = [this]() -> quintptr { return hasTray ? 77 : 0; };
        p.TrayWindowRect = [this](quintptr, TScreenRect &r) {
            r = tray;
            return hasTray;
        };
        CaretPlacement() = TCaretPlacementState();
    }
    ~FakeDesktop()
    {
        PlacementProviders() = TPlacementProviders();
        CaretPlacement() = TCaretPlacementState();
    }
};

} // namespace

TEST(WindowPlacement, CaretIsCheckedAndRemembered)
{
    FakeDesktop d;
    d.windows[1] = {0, 100, 800, 600};
    d.tray = {1700, 1040, 1920, 1080};
    struct Case {
        const char *name;
        TScreenRect caret;
        bool accepted;
    };
    const Case cases[] = {
        {"inside", {100, 200, 101, 216}, true},
        {"left edge exactly 0", {0, 200, 1, 216}, false},
        {"outside the window", {900, 200, 901, 216}, false},
        {"off the desktop", {100, 2000, 101, 2016}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaretPlacement().LastCaretRect = {};
        d.carets[1] = c.caret;
        TScreenRect r;
        GetWindowCaretRect(1, 4, r);
        EXPECT_EQ(r == c.caret, c.accepted);
        if (!c.accepted)
            EXPECT_EQ(r, TScreenRect::Point(700, 500)); // mode 4: the mouse cursor
    }
    // One success, then two failures: the remembered caret, then the fall-back.
    d.carets[1] = {100, 200, 101, 216};
    TScreenRect r;
    GetWindowCaretRect(1, 2, r);
    d.carets.erase(1);
    GetWindowCaretRect(1, 2, r);
    EXPECT_EQ(r, (TScreenRect{100, 200, 101, 216}));
    GetWindowCaretRect(1, 2, r);
    EXPECT_EQ(r, TScreenRect::Point(960, 520));
    // A window that is gone gives no caret.
    GetWindowCaretRect(42, 3, r);
    EXPECT_EQ(r, TScreenRect::Point(960, 520));
}

TEST(WindowPlacement, FallBackModes)
{
    FakeDesktop d;
    d.windows[1] = {0, 100, 800, 600};
    d.tray = {1700, 1040, 1920, 1080}; // bottom right, not at the left or top
    struct Case {
        int mode;
        QPoint fixed;
        TScreenRect expected;
    };
    const Case cases[] = {
        {0, {-99999999, 0}, TScreenRect::Point(1700, 1040)},
        {1, {-99999999, 0}, TScreenRect::Point(960, 520)},
        {2, {-99999999, 0}, TScreenRect::Point(960, 520)},
        {3, {-99999999, 0}, TScreenRect::Point(960, 520)},
        {4, {-99999999, 0}, TScreenRect::Point(700, 500)},
        {5, {-99999999, 0}, TScreenRect::Point(1700, 1040)},
        {5, {30, 40}, TScreenRect::Point(30, 40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        CaretPlacement().FixedCaretPos = c.fixed;
        TScreenRect r;
        GetWindowCaretRect(1, c.mode, r);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(WindowPlacement, TrayCorners)
{
    FakeDesktop d;
    struct Case {
        const char *name;
        TScreenRect tray;
        bool flag;
        TScreenRect expected;
    };
    const Case cases[] = {
        {"bottom taskbar", {1700, 1040, 1920, 1080}, true, TScreenRect::Point(1700, 1040)},
        {"top taskbar at the right edge", {1700, 0, 1920, 40}, true,
         TScreenRect::Point(1908, 40)},
        {"left taskbar at the bottom", {0, 900, 40, 1080}, false, {28, 900, 40, 1080}},
        {"top-left", {0, 0, 40, 300}, false, {40, 12, 40, 300}},
        {"top, not at the left", {600, 0, 900, 40}, false, {600, 12, 900, 40}},
        {"beyond the right bound", {1800, 500, 2000, 540}, false, {1720, 500, 1920, 540}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        d.tray = c.tray;
        TScreenRect r;
        GetTrayRect(c.flag, r);
        EXPECT_EQ(r, c.expected) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
    d.hasTray = false;
    TScreenRect r;
    GetTrayRect(true, r);
    EXPECT_EQ(r, TScreenRect::Point(960, 520));
    EXPECT_EQ(GetTrayNotifyWnd(), 0u);
}

TEST(WindowPlacement, CaretNearTray)
{
    FakeDesktop d;
    d.windows[1] = {1000, 500, 1920, 1040};
    d.tray = {1700, 1040, 1920, 1080};
    EXPECT_FALSE(IsCaretNearTray(1)); // no caret: the fall-back never counts
    d.carets[1] = {1600, 900, 1601, 916};
    EXPECT_TRUE(IsCaretNearTray(1));
    d.carets[1] = {1100, 600, 1101, 616};
    EXPECT_FALSE(IsCaretNearTray(1));
    CaretPlacement().CaretThreadRect = {5, 5, 6, 6};
    ClearCaretRectCache();
    EXPECT_TRUE(CaretPlacement().CaretThreadRect.IsZero());
}
