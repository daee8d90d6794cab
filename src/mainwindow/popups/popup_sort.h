#pragma once
// The order of the entries of the program's pop-up menus as the user chose
// it (Popup SortPopupMode, SortPopupCol, SortPopupDir).

namespace bvx
{

class TExMenuItem;
class TExPopupMenu;
class TSettings;

struct TPopupSortSettings {
    int Mode = 0;         // 0 as stored, 1 by text, 2 by length, 3 by use count, 4 by last use
    int Column = 0;       // modes 1 and 2: 0 the description, 1 the autotext
    bool Descending = false;
};

// The item sort fields the pop-up menus offer for their text sorts, in the
// order of the Popup SortPopupCol values: the description, the autotext.
inline constexpr int kPopupSortFields[] = {0, 1};

// The item sort field (0 description, 1 autotext, ...) the pop-up menus sort
// their texts by for the stored column Column: the first offered field, or
// the second one when Column is 1 and that field lies in 0..4.
int PopupSortColumn(int Column);

// Sorts Root's entries and those of every sub-level; a sub-level that shows
// a special file (clipboard history, last used items) keeps its own order.
// Separators keep their place; the entries between two are sorted on their
// own. Modes 1 and 2: sub-menus before phrases, the direction turns only the
// text order. Modes 3 and 4: entries without an item first, then sub-menus,
// then phrases by their count or last use.
void SortPopupEntries(TExMenuItem &Root, const TPopupSortSettings &Settings);
// A pop-up's entries in the order the settings (section Popup) ask for.
void SortPopupItems(TExPopupMenu *Menu, TSettings &Settings);

} // namespace bvx
