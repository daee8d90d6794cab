#pragma once
// Macros that use the keyboard and the mouse of the session: keyboard
// layouts, pointer moves, wheel turns and single keys. Their handlers live
// here, beside the key injection, and are put into the macro table at
// start-up.

#include <QString>

namespace bvx
{

bool HandleSetLayoutMacro(const QString &P);
bool HandleGetLayoutMacro(const QString &P);
bool HandleConvertLayoutMacro(const QString &P);
bool HandleMousePositionMacro(const QString &P);
bool HandleMouseWheelMacro(const QString &P);
bool HandleSqKeyMacro(const QString &P);

// Installs the handlers above into their rows.
void InstallDeviceMacros();

} // namespace bvx
