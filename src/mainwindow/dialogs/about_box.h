#pragma once
// The window's "About": the about box made on first use, its name line, the
// version, the build's libraries with their licences and the links to the
// README and the log folder filled in, shown modally.

#include "dialogs/small_dialogs.h"

#include <QList>
#include <QString>

namespace bvx
{

class TqozMWnd4;

// The libraries the program links, the versions of those it can ask.
QList<TAbout::TLibrary> BuildLibraries();
// The README beside the program, in a folder above it (a build tree) or among
// the installed documents; empty when there is none.
QString FindReadme(const QString &ProgramFolder);
// The folder the debug logs go into (that of the log being written, else the
// default one of "-filedebug").
QString DebugLogFolder();
// Connects the window's "About" command.
void InstallAboutCommand(TqozMWnd4 &Window);

} // namespace bvx
