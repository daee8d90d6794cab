#pragma once
// Conversations with other applications by DDE do not exist on this
// desktop: the macros read their options and report the operation as not
// available.

#include <QString>

namespace bvx
{

bool HandleDdeMacro(const QString &P);
bool HandleDdeMacroMacro(const QString &P);
bool HandleDdeSetMacro(const QString &P);

} // namespace bvx
