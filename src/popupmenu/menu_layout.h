#pragma once
// Layout of one open menu level: which rows fit, the scroll buttons, the
// column widths and the window's width and place on its monitor. Plain code
// over a text measure and monitor rectangles, so it runs without windows.

#include "phrasedata/menu_items_toolbars.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace bvx {

// Fixed sizes of menu windows (pixels, before scaling).
struct TMenuMetrics {
    int MenuTextHeight = 16; // height of one text line
    int HOffset = 6;         // extra height of a row
    int SeparatorHeight = 7;
    int MENUBEVEL = 1;
    int QSHEIGHT = 0; // title bar height (0: none)
    int UPDOWNHEIGHT = 12;
    int MinColumnWidth = 40;
    int AddMinWidth = 0;
    int FolderArrowWidth = 8;
    int RowHeight() const { return MenuTextHeight + HOffset; }
};

// Width of a text in the menu font.
using TTextMeasure = std::function<int(const QString &)>;

// Buttons of a level's title bar besides the owner's own (tbtOn, tbtOff,
// tbtConfig of TButtonType): a slot holds one of these or a TButtonType.
enum TTitleButton : int { tbtSearch = 16, tbtPin = tbtConfig + 1, tbtClose, tbtDropDown };
using TTitleSlots = std::array<int, 4>;

// One laid-out row: a child (Static false) or a static entry.
struct TMenuRow {
    TExCustomMenuItem *Item = nullptr;
    int Index = 0;
    bool Static = false;
    QRect Rect; // client coordinates
};

struct TLevelLayout {
    std::vector<TMenuRow> Rows;
    int VisItemsStart = -1, VisItemsEnd = -1;
    bool AllFit = true;
    bool ScrollButtons = false, UpDisabled = true, DownDisabled = true;
    QRect UpBtnRect, DownBtnRect, TitleRect;
    // The title bar's buttons by slot (slot 0 rightmost; tbtNone: empty
    // slot) and their rectangles; the close button's (empty when it has none).
    TTitleSlots TitleButtons{};
    std::array<QRect, 4> TitleBtnRects{};
    QRect CloseBtnRect;
    // The slot of a button under a point (-1: none).
    int TitleButtonAt(const QPoint &p) const;
    std::array<int, 5> TabWidths{};
    int MaxExtraWidth = 0;
    int ClientWidth = 0, ClientHeight = 0;
    // Row of an entry (nil when not laid out).
    const TMenuRow *RowOf(const TExCustomMenuItem *item) const;
    const TMenuRow *RowAt(const QPoint &p) const;
};

// Inputs of a layout that come from the pop-up and the screen.
struct TLayoutInput {
    int AvailableHeight = 0;
    int MaxItems = 0;      // 0: no limit
    int OldWidth = 0;      // width the open window has (it never narrows)
    int MaxPopupWidth = 0; // widest window
    int MinPopupWidth = 0;
    int CapIndex = 0;
    bool TypingMode = false;
    QString ExecuteSuffix; // drawn after slot 4 in typing mode
    int ImageWidth = 0;    // the entries' pictures (0: no picture column)
    TTitleSlots TitleButtons{}; // from LayoutTitleBar
};

// What decides a level's title bar.
struct TTitleBarInput {
    int ShowTitleBar = 2;     // the pop-up's: 0 none, 1 the root only, 2 every level
    bool Root = false;        // the level is the pop-up's root
    bool ToolbarRoot = false; // the root of a floating toolbar
    bool SearchVisible = false, SearchText = false; // the search edit shows; it holds a text
    bool QuickSearch = false;                       // the level can be searched
    bool CanPin = false;                            // the level may be pinned as a toolbar
    TButtonType Custom = tbtNone; // the owner's button, with a mouse handler to receive it
};
// The title bar's buttons (slot 0 rightmost): the close button of a
// toolbar's root, the pin, the owner's button (the search's drop-down while
// the edit shows and holds no text), the search button. False: the level
// shows no title bar (no button, and no toolbar's root).
bool LayoutTitleBar(const TTitleBarInput &in, TTitleSlots &buttons);

// Sizes of the title bar's buttons: each TitleIconWidth square, the first
// at the right end, the next ones TitleButtonGap further left.
constexpr int TitleIconWidth = 16, TitleInnerMargin = 2, TitleButtonGap = 3;

// Pictures of the entries by their ImageIndex, all of one size; while none
// are assigned the rows keep no column for them. Dark asks for the form
// drawn for a dark ground.
struct TMenuImages {
    QSize Size;
    std::function<QImage(int index, bool dark)> Image;
    bool Assigned() const { return Size.width() > 0 && Size.height() > 0 && bool(Image); }
};

// Leading, doubled and trailing separators are hidden; a separator heads
// the static entries only while children are visible too.
void TidySeparators(TExMenuItem &level);

// Height of a row for an entry.
int RowHeightOf(const TExCustomMenuItem *item, const TMenuMetrics &m);

// Measures the columns of the visible rows from the level's VisItemsStart
// downwards and decides the scroll buttons; sets the level's laid-out range.
TLevelLayout LayoutFromTop(TExMenuItem &level, const TMenuMetrics &m, const TLayoutInput &in,
                           const TTextMeasure &measure);
// The same upwards from the level's VisItemsEnd (scrolling down): the rows
// end with that entry.
TLevelLayout LayoutFromBottom(TExMenuItem &level, const TMenuMetrics &m, const TLayoutInput &in,
                              const TTextMeasure &measure);

// Width from the column widths (widening the CapIndex column as needed).
int ComputeWidth(TLevelLayout &l, const TLayoutInput &in, int childCount);

// What a window dragged by one of its edges becomes: only a dragged left or
// right edge changes the width, only a top or bottom edge the row limit.
struct TResizeInput {
    bool Horizontal = false, Vertical = false; // which edges are dragged
    QSize Request;                             // size the pointer asks for
    int MinWidth = 0;                          // narrowest (the extra buttons and the width limit)
    int MaxWidthLimit = 0;                     // widest
};
struct TResizeResult {
    int Width = 0; // granted width, the new MaxPopupWidth
    bool WidthChanged = false;
    bool WidthAtMax = false;
    int MaxItems = -1;           // new row limit (-1: the height was not dragged)
    bool HeightExceeded = false; // every entry fits and more than 10 show
};
TResizeResult ResizeLevel(const TExMenuItem &level, const TMenuMetrics &m, const TResizeInput &in);
// Text of the hint shown while resizing: the height line, a line break,
// then the width line (corners show both).
QString ResizeHintText(const TResizeResult &r, const TResizeInput &in, int maxItems,
                       const TExPopupMenu::HintTexts &texts);

// Where a level's window goes. Parent is the opening row's screen rectangle
// (empty for the root); Direction is +1 right, -1 left and may flip.
struct TPlaceInput {
    QRect Monitor;
    QPoint Position;   // stored point of the root, or the right edge of the parent row
    QRect ParentRow;   // screen rectangle of the opening row (sub-menus)
    QRect ParentFrame; // screen rectangle of the parent window (sub-menus)
    bool IsSub = false;
    bool ToolbarRoot = false;
    bool UseNoOverlap = false;
    QRect NoOverlap;
    bool Below = true; // side of the NoOverlap rectangle
};
QPoint PlaceWindow(const TPlaceInput &in, const QSize &size, int &direction);

// Where an entry's hint goes: 6 px right of a right-opening window when it
// fits there on the monitor, else 6 px left of the window when it fits
// there, else right; its top at the entry's row, raised to end at the
// monitor's bottom.
QPoint PlaceHint(const QRect &menu, int rowTop, const QSize &hint, const QRect &monitor,
                 int direction);

} // namespace bvx
