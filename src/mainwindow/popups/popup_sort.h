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
