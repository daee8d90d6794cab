#pragma once
// Painting of an open menu level into its back buffer: colours resolved for
// the window, the frame, the title bar, rows with their caption columns and
// quick-search highlight, separators and scroll buttons.

#include "popupmenu/menu_layout.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <vector>

namespace bvx {

// Colours of one level's window (plain RGB values, Windows byte order).
struct TMenuColours {
    TColor Back = 0, SelRect = 0, SelBack = 0, Separator = 0, Border = 0, Text = 0,
           TitleBar = 0, NotFound = 0, Search = 0xFFFFFF, BtnSelBack = 0xA76C39;
    bool Own = false; // the level has its own MenuColor
    TColor OwnColor = 0;
};

// RGB of a colour value (system colours from the menu palette).
TColor MenuRGB(TColor color);
TMenuColours ResolveColours(const TExPopupMenu &menu, const TExMenuItem &level);

struct TPaintState {
    bool Active = true;
    bool SelFrameInset = false;
    bool UpHover = false, DownHover = false;
    int HoverButton = -1;    // the title-bar button's slot under the pointer
    bool SearchText = false; // a search text is set (the search button resets it)
    bool ContextHot = false; // the pointer is over the selected row's context button
    QString Title;           // drawn in the title bar
    // Drawn in the title bar instead of an empty title, when it fits left of
    // the buttons and is not taller than a title button (its size in pixels
    // over its device pixel ratio).
    QImage Logo;
    const TMenuImages *Images = nullptr;
};

// Fill colour of a row (its own colour, the level's, or the background).
TColor RowFill(const TExCustomMenuItem *item, const TMenuColours &c);
// The selection's fill (and the frame colour with an inset frame).
TColor SelectionFill(TColor fill, const TMenuColours &c);
TColor SelectionFrame(TColor selFill, const TMenuColours &c);

// Rectangles of an entry's extra buttons in its row (client coordinates),
// right to left from 6 px before the row's end, in the font one point
// smaller than the menu's.
std::vector<QRect> ExtraButtonRects(const QRect &row, const TExCustomMenuItem &item,
                                    const QFont &font);
// The selected entry shows its extra buttons: a leaf, not static, with
// buttons, and (with AutoHideExtraButtons) once the keyboard entered them.
bool ShowsExtraButtons(const TExMenuItem &level, const TMenuRow &row);
// The selected leaf of a pop-up with context buttons shows one at its row's
// right end; a click there counts as a right click.
bool ShowsContextButton(const TExMenuItem &level, const TMenuRow &row);
QRect ContextButtonRect(const QRect &row);
// The part of the row left for the extra buttons: left of the context button
// when the row shows one.
QRect ExtraButtonArea(const TExMenuItem &level, const TMenuRow &row);

void PaintLevel(QImage &buffer, const TExMenuItem &level, const TLevelLayout &l,
                const TMenuMetrics &m, const TMenuColours &c, const QFont &font,
                const TPaintState &s);

} // namespace bvx
