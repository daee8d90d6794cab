#pragma once
// Whether keys typed now are meant for one of the program's own key-entry
// fields (a trigger row, a hotkey or search field), so that no trigger
// fires; and where a hotkey pressed meanwhile goes. The main window installs
// both; unset, no field of the program counts.

#include "foundation/hotkey_codes.h"

#include <functional>

namespace bvx
{

struct TOwnKeyFields {
    // AllowToolPopup: a floating toolbar's own field counts too.
    std::function<bool(bool AllowToolPopup)> Focused;
    std::function<void(TExShortcut Code)> GiveHotkey;
};
TOwnKeyFields &OwnKeyFields();

} // namespace bvx
