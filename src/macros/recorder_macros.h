#pragma once
// The macros that play a recording of the separate macro-recording tool:
// the tool is found or woken, given the temporary values in a file beside
// the recording, started, and waited for through a named event.

#include <QString>

namespace bvx
{

// Wakes a running tool (false then) or finds its executable.
QString StartRecorderTool();
// kestrawl and sequorix: plays the recording named by the parameter.
bool HandleRecorderMacro(const QString &P);

// Oldest tool version that plays recordings with the program's values,
// as VersionToInt(3, ...) gives it.
inline constexpr int kRecorderMinVersion = 2000046;

} // namespace bvx
