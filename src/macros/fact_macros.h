#pragma once
// Macros that give small facts: random numbers, characters by code,
// environment values, the program's and the system's version, the pointer
// position and the typed text of the current window.

#include <QString>

namespace bvx
{

bool HandleRndMacro(const QString &P);
bool HandleAscMacro(const QString &P);
bool HandleEnvMacro(const QString &P);
bool HandleQozVersionMacro(const QString &P);
bool HandleOsMacro(const QString &P);
bool HandleGetFocusMacro(const QString &P);
bool HandleGetWindowTitleMacro(const QString &P);
bool HandleMouseXMacro(const QString &P);
bool HandleMouseYMacro(const QString &P);

// %NAME% references replaced by the environment's values: the exact name
// first, else the first name that equals it regardless of letter case.
// Unknown names stay as written; the rest of the text is kept as it is.
QString ExpandEnvReferences(const QString &Text);

} // namespace bvx
