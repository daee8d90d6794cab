#include "mainwindow/frame/window_layout.h"

#include "settings/settings.h"

#include <algorithm>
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

QRect Nearest(const QList<QRect> &Areas, const QPoint &P)
{
    QRect best = Areas.isEmpty() ? QRect() : Areas.first();
    qint64 bestDist = LLONG_MAX;
    for (const QRect &r : Areas) {
        const int dx = P.x() < r.left() ? r.left() - P.x() : (P.x() > r.right() ? P.x() - r.right() : 0);
        const int dy = P.y() < r.top() ? r.top() - P.y() : (P.y() > r.bottom() ? P.y() - r.bottom() : 0);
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
    if (sameDpi && width - In.MainSplitterWidth >= 316 + 100) {
        out.Panel1 = In.MainSplitterWidth;
        out.LeftPanel = In.TreeSplitterWidth;
    } else {
        out.Panel1 = out.LeftPanel = kDefaultPanelWidth;
    }
    out.Geometry = QRect(left, top, width, height);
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

TPanelLimits PanelLimitsFor(int Dpi)
{
    const auto scale = [Dpi](int V) { return V * Dpi / 96; };
    TPanelLimits l;
    l.MinFolderTree = scale(l.MinFolderTree);
    l.MinPhraseList = scale(l.MinPhraseList);
    l.MinOneTree = scale(l.MinOneTree);
    l.MinTwoTree = scale(l.MinTwoTree);
    l.MinEditor = scale(l.MinEditor);
    return l;
}

int TreePanelSize(const TSplitterInput &In, const TPanelLimits &L, int NewSize)
{
    if (In.Hidden)
        return NewSize;
    if (In.TwoTrees) {
        // Both trees locked: the panel is their sum, whatever the editor gets.
        if (In.Lock2 > 0 && In.Lock3 > 0)
            return In.Lock2 + In.Lock3 + In.Splitter2;
        NewSize = std::max(NewSize, L.MinTwoTree);
        const int listLeft = In.FolderTreeWidth + In.Splitter2;
        if (NewSize - listLeft < L.MinPhraseList)
            NewSize = listLeft + L.MinPhraseList;
    } else {
        // One tree: its lock or its minimum, without the editor's check.
        if (In.Lock1 > 0)
            return In.Lock1;
        return std::max(NewSize, L.MinOneTree);
    }
    if (In.ClientWidth - NewSize - In.Splitter1 < L.MinEditor)
        NewSize = In.ClientWidth - In.Splitter1 - L.MinEditor;
    return NewSize;
}

int FolderTreeSize(const TSplitterInput &In, const TPanelLimits &L, int NewSize)
{
    if (In.Hidden)
        return NewSize;
    if (In.Lock2 > 0)
        return In.Lock2;
    const int rest = In.TreePanelWidth - NewSize - In.Splitter2;
    if (In.Lock3 > 0)
        return rest < In.Lock3 ? In.TreePanelWidth - In.Lock3 - In.Splitter2 : NewSize;
    if (rest >= L.MinPhraseList)
        return std::max(NewSize, L.MinFolderTree);
    return In.TreePanelWidth - L.MinPhraseList - In.Splitter2;
}

int CommentsPanelSize(const TSplitterInput &In, const TPanelLimits &L, int NewSize)
{
    if (In.Hidden)
        return NewSize;
    const int needed = In.TreePanelWidth + L.MinEditor + In.Splitter1 + In.Splitter3;
    if (In.WindowWidth - NewSize < needed)
        NewSize = In.WindowWidth - needed;
    return NewSize;
}

} // namespace bvx
