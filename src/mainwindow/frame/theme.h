#pragma once
// The window's light and dark looks: the twelve theme colours other windows
// read, what each look sets (style, colour names for HTML texts, edit
// colours, ribbon scheme), the colours of pop-up columns left without one,
// and the account button's picture and texts.

#include "ui/graphics_colours.h"

#include <QImage>
#include <QPalette>
#include <QString>

#include <array>
#include <functional>

namespace bvx
{

// Theme colours 1..12 (0x00BBGGRR): 1 error notice background, 2 warning
// text, 3 good-state text, 4 form-value highlight, 5 link colour, 6 hint
// background, 7 read-only history background, 8 detail-frame background,
// 9 marked text, 10 success notice background, 11 focused selection in the
// trees, 12 unfocused selection.
constexpr int kThemeColorCount = 12;
const std::array<TColor, kThemeColorCount> &ThemeColorsFor(bool Light);
// The current look's colour of an entry (1-based); 0 outside 1..12.
TColor ThemeColor(int Entry);
void SetThemeColors(bool Light);

// What one look sets.
struct TSkin {
    bool Light = true;
    QString Style;            // Qt style of the program
    QString RibbonScheme;     // "Colorful" light, "Black" dark
    QString GoodColorStr, BadColorStr; // colour names used in HTML texts
    TColor BackCtrlColor = 0, TextCtrlColor = 0; // edit controls
    TColor WindowColor = 0, SearchLabelColor = 0;
};
// System: the palette of the platform style (the light look's colours).
TSkin SkinFor(bool Light, const QPalette &System);
// The program's palette in the dark look.
QPalette DarkPalette();

// Colour of a pop-up column that has none.
constexpr TColor kNoPopupColor = 0x1FFFFFFF;
// The colour of Column (0..3) when it has none: the nearest coloured column
// searching upward to column 3 first, then downward to column 0; Fallback
// when no column is coloured.
TColor NearestPopupColor(const std::array<TColor, 4> &Colors, int Column, TColor Fallback);

// The four colour sets of the pop-up settings (0 description, 1 autotext,
// 2 hotkey, 3 quick key) and the caret pop-up's column colours from them:
// each shown column takes its set, the columns left without a colour the
// nearest coloured one's.
struct TPopupColorSet {
    TColor Text = 0, SelectedText = 0, Background = kNoPopupColor, Highlight = kNoPopupColor;
};
struct TPopupColumnColors {
    std::array<TColor, 4> Text{}, SelectedText{}, Background{}, Highlight{};
};
// Positions: the column of the description, autotext, hotkey and quick key
// (255: not shown).
TPopupColumnColors CaretPopupColors(const std::array<TPopupColorSet, 4> &Sets, int DescPos, int AutoPos,
                                    int HotkeyPos, int QuickPos, TColor MenuColor, TColor MenuHighlight);

// The signed-in directory user as the account button shows it.
struct TAccountState {
    bool Authorized = false;
    QString DisplayName, UserName, Initials;
    QByteArray Photo; // stored picture (empty: none)
};
struct TAccountButtonLook {
    QImage Glyph; // Edge × Edge
    QString Caption, Hint;
    bool Badge = false; // the glyph is the initials badge
};
// Round initials badge: a disc of 0x87B8DE (TColor) with white initials on
// a transparent ground, Edge pixels square.
QImage InitialsBadge(const QString &Initials, int Edge);
// Text: language texts by id (4360 not signed in, 4362 no name, 4363 hint with the name).
TAccountButtonLook AccountButtonLook(const TAccountState &State, int Dpi, const QImage &SignedOut,
                                     const std::function<QString(int)> &Text);

} // namespace bvx
