#pragma once
// Named values kept for one macro execution.

#include <QString>

namespace bvx
{

// settemp and set: stores -content under -name; with -output also the result.
bool HandleSetTempMacro(const QString &P);
// gettemp: the value stored under the name, empty when none.
bool HandleGetTempMacro(const QString &P);

} // namespace bvx
