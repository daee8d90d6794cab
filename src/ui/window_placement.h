#pragma once
// Where the text caret of a window is on the screen, with a chain of
// fall-backs when it cannot be found, and where the notification area is.
// Rectangles are screen pixels as Left, Top, Right, Bottom; Right == Left
// and Bottom == Top stand for a point.

#include <QPoint>
#include <QRect>

#include <functional>

namespace bvx
{

struct TScreenRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    static TScreenRect Point(int X, int Y) { return {X, Y, X, Y}; }
    static TScreenRect FromQRect(const QRect &R)
    {
        return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
    }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool IsZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    bool operator==(const TScreenRect &O) const
    {
        return Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom;
    }
};

// What the routines ask of the desktop; the main window installs the X11
// answers, tests install tables.
struct TPlacementProviders {
    // The window's rectangle; false when it cannot be read.
    std::function<bool(quintptr Wnd, TScreenRect &Rect)> WindowRect;
    // The caret the window's application reports; false without one.
    std::function<bool(quintptr Wnd, TScreenRect &Rect)> ApplicationCaret;
    // The caret through the accessibility interface (with "DoACC").
    std::function<bool(quintptr Wnd, TScreenRect &Rect)> AccessibleCaret;
    // Bounding rectangle of all monitors.
    std::function<TScreenRect()> DesktopRect;
    std::function<TScreenRect()> PrimaryWorkArea;
    // Work area and monitor rectangle nearest to a rectangle; false without a monitor.
    std::function<bool(const TScreenRect &Near, TScreenRect &WorkArea, TScreenRect &Monitor)>
        NearestMonitor;
    // The window's root owner; false when it is the desktop or unreadable.
    std::function<bool(quintptr Wnd, TScreenRect &Rect)> RootOwnerRect;
    std::function<QPoint()> CursorPos;
    // The notification area's window and its rectangle; 0 / false without one.
    std::function<quintptr()> TrayWindow;
    std::function<bool(quintptr Tray, TScreenRect &Rect)> TrayWindowRect;
};
TPlacementProviders &PlacementProviders();

// Process-wide state of the caret lookups.
struct TCaretPlacementState {
    TScreenRect LastCaretRect;   // the last accepted caret
    TScreenRect CaretThreadRect; // the caret thread's last report
    QPoint FixedCaretPos{-99999999, 0};
    int CaretPositionMode = 4;
    bool DoACC = false;
};
TCaretPlacementState &CaretPlacement();

// Whether a caret rectangle is believable for a window rectangle.
bool IsPlausibleCaret(const TScreenRect &Caret, const TScreenRect &Window,
                      const TScreenRect &Desktop);
// The caret of Wnd, or the fall-back of Mode (0..5).
void GetWindowCaretRect(quintptr Wnd, int Mode, TScreenRect &Rect);
// The notification area, kept on its monitor; with Flag its top-left point.
void GetTrayRect(bool Flag, TScreenRect &Rect);
quintptr GetTrayNotifyWnd();
bool IsCaretNearTray(quintptr Wnd);
void GetCursorRect(TScreenRect &Rect);
void ClearCaretRectCache();

} // namespace bvx
