#pragma once
// Action macros: macros that act on the desktop or repeat text.

#include <QString>

namespace bvx
{

// Repeats the text before the last "-count " as often as its value says.
bool HandleLoopMacro(const QString &P);

} // namespace bvx
