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

// Smallest widths of the panels, at the screen's dots per inch.
struct TPanelLimits {
    int MinFolderTree = 180; // folder tree in two-tree view
    int MinPhraseList = 260; // phrase list in two-tree view
    int MinOneTree = 180;    // the tree panel in one-tree view
    int MinTwoTree = 310;    // the tree panel in two-tree view
    int MinEditor = 316;     // the editor right of the trees
};
TPanelLimits PanelLimitsFor(int Dpi);

// What the splitter corrections see of the panels (pixels).
struct TSplitterInput {
    bool TwoTrees = true;
    bool Hidden = false;                // -hidden: nothing is corrected
    int Lock1 = 0, Lock2 = 0, Lock3 = 0; // locked widths of the tree panel, folder tree, phrase list (0: free)
    int ClientWidth = 0;                 // the area of trees and editor
    int Splitter1 = 8, Splitter2 = 8, Splitter3 = 8;
    int FolderTreeWidth = 0;             // left edge of the phrase list less the splitter
    int TreePanelWidth = 0;              // folder tree, splitter and phrase list
    int WindowWidth = 0;                 // the window's client width (comments panel)
};
// The width the tree panel takes when the splitter right of it asks for NewSize.
int TreePanelSize(const TSplitterInput &In, const TPanelLimits &L, int NewSize);
// The width the folder tree takes when the splitter between the trees asks for NewSize.
int FolderTreeSize(const TSplitterInput &In, const TPanelLimits &L, int NewSize);
// The width the comments panel takes when its splitter asks for NewSize.
int CommentsPanelSize(const TSplitterInput &In, const TPanelLimits &L, int NewSize);
// The input from the settings' Main Window and UI keys.
TWindowLayoutInput LayoutInputFrom(const TSettings &S);

} // namespace bvx
