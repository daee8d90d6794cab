#pragma once
// Starting programs and opening documents, folders and addresses with the
// desktop's handlers. Programs start from an argument vector with
// posix_spawn, never through a shell, so no text given here can become
// part of a command line.

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <memory>

namespace bvx::desktop
{

struct TLaunchResult {
    pid_t Pid = 0;  // the child, 0 when it did not start
    int Error = 0;  // errno of the failed start
    bool Started() const { return Pid > 0; }
};

// Starts Program (looked up in PATH when it holds no "/") with Args. The
// child runs on its own; it is reaped when it ends.
TLaunchResult SpawnDetached(const QString &Program, const QStringList &Args);

// Opens a file, a folder or an address (mailto:, http://…) with the
// desktop's default handler (xdg-open).
TLaunchResult OpenWithDesktop(const QString &Target);

// Shows a folder in the file manager, or its file selected (Select) over
// the file manager's D-Bus interface; without that service the folder is
// opened with the desktop's handler. True when the request went out.
bool ShowInFileManager(const QString &Path, bool Select,
                       const QDBusConnection &Bus = QDBusConnection::sessionBus());

// True for a target that would run code when opened: an executable file or
// a desktop entry. Callers ask the user before opening one.
bool IsRunnableTarget(const QString &Path);

} // namespace bvx::desktop

namespace bvx
{

// The macros' launching: a child whose end is followed, a working folder,
// and the opener a test can replace.

// A started child. The process is reaped by a waiter thread, which records
// its end here.
struct TLaunchedChild {
    qint64 Pid = 0;
    std::atomic<bool> Exited{false};
    std::atomic<int> ExitCode{-1};
};

// Starts File (searched in PATH when it has no "/") with Args in WorkDir
// (empty: the current folder). Returns 0 and fills Child, or the errno of
// the failed start.
int SpawnProgram(const QString &File, const QStringList &Args, const QString &WorkDir,
                 std::shared_ptr<TLaunchedChild> &Child);

// The program that opens documents and links; "xdg-open" unless a test or
// the settings set another.
QString &DesktopOpener();

// The web browsers the desktop knows: applications whose desktop entry
// (applications/*.desktop under XDG_DATA_HOME and XDG_DATA_DIRS, the first
// of one file name counting) handles http links, with their program; hidden
// and NoDisplay entries and forwarders of a virtual-machine host left out.
// The default is the first entry whose program is that of the desktop's
// handler of http links (mimeapps.list, then the one of HTML files).
struct TInstalledBrowser {
    QString Name;    // the entry's Name
    QString Command; // the program of its Exec line, without arguments or quotes
    QString Icon;    // the entry's Icon (a theme name or a path)
    bool IsDefault = false;
};
QList<TInstalledBrowser> InstalledBrowsers();

// The program of the installed browser named Name (letter case ignored);
// empty when none has that name.
QString InstalledBrowserCommand(const QString &Name);

// Splits a parameter text into arguments: blanks separate, double quotes
// group, a backslash before a double quote makes it literal.
QStringList SplitCommandLine(const QString &Params);

} // namespace bvx
