#pragma once
// The keyboard layouts the X server offers: the layout field of the root
// window's _XKB_RULES_NAMES ("us,de"), one name per group, read on a
// connection of its own.

#include <QStringList>

namespace bvx::x11
{

// The group layouts in group order ("us", "de(nodeadkeys)"); empty without
// a display or without the property.
QStringList ServerKeyboardLayouts();

} // namespace bvx::x11
