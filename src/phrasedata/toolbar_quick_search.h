#pragma once
// The quick-search options of the toolbar settings as a toolbar's menu
// takes them (when it is built and when the program's options change).

#include "phrasedata/menu_items_toolbars.h"

namespace bvx
{

void ApplyToolbarQuickSearch(TExPopupMenu &Menu, const TToolbarSettings &Settings);

} // namespace bvx
