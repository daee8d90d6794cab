#pragma once
// qozinst: closes the running program, waits for it to end, and then starts
// what its command line names.
//
//   qozinst <program> -restart       start the program again
//   qozinst <program> -restartadmin  start the installed program elevated
//   qozinst <setup>                  install a signed setup, then start the program
//
// The second argument is compared exactly ("-RESTART" is not "-restart"). A
// setup is copied into a private folder, and only that copy is checked and
// installed. A setup that fails the check is deleted when it lies in the
// update folder, and left alone anywhere else.

#include "updater/setup_check.h"
#include "updater/update_clock.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

struct THelperOptions {
    QString InstanceName = QStringLiteral("Brevantix");
    QString InstanceSocket;  // empty: the program's command socket
    QString InstalledProgram; // the program "-restartadmin" may start and a setup starts after
    QString UpdateFolder;     // where setups of the program's download lie
    QStringList Elevation = {QStringLiteral("pkexec")};
    QStringList Installer = {QStringLiteral("dpkg"), QStringLiteral("-i")};
    TSetupSigner Signer;
    int CloseWaitMs = 30000;
    int SettleMs = 1000;
    int PollMs = 100;
};

// Fills the defaults of this installation: the program beside the helper,
// the user's update folder, the system-wide signer file.
THelperOptions DefaultHelperOptions();

enum class THelperOutcome {
    Restarted,        // the program was started
    Elevated,         // the installed program was started elevated
    Installed,        // the setup was installed and the program started
    Cancelled,        // the program did not end in time: nothing was done
    NoSetup,          // the setup file does not exist
    NotGenuine,       // the setup failed the check
    InstallerFailed,
    NotInstalledProgram, // "-restartadmin" for another program than the installed one
    StartFailed,
    Usage,
};

class TInstallerHelper
{
public:
    explicit TInstallerHelper(THelperOptions Options, TUpdateClock &Clock = SystemUpdateClock());

    // Runs the helper with its command line (without the program name).
    THelperOutcome Run(const QStringList &Args);

    // Closes the running program: when it holds its lock and takes the close
    // command, waits for the lock to go. False when it did not end in time.
    bool CloseProgram();

private:
    THelperOutcome InstallSetup(const QString &Setup);
    bool InUpdateFolder(const QString &Path) const;

    THelperOptions fOptions;
    TUpdateClock &fClock;
};

} // namespace bvx
