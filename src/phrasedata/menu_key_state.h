#pragma once
// Whether a Windows key is held with the key a menu handles now: the
// numbered keys of pop-up entries may have it as their modifier. The
// program installs where it reads the modifier state from.

#include <functional>

namespace bvx {

void SetMenuWinKeyQuery(std::function<bool()> Query);
// False while no query is installed.
bool MenuWinKeyDown();

} // namespace bvx
