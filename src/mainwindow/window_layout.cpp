/*
 * Turns stored window settings into a start geometry and two panel widths, by calculation alone,
 * without touching a window or screen. LayoutInputFrom copies the stored values and the current
 * DPI; the work areas and the splitter width keep their defaults there and are the caller's to
 * fill in before ComputeWindowLayout. Stored pixel values count only when the DPI is the same as
 * when they were saved; otherwise the defaults replace them.
 */
#include "mainwindow/window_layout.h"

#include "settings/settings.h"

#include <climits>

namespace bvx
{

namespace
{

bool OnAnyMonitor(const QList<QRect> &Areas, const QPoint &P)
{
    for (const QRect &r : Areas)
        if (r.contains(P))
            return true;
    return false;
}

// Compares squared distances, with 0 on an axis where P lies within the area's span: from x 2000
// to an area ending at 1919 dx is 81. Equal distances keep the earlier area, and an empty list
// gives a null rectangle.
QRect Nearest(const QList<QRect> &Areas, const QPoint &P)
{
    QRect best = Areas.isEmpty() ? QRect() : Areas.first();
    qint64 bestDist = LLONG_MAX;
    for (const QRect &r : Areas) {
        const int dx = P.x() < r.left() ? r.left() - P.x() : (P.x() > r.right() ? P.x() - r.right() : 0);
        const int dy = P.y() < r.top() ? r.top() - P.y() : (P.y() > r.bottom() ? P.y() - r.bottom() : 0);
        // Widened before multiplying: a dx of 50000 squared no longer fits in an int.
        const qint64 d = qint64(dx) * dx + qint64(dy) * dy;
        if (d < bestDist) {
            bestDist = d;
            best = r;
        }
    }
    return best;
}

} // namespace

TWindowLayout ComputeWindowLayout(const TWindowLayoutInput &In)
{
    TWindowLayout out;
    out.TreeViewMode = In.TreeViewMode;
    const QRect work = In.PrimaryWorkArea;
    const int defW = std::min(kDefaultWindowWidth, work.width());
    const int defH = std::min(kDefaultWindowHeight, work.height());
    const bool sameDpi = In.LastDPI == In.CurrentDPI;
    // Geometry stays null here, and the split mode's minimum below is not applied to the panels.
    if (In.Maximized) {
        out.StartMaximized = true;
        out.Panel1 = sameDpi ? In.MainSplitterWidth : kDefaultPanelWidth;
        out.LeftPanel = sameDpi ? In.TreeSplitterWidth : kDefaultPanelWidth;
        return out;
    }
    int left = (work.width() - defW) / 2 + work.left();
    int top = (work.height() - defH) / 2 + work.top();
    int width = defW, height = defH;
    if (sameDpi) {
        // Each value is tested by itself, so one that was not stored keeps its centred or default
        // value.
        if (In.Left != INT_MIN)
            left = In.Left;
        if (In.Top != INT_MIN)
            top = In.Top;
        if (In.Width != INT_MIN)
            width = In.Width;
        if (In.Height != INT_MIN)
            height = In.Height;
    }
    height = std::max(height, kMinWindowHeight);
    width = std::max(width, kMinWindowWidth);
    // A window left on a monitor that is gone comes to the nearest one.
    const QList<QRect> areas = In.WorkAreas.isEmpty() ? QList<QRect>{work} : In.WorkAreas;
    if (!OnAnyMonitor(areas, {left, top}) || !OnAnyMonitor(areas, {width, height})) {
        const QRect nearest = Nearest(areas, {left, top});
        left = nearest.left();
        top = nearest.top();
    }
    // Stored panels are kept only if 416 pixels remain beside them: width 994 with a panel of 310
    // leaves 684 and passes, 755 with 400 leaves 355 and takes the defaults.
    if (sameDpi && width - In.MainSplitterWidth >= 316 + 100) {
        out.Panel1 = In.MainSplitterWidth;
        out.LeftPanel = In.TreeSplitterWidth;
    } else {
        out.Panel1 = out.LeftPanel = kDefaultPanelWidth;
    }
    out.Geometry = QRect(left, top, width, height);
    // The list gets what the folder tree and splitter leave of Panel1. The defaults give 310 - 310
    // - 5 = -5, so they become 180 and 445.
    if (out.TreeViewMode == 1 && out.Panel1 - out.LeftPanel - In.SplitterWidth <= 260) {
        out.LeftPanel = 180;
        out.Panel1 = 180 + 260 + In.SplitterWidth;
    }
    return out;
}

TWindowLayoutInput LayoutInputFrom(const TSettings &S)
{
    TWindowLayoutInput in;
    const QString mw = QStringLiteral("Main Window");
    in.LastDPI = S.Int(mw, QStringLiteral("LastDPI"));
    in.Left = S.Int(mw, QStringLiteral("Left"));
    in.Top = S.Int(mw, QStringLiteral("Top"));
    in.Width = S.Int(mw, QStringLiteral("Width"));
    in.Height = S.Int(mw, QStringLiteral("Height"));
    in.Maximized = S.Bool(mw, QStringLiteral("Maximized"));
    in.MainSplitterWidth = S.Int(mw, QStringLiteral("MainSplitterWidth"));
    in.TreeSplitterWidth = S.Int(mw, QStringLiteral("TreeSplitterWidth"));
    in.TreeViewMode = S.Int(QStringLiteral("UI"), QStringLiteral("TreeViewMode"));
    in.CurrentDPI = S.Context().PixelsPerInch;
    return in;
}

} // namespace bvx
