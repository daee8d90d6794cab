#pragma once
// Qt key events as the virtual-key numbers of the stored hotkey codes and of
// the menus' key handling.

#include <Qt>

#include <cstdint>

namespace bvx
{

// Virtual key of a Qt key; 0 for keys without one. With Qt::KeypadModifier
// the digits and operators are the numeric-pad keys. Shift, Ctrl and Alt are
// the generic 16, 17, 18; Super is 91 (left and plain) or 92 (right); Menu is
// Apps (93). Punctuation maps to the US layout's OEM keys, shifted or not.
uint16_t VirtualKeyOf(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

} // namespace bvx
