#pragma once
// Running the system's tools (systemctl, dpkg, the installer, the elevation
// program) from an argument vector with posix_spawn: no shell, so no text
// can become part of a command line. Which program runs is a setting of the
// caller, so tests put recording stand-ins in their place.

#include <QByteArray>
#include <QStringList>

#include <sys/types.h>

namespace bvx
{

struct TCommandResult {
    bool Started = false;
    int ExitCode = -1; // -1 also when the program was ended by a signal
    QByteArray Output; // what it wrote to standard output
    bool Succeeded() const { return Started && ExitCode == 0; }
};

// Runs Argv (Argv[0] looked up in PATH when it has no "/") and waits for its
// end, reading its standard output; standard input is /dev/null.
TCommandResult RunAndWait(const QStringList &Argv);

// Starts Argv in a session of its own and does not wait; 0 when it did not
// start. Env empty: the caller's environment.
pid_t SpawnCommand(const QStringList &Argv, const QStringList &Env = {});

// Waits for a child started by SpawnCommand; its exit code, or -1.
int WaitForCommand(pid_t Pid);

} // namespace bvx
