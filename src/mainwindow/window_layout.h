#pragma once
// Where the main window goes from its stored layout: position and size kept
// on a monitor that exists, minimum sizes, panel widths and the split mode.

#include <QList>
#include <QRect>

#include <climits>

namespace bvx
{

class TSettings;

struct TWindowLayoutInput {
    int LastDPI = 96, CurrentDPI = 96;
    int Left = INT_MIN, Top = INT_MIN, Width = INT_MIN, Height = INT_MIN; // INT_MIN: not stored
    bool Maximized = false;
    int MainSplitterWidth = 310, TreeSplitterWidth = 310;
    int TreeViewMode = 0;
    QRect PrimaryWorkArea;
    QList<QRect> WorkAreas; // every monitor's work area
    int SplitterWidth = 5;
};

struct TWindowLayout {
    bool StartMaximized = false; // geometry waits for the first showing
    QRect Geometry;
    int Panel1 = 310, LeftPanel = 310;
    int TreeViewMode = 0;
};

constexpr int kDefaultWindowWidth = 994, kDefaultWindowHeight = 700;
constexpr int kMinWindowWidth = 755, kMinWindowHeight = 570;
constexpr int kDefaultPanelWidth = 310;

TWindowLayout ComputeWindowLayout(const TWindowLayoutInput &In);
// The input from the settings' Main Window and UI keys.
TWindowLayoutInput LayoutInputFrom(const TSettings &S);

} // namespace bvx
