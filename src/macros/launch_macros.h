#pragma once
// Macros that start programs, documents, folders and web addresses, and that
// bring a window to the front.

#include <QString>

#include <functional>

namespace bvx
{

bool HandleRunMacro(const QString &P);
bool HandleOpenMacro(const QString &P);
bool HandleOpenFolderMacro(const QString &P);
bool HandleUrlMacro(const QString &P);
bool HandleFocusMacro(const QString &P);

// Phrases of files whose text comes from outside (a network server or a web
// address) ask once per execution before they start anything; false when the
// user said No (the macro then fails with 1163).
bool ConfirmOutsideAction(const QString &MacroName, const QString &Detail);

// Installed by the settings layer: the command of the installed web browser
// of that name (case-insensitive); empty when none.
extern std::function<QString(const QString &Name)> InstalledBrowserCommandHook;

} // namespace bvx
