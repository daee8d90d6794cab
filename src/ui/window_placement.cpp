#include "ui/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace bvx
{

namespace
{

TScreenRect Centre(const TScreenRect &R)
{
    return TScreenRect::Point(R.Left + (R.Right - R.Left) / 2, R.Top + (R.Bottom - R.Top) / 2);
}

TScreenRect ScreenRect(const QRect &R)
{
    return TScreenRect::FromQRect(R);
}

TScreenRect PrimaryWorkArea()
{
    const TPlacementProviders &p = PlacementProviders();
    if (p.PrimaryWorkArea)
        return p.PrimaryWorkArea();
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? ScreenRect(s->availableGeometry()) : TScreenRect{};
}

TScreenRect DesktopRect()
{
    const TPlacementProviders &p = PlacementProviders();
    if (p.DesktopRect)
        return p.DesktopRect();
    QRect all;
    for (const QScreen *s : QGuiApplication::screens())
        all = all.united(s->geometry());
    return ScreenRect(all);
}

bool NearestMonitor(const TScreenRect &Near, TScreenRect &WorkArea, TScreenRect &Monitor)
{
    const TPlacementProviders &p = PlacementProviders();
    if (p.NearestMonitor)
        return p.NearestMonitor(Near, WorkArea, Monitor);
    const QPoint c(Near.Left + (Near.Right - Near.Left) / 2, Near.Top + (Near.Bottom - Near.Top) / 2);
    const QScreen *best = nullptr;
    qint64 bestDist = -1;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const qint64 dx = c.x() < g.left() ? g.left() - c.x() : c.x() > g.right() ? c.x() - g.right() : 0;
        const qint64 dy = c.y() < g.top() ? g.top() - c.y() : c.y() > g.bottom() ? c.y() - g.bottom() : 0;
        const qint64 d = dx * dx + dy * dy;
        if (bestDist < 0 || d < bestDist) {
            best = s;
            bestDist = d;
        }
    }
    if (!best)
        return false;
    WorkArea = ScreenRect(best->availableGeometry());
    Monitor = ScreenRect(best->geometry());
    return true;
}

bool WindowRect(quintptr Wnd, TScreenRect &R)
{
    const TPlacementProviders &p = PlacementProviders();
    return Wnd && p.WindowRect && p.WindowRect(Wnd, R);
}

} // namespace

TPlacementProviders &PlacementProviders()
{
    static TPlacementProviders providers;
    return providers;
}

TCaretPlacementState &CaretPlacement()
{
    static TCaretPlacementState state;
    return state;
}

bool IsPlausibleCaret(const TScreenRect &C, const TScreenRect &W, const TScreenRect &D)
{
    if (C.Left == 0 || C.Top == 0 || C.Right == 0 || C.Bottom == 0)
        return false;
    for (int x : {C.Left, C.Right})
        if (x < D.Left || x > D.Right)
            return false;
    for (int y : {C.Top, C.Bottom})
        if (y < D.Top || y > D.Bottom)
            return false;
    return C.Left >= W.Left && C.Left <= W.Right && C.Right >= W.Left && C.Right <= W.Right &&
           C.Top >= W.Top && C.Top <= W.Bottom && C.Bottom >= W.Top && C.Bottom <= W.Bottom;
}

void GetWindowCaretRect(quintptr Wnd, int Mode, TScreenRect &Rect)
{
    TCaretPlacementState &st = CaretPlacement();
    const TPlacementProviders &p = PlacementProviders();
    TScreenRect wnd;
    const bool haveWnd = WindowRect(Wnd, wnd);
    const TScreenRect desktop = DesktopRect();
    TScreenRect caret;
    bool accepted = haveWnd && p.ApplicationCaret && p.ApplicationCaret(Wnd, caret) &&
                    IsPlausibleCaret(caret, wnd, desktop);
    if (!accepted && st.DoACC) {
        // The accessibility lookup falls back to the caret thread's report.
        if (!(p.AccessibleCaret && p.AccessibleCaret(Wnd, caret)))
            caret = st.CaretThreadRect;
        accepted = haveWnd && IsPlausibleCaret(caret, wnd, desktop);
    }
    if (accepted) {
        st.LastCaretRect = caret;
        Rect = caret;
        return;
    }
    if (haveWnd && IsPlausibleCaret(st.LastCaretRect, wnd, desktop)) {
        Rect = st.LastCaretRect;
    } else {
        switch (Mode) {
        case 1: {
            TScreenRect owner;
            Rect = p.RootOwnerRect && p.RootOwnerRect(Wnd, owner) ? Centre(owner)
                                                                   : Centre(PrimaryWorkArea());
            break;
        }
        case 2:
            Rect = Centre(PrimaryWorkArea());
            break;
        case 3: {
            TScreenRect work, monitor;
            Rect = NearestMonitor(haveWnd ? wnd : PrimaryWorkArea(), work, monitor)
                       ? Centre(work)
                       : Centre(PrimaryWorkArea());
            break;
        }
        case 4:
            GetCursorRect(Rect);
            break;
        case 5:
            if (st.FixedCaretPos.x() != -99999999) {
                Rect = TScreenRect::Point(st.FixedCaretPos.x(), st.FixedCaretPos.y());
                break;
            }
            [[fallthrough]];
        default:
            GetTrayRect(true, Rect);
            break;
        }
    }
    // A remembered caret serves at most once.
    st.LastCaretRect = {};
}

quintptr GetTrayNotifyWnd()
{
    const TPlacementProviders &p = PlacementProviders();
    return p.TrayWindow ? p.TrayWindow() : 0;
}

void GetTrayRect(bool Flag, TScreenRect &Rect)
{
    const TPlacementProviders &p = PlacementProviders();
    TScreenRect r;
    const quintptr tray = GetTrayNotifyWnd();
    if (!tray || !p.TrayWindowRect || !p.TrayWindowRect(tray, r)) {
        Rect = Centre(PrimaryWorkArea());
        return;
    }
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    TScreenRect work, mon;
    if (!NearestMonitor(r, work, mon)) {
        r = PrimaryWorkArea();
    } else {
        const int ml = mon.Left, mt = mon.Top, mw = mon.Right - mon.Left, mh = mon.Bottom - mon.Top;
        constexpr int k = 12;
        if (r.Left == ml && r.Bottom == mt + mh) {
            r.Left = r.Right - k;
        } else if (r.Right == ml + mw && r.Top == mt) {
            r.Left = r.Right - k;
            r.Top = r.Bottom;
        } else if (r.Left == ml && r.Top == mt) {
            r.Left = r.Right;
            r.Top += k;
        } else if (ml < r.Left && r.Top == mt) {
            r.Top += k;
        }
        // Kept on the monitor with the size read first.
        if (r.Left < ml) {
            r.Left = ml;
            r.Right = r.Left + w;
        }
        if (ml + mw < r.Left || ml + mw < r.Right) {
            r.Right = ml + mw;
            r.Left = r.Right - w;
        }
        if (r.Top < mt) {
            r.Top = mt;
            r.Bottom = r.Top + h;
        }
        if (mt + mh < r.Top || mt + mh < r.Bottom) {
            r.Bottom = mt + mh;
            r.Top = r.Bottom - h;
        }
    }
    if (Flag) {
        r.Right = r.Left;
        r.Bottom = r.Top;
    }
    Rect = r;
}

bool IsCaretNearTray(quintptr Wnd)
{
    TCaretPlacementState &st = CaretPlacement();
    const TPlacementProviders &p = PlacementProviders();
    // Only a caret found for the window counts, never a fall-back point.
    TScreenRect wnd, caret;
    if (!WindowRect(Wnd, wnd))
        return false;
    const TScreenRect desktop = DesktopRect();
    bool found = p.ApplicationCaret && p.ApplicationCaret(Wnd, caret) &&
                 IsPlausibleCaret(caret, wnd, desktop);
    if (!found && st.DoACC) {
        if (!(p.AccessibleCaret && p.AccessibleCaret(Wnd, caret)))
            caret = st.CaretThreadRect;
        found = IsPlausibleCaret(caret, wnd, desktop);
    }
    if (!found)
        return false;
    if (!GetTrayNotifyWnd())
        return false;
    TScreenRect tray;
    GetTrayRect(false, tray);
    const QRect near(QPoint(tray.Left - 200, tray.Top - 200), QPoint(tray.Right + 200, tray.Bottom + 200));
    const QRect c(QPoint(caret.Left, caret.Top), QPoint(qMax(caret.Left, caret.Right), qMax(caret.Top, caret.Bottom)));
    return near.intersects(c);
}

void GetCursorRect(TScreenRect &Rect)
{
    const TPlacementProviders &p = PlacementProviders();
    const QPoint c = p.CursorPos ? p.CursorPos() : QCursor::pos();
    Rect = TScreenRect::Point(c.x(), c.y());
}

void ClearCaretRectCache()
{
    CaretPlacement().CaretThreadRect = {};
}

} // namespace bvx
