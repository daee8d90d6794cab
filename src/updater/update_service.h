#pragma once
// The update service: a system service that installs a signed update for a
// user without administrator rights and starts the program again in that
// user's session.
//
// A request brings the setup as an open descriptor. The service copies it
// into its own folder, which only root may enter, checks the signature of
// that copy, takes the package out, and installs it only when it is the
// program's package and newer than the installed one. Requests that come
// during an installation are handled by one more run afterwards.

#include "updater/launch_plan.h"
#include "updater/setup_check.h"
#include "updater/update_clock.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace bvx
{

inline constexpr char kUpdateUnitName[] = "brevantix-update.service";

struct TServiceOptions {
    QString UnitFolder = QStringLiteral("/etc/systemd/system");
    QString Systemctl = QStringLiteral("systemctl");
    QString SocketPath;    // empty: DefaultServiceSocket()
    QString StagingFolder = QStringLiteral("/var/lib/brevantix-update");
    QStringList Installer = {QStringLiteral("dpkg"), QStringLiteral("-i")};
    QString RebootMarker = QStringLiteral("/run/reboot-required");
    QString PackageName = QStringLiteral("brevantix");
    TPackageTools Tools;
    TSetupSigner Signer = DefaultSetupSigner();
    qint64 MaxSetupBytes = qint64(1) << 30;
    int ProgramWaitMs = 30000; // for the installed program to appear
};

// The command line: "INSTALL" or "UNINSTALL" (after "-" or "/", any letter
// case; a further "SILENT" changes nothing) registers or removes the
// service; nothing runs the service. Anything else is refused.
enum class TServiceCommand { Run, Install, Uninstall, Invalid };
TServiceCommand ParseServiceCommand(const QStringList &Args);

// Takes the places options out of Args ("--unit-folder=", "--systemctl=",
// "--socket=", "--staging="), for a system that keeps them elsewhere and for
// tests. False for an unknown "--" option.
bool TakeServiceOptions(QStringList &Args, TServiceOptions &Options);

// Writes the unit for Program into the unit folder, reloads systemd and
// enables and starts the unit. False, with Message, when a step failed.
bool InstallServiceUnit(const TServiceOptions &Options, const QString &Program, QString *Message);
// Stops and disables the unit, removes its file and reloads systemd.
bool UninstallServiceUnit(const TServiceOptions &Options, QString *Message);
// The unit's text for Program started with Arguments.
QString ServiceUnitText(const QString &Program, const QStringList &Arguments = {});
// Program and Arguments as the ExecStart line of a unit, each word quoted.
QString BuildCommandLine(const QString &Program, const QStringList &Arguments);

// Polls every 250 ms until Path is a file; false when TimeoutMs passed first.
bool WaitForFileExists(const QString &Path, int TimeoutMs, TUpdateClock &Clock);

// How one installation ended.
enum class TInstallOutcome {
    Started,         // installed, and the program started for the requester
    BadSetup,        // not readable, not a regular file, too large
    NotGenuine,      // signature check failed; the copy is deleted
    NotOurPackage,   // a package of another name, or unreadable
    NotNewer,        // not newer than the installed version (or none installed)
    InstallerFailed, // the installer did not end with 0
    RebootRequired,  // installed, but the system asks for a restart first
    NoProgram,       // installed, but the program was not found
    NoSession,       // installed, but the requester has no session to start in
    StartFailed,
};
QString OutcomeText(TInstallOutcome Outcome);

struct TInstallRequest {
    int Fd = -1; // the setup; InstallUpdate closes it
    uid_t Uid = uid_t(-1);
};

class TUpdateService
{
public:
    explicit TUpdateService(TServiceOptions Options, TUpdateClock &Clock = SystemUpdateClock());
    ~TUpdateService();
    TUpdateService(const TUpdateService &) = delete;
    TUpdateService &operator=(const TUpdateService &) = delete;

    // Replaceable for tests: where the requester's session is looked up and
    // how the launch plan is carried out.
    std::function<std::optional<TUserSession>(uid_t)> SessionLookup = FindSeatSession;
    std::function<bool(const TLaunchPlan &)> Launcher = StartInUserSession;
    // Each finished installation, with its outcome (called on the worker).
    std::function<void(TInstallOutcome)> OnInstalled;
    // Log lines (standard error by default, which the journal keeps).
    std::function<void(const QString &)> Log;

    // One installation, start to end, on the calling thread.
    TInstallOutcome InstallUpdate(TInstallRequest Request);

    // Queues a request: the one waiting is replaced, so any number of
    // requests during one installation make one more run.
    void Submit(TInstallRequest Request);

    // Listens on the socket and runs the worker until Stop; false when the
    // socket could not be had.
    bool Run();
    // Safe from any thread; the worker ends within its current 500 ms slice
    // (or after the installation under way).
    void Stop();
    // Starts the worker alone (Run does it too); for tests without a socket.
    void StartWorker();
    void JoinWorker();

private:
    void MainServiceThread();
    void Say(const QString &Line) const;

    TServiceOptions fOptions;
    TUpdateClock &fClock;
    std::mutex fMutex;
    std::condition_variable fWake;
    std::optional<TInstallRequest> fPending;
    std::atomic<bool> fStop{false};
    int fStopFd = -1;
    std::thread fWorker;
};

// The program's entry: the command line, or the service's run with SIGTERM
// as its stop.
int UpdateServiceMain(const QStringList &Args, TServiceOptions Options);

} // namespace bvx
