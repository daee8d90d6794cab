#pragma once
// Running processes (/proc) and the top-level windows of the X session with the
// executables behind them.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace bvx {

using TWindowHandle = std::uint32_t;

// Executable file name of the program itself; its windows are never listed.
inline constexpr char kOwnExeName[] = "brevantix";

// Connector placed before the last name by JoinAppNames; replaced at start-up
// by the translated word surrounded by blanks.
extern QString AndSeparator;

struct TProcessEntry {
    QString Name;    // executable file name
    std::int64_t Pid = 0;
};

void ListProcesses(QList<TProcessEntry> &List);
bool IsProcessRunning(const QString &ExeName);
QString GetProcessImagePath(std::int64_t ProcessId);
// Full executable path of the window's process; "explorer.exe" when unknown.
QString GetWindowExeName(TWindowHandle Wnd);
bool IsAppWindow(TWindowHandle Wnd);
TWindowHandle FindWindowByExe(const QString &Pattern);
// "name=value" lines: executable file name = description (or file name).
void ListAppWindows(QStringList &List);
// "name=value" lines: lower-case executable path = window title.
void ListTopWindows(QStringList &List);
void ListWindowsOfExe(QStringList &List, const QString &ExeFilter);
QString JoinAppNames(const QStringList &List);

// Window text and class of a window (titles cut to 260, classes to 128).
QString GetWindowTextStr(TWindowHandle Wnd);
QString GetWindowClassStr(TWindowHandle Wnd);

} // namespace bvx
