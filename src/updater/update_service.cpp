/*
 * Runs the update service and registers or removes its systemd unit. Run accepts socket requests
 * and queues them through Submit; a single worker thread takes them one at a time through
 * InstallUpdate, which copies, checks, installs and starts the program. The two threads share one
 * pending request under fMutex and the fStop flag. Stop wakes both of them, the worker by the
 * condition variable and the socket loop by an event descriptor. UpdateServiceMain reads the
 * command line first and, for a service run, turns SIGTERM or SIGINT into a Stop.
 */
#include "updater/update_service.h"

#include "integrations/signature_verifier.h"
#include "updater/command_runner.h"
#include "updater/service_socket.h"
#include "updater/unit_template.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace bvx
{

namespace
{

// The longest the worker and the socket loop sleep before they look at fStop again, even when no
// wakeup reaches them.
constexpr int kSliceMs = 500;
constexpr int kFilePollMs = 250;

// One word of the unit's ExecStart line: quoted, with backslash, quote and
// the specifier and variable signs escaped.
QString QuoteArg(const QString &Path)
{
    // For example /opt/a b$1 becomes "/opt/a b$$1", and 50% becomes "50%%". Without the doubling
    // systemd would expand the signs itself.
    QString out;
    for (const QChar c : Path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        if (c == QLatin1Char('$'))
            out += QLatin1Char('$');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// mtime of the reboot marker, or -1 when there is none.
qint64 MarkerStamp(const QString &Path)
{
    // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005 and two writes
    // within the same second can still differ. InstallUpdate compares the values from before and
    // after the installer.
    struct stat st {};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Runs systemctl and waits for its end. Message may be null; otherwise a failure names the
// arguments, as in "systemctl daemon-reload failed".
bool SystemctlRun(const TServiceOptions &Options, const QStringList &Args, QString *Message)
{
    if (RunAndWait(QStringList{Options.Systemctl} + Args).Succeeded())
        return true;
    if (Message)
        *Message = QStringLiteral("systemctl %1 failed").arg(Args.join(QLatin1Char(' ')));
    return false;
}

} // namespace

bool WaitForFileExists(const QString &Path, int TimeoutMs, TUpdateClock &Clock)
{
    if (Path.isEmpty())
        return false;
    // The file is looked for before the time is, so a file already there gives true even with a
    // timeout of 0. The deadline is checked only between sleeps: with 600 ms the looks come at
    // about 0, 250, 500 and 750 ms, and the last one still counts.
    for (const qint64 until = Clock.NowMs() + TimeoutMs; !QFileInfo(Path).isFile(); Clock.SleepMs(kFilePollMs))
        if (Clock.NowMs() >= until)
            return false;
    return true;
}

TServiceCommand ParseServiceCommand(const QStringList &Args)
{
    // No arguments, or SILENT alone, leave Run. A name without its switch sign is refused, and so
    // is a second command: "-INSTALL -UNINSTALL" gives Invalid.
    TServiceCommand command = TServiceCommand::Run;
    for (const QString &a : Args) {
        // At least one character must follow the sign, so a lone "-" is no switch and ends as
        // Invalid.
        const bool isSwitch = a.size() >= 2 && (a[0] == QLatin1Char('-') || a[0] == QLatin1Char('/'));
        const QString name = isSwitch ? a.mid(1) : a;
        if (name.compare(QLatin1String("SILENT"), Qt::CaseInsensitive) == 0)
            continue; // changes nothing, with or without its switch sign
        if (!isSwitch || command != TServiceCommand::Run)
            return TServiceCommand::Invalid;
        if (name.compare(QLatin1String("INSTALL"), Qt::CaseInsensitive) == 0)
            command = TServiceCommand::Install;
        else if (name.compare(QLatin1String("UNINSTALL"), Qt::CaseInsensitive) == 0)
            command = TServiceCommand::Uninstall;
        else
            return TServiceCommand::Invalid;
    }
    return command;
}

// Args changes only on success, when it keeps the words that do not begin with "--". Options may
// already hold earlier values when a later word is refused. An option given twice keeps its last
// value.
bool TakeServiceOptions(QStringList &Args, TServiceOptions &Options)
{
    const struct {
        const char *Name;
        QString TServiceOptions::*Field;
    } known[] = {{"--unit-folder=", &TServiceOptions::UnitFolder},
                 {"--systemctl=", &TServiceOptions::Systemctl},
                 {"--socket=", &TServiceOptions::SocketPath},
                 {"--staging=", &TServiceOptions::StagingFolder}};
    QStringList rest;
    for (const QString &a : Args) {
        if (!a.startsWith(QLatin1String("--"))) {
            rest << a;
            continue;
        }
        bool taken = false;
        // The size test demands a value after the equals sign: "--socket=/run/x" stores "/run/x",
        // while a bare "--socket=" is refused like an unknown option.
        for (const auto &k : known)
            if (a.startsWith(QLatin1String(k.Name)) && a.size() > qsizetype(std::strlen(k.Name))) {
                Options.*k.Field = a.mid(qsizetype(std::strlen(k.Name)));
                taken = true;
            }
        if (!taken)
            return false;
    }
    Args = rest;
    return true;
}

QString BuildCommandLine(const QString &Program, const QStringList &Arguments)
{
    QStringList words{QuoteArg(Program)};
    for (const QString &a : Arguments)
        words << QuoteArg(a);
    return words.join(QLatin1Char(' '));
}

QString ServiceUnitText(const QString &Program, const QStringList &Arguments)
{
    QString text = QString::fromUtf8(kUpdateUnitTemplate);
    const QString key = QStringLiteral("ExecStart=");
    // The newline in front makes the match begin at a line start, so the same letters inside
    // another line are not taken for the key. When the key is not found, the template goes back
    // unchanged.
    const qsizetype at = text.indexOf(QLatin1Char('\n') + key);
    if (at >= 0) {
        const qsizetype start = at + 1 + key.size();
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        text.replace(start, end - start, BuildCommandLine(Program, Arguments));
    }
    return text;
}

bool InstallServiceUnit(const TServiceOptions &Options, const QString &Program, QString *Message)
{
    // The unit runs the program as root: it must be a file only root can change.
    struct stat st {};
    const QByteArray program = QFile::encodeName(Program);
    const QByteArray folder = QFile::encodeName(QFileInfo(Program).absolutePath());
    struct stat fst {};
    // The containing folder is checked too, because whoever may write there can put another file
    // in the program's place. 022 are the write bits of group and others: mode 0755 passes, 0775
    // leaves 020 and is refused. Nothing is written before this check has passed.
    if (::stat(program.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0 ||
        (st.st_mode & 022) != 0 || ::stat(folder.constData(), &fst) != 0 || fst.st_uid != 0 ||
        (fst.st_mode & 022) != 0) {
        if (Message)
            *Message = QStringLiteral("%1 may be changed by users other than root").arg(Program);
        return false;
    }
    // Places other than the usual ones go with the service's start.
    const TServiceOptions usual;
    // The unit folder and the systemctl program are left out, as only installing and removing the
    // unit use them.
    QStringList arguments;
    if (Options.SocketPath != usual.SocketPath && Options.SocketPath != DefaultServiceSocket())
        arguments << QStringLiteral("--socket=") + Options.SocketPath;
    if (Options.StagingFolder != usual.StagingFolder)
        arguments << QStringLiteral("--staging=") + Options.StagingFolder;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an existing unit as it was.
    QSaveFile unit(QDir(Options.UnitFolder).filePath(QLatin1String(kUpdateUnitName)));
    if (!unit.open(QIODevice::WriteOnly) || unit.write(ServiceUnitText(Program, arguments).toUtf8()) < 0 ||
        !unit.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther) ||
        !unit.commit()) {
        if (Message)
            *Message = QStringLiteral("Unit file cannot be written in %1").arg(Options.UnitFolder);
        return false;
    }
    // systemd must read the new file before it can enable the unit, so a failed reload ends here
    // and the enable is not tried.
    return SystemctlRun(Options, {QStringLiteral("daemon-reload")}, Message) &&
           SystemctlRun(Options, {QStringLiteral("enable"), QStringLiteral("--now"), QLatin1String(kUpdateUnitName)},
                        Message);
}

bool UninstallServiceUnit(const TServiceOptions &Options, QString *Message)
{
    // The file stands for the installation: without it nothing is run and the result is false.
    const QString path = QDir(Options.UnitFolder).filePath(QLatin1String(kUpdateUnitName));
    if (!QFileInfo::exists(path)) {
        if (Message)
            *Message = QStringLiteral("The service is not installed");
        return false;
    }
    // Disabling a unit that is already stopped fails harmlessly; the file goes anyway.
    SystemctlRun(Options, {QStringLiteral("disable"), QStringLiteral("--now"), QLatin1String(kUpdateUnitName)},
                 Message);
    if (!QFile::remove(path)) {
        if (Message)
            *Message = QStringLiteral("Unit file cannot be removed");
        return false;
    }
    // Comes after the removal, so that systemd forgets the unit whose file is gone.
    return SystemctlRun(Options, {QStringLiteral("daemon-reload")}, Message);
}

QString OutcomeText(TInstallOutcome Outcome)
{
    switch (Outcome) {
    case TInstallOutcome::Started: return QStringLiteral("Update installed, program started");
    case TInstallOutcome::BadSetup: return QStringLiteral("Setup cannot be read");
    case TInstallOutcome::NotGenuine: return QStringLiteral("Installation file is not genuine");
    case TInstallOutcome::NotOurPackage: return QStringLiteral("Setup holds another package");
    case TInstallOutcome::NotNewer: return QStringLiteral("Setup is not newer than the installed version");
    case TInstallOutcome::InstallerFailed: return QStringLiteral("Installer failed");
    case TInstallOutcome::RebootRequired: return QStringLiteral("Update installed, restart required (3010)");
    case TInstallOutcome::NoProgram: return QStringLiteral("Installed program not found");
    case TInstallOutcome::NoSession: return QStringLiteral("No session of the user to start the program in");
    case TInstallOutcome::StartFailed: return QStringLiteral("Program could not be started");
    }
    return QString();
}

// The socket path is settled here, so that listening and the later unlink use the same one. If
// eventfd fails, fStopFd is negative, which poll ignores; the loop then sees a stop at the end of
// its slice.
TUpdateService::TUpdateService(TServiceOptions Options, TUpdateClock &Clock)
    : fOptions(std::move(Options)), fClock(Clock)
{
    if (fOptions.SocketPath.isEmpty())
        fOptions.SocketPath = DefaultServiceSocket();
    fStopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// The order matters: the worker uses fPending, so it must have ended before the descriptor there
// is closed. A request still waiting is dropped without being installed.
TUpdateService::~TUpdateService()
{
    Stop();
    JoinWorker();
    if (fPending && fPending->Fd >= 0)
        ::close(fPending->Fd);
    if (fStopFd >= 0)
        ::close(fStopFd);
}

// A Log function replaces standard error. The worker and the socket loop both come through here,
// so it must bear calls from two threads.
void TUpdateService::Say(const QString &Line) const
{
    if (Log) {
        Log(Line);
        return;
    }
    std::fprintf(stderr, "%s\n", Line.toUtf8().constData());
}

// Takes over Request.Fd and closes it on each way out. The steps go from copy to signature,
// content, package name and version, and the first that fails ends the run before the installer is
// started. Outcomes from RebootRequired on leave the new package installed.
TInstallOutcome TUpdateService::InstallUpdate(TInstallRequest Request)
{
    const QDir staging(fOptions.StagingFolder);
    const QString setup = staging.filePath(QStringLiteral("BrevantixSetup.deb.p7m"));
    const QString deb = staging.filePath(QStringLiteral("BrevantixSetup.deb"));
    // Each return goes through here, so the descriptor, both staged files and the log line are
    // dealt with in one place.
    auto finish = [&](TInstallOutcome Outcome, const QString &Detail = QString()) {
        if (Request.Fd >= 0)
            ::close(Request.Fd);
        QFile::remove(setup);
        QFile::remove(deb);
        Say(OutcomeText(Outcome) + (Detail.isEmpty() ? QString() : QStringLiteral(": ") + Detail));
        return Outcome;
    };
    QString why;
    if (!MakePrivateFolder(fOptions.StagingFolder))
        return finish(TInstallOutcome::BadSetup, QStringLiteral("staging folder %1 is not private").arg(fOptions.StagingFolder));
    // A package left by an interrupted run must not be mistaken for the content of this setup.
    QFile::remove(deb);
    // The checks below read this copy and not the descriptor, so the requester cannot change the
    // content between check and installation by writing to the original file.
    if (!CopyDescriptorTo(Request.Fd, setup, fOptions.MaxSetupBytes, &why))
        return finish(TInstallOutcome::BadSetup, why);
    ::close(Request.Fd);
    // Tells finish that the descriptor is closed. Closing the number a second time could hit a
    // descriptor another thread has opened since.
    Request.Fd = -1;
    if (!SetupIsGenuine(setup, fOptions.Signer, &why))
        return finish(TInstallOutcome::NotGenuine, why);
    if (!ExtractSignedContent(setup, deb, &why))
        return finish(TInstallOutcome::NotGenuine, why);
    QString package, version;
    if (!ReadPackageFields(fOptions.Tools, deb, &package, &version) || package != fOptions.PackageName)
        return finish(TInstallOutcome::NotOurPackage, package);
    const QString installed = InstalledVersion(fOptions.Tools, fOptions.PackageName);
    // With no installed version the request is refused too: the service updates a program but does
    // not install it for the first time.
    if (installed.isEmpty() || !VersionIsNewer(fOptions.Tools, version, installed))
        return finish(TInstallOutcome::NotNewer, QStringLiteral("%1, installed %2").arg(version, installed));
    // Taken before the installer runs, because a marker may already be there from another package.
    // A stamp going from -1 to a time, or to a different time, asks for a restart; an unchanged
    // one does not hold back the program's start.
    const qint64 marker = MarkerStamp(fOptions.RebootMarker);
    Say(QStringLiteral("Installing %1 %2 for user %3").arg(package, version).arg(Request.Uid));
    if (!RunAndWait(fOptions.Installer + QStringList{deb}).Succeeded())
        return finish(TInstallOutcome::InstallerFailed);
    const qint64 markerAfter = MarkerStamp(fOptions.RebootMarker);
    if (markerAfter >= 0 && markerAfter != marker)
        return finish(TInstallOutcome::RebootRequired);
    const QString program = InstallPathLookup(fOptions.Tools, fOptions.PackageName);
    // An empty path fails at once, without the wait.
    if (!WaitForFileExists(program, fOptions.ProgramWaitMs, fClock))
        return finish(TInstallOutcome::NoProgram, program);
    const std::optional<TUserSession> session = SessionLookup ? SessionLookup(Request.Uid) : std::nullopt;
    if (!session)
        return finish(TInstallOutcome::NoSession);
    const std::optional<TLaunchPlan> plan = BuildLaunchPlan(Request.Uid, program, *session);
    // An empty Launcher counts as a failed start, just as an empty SessionLookup above counts as
    // no session.
    if (!plan || !Launcher || !Launcher(*plan))
        return finish(TInstallOutcome::StartFailed);
    return finish(TInstallOutcome::Started);
}

// Takes over the descriptor. If A is being installed and B and then C arrive, B's descriptor is
// closed and C runs after A. A is not touched, since the worker has already moved it out of
// fPending.
void TUpdateService::Submit(TInstallRequest Request)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (fPending && fPending->Fd >= 0)
            ::close(fPending->Fd);
        fPending = Request;
    }
    fWake.notify_all();
}

void TUpdateService::Stop()
{
    {
        // The lock is needed although fStop is atomic: without it the notification could fall
        // between the worker's test of fStop and its wait, and the worker would sleep out the
        // slice.
        std::lock_guard<std::mutex> lock(fMutex);
        fStop = true;
    }
    fWake.notify_all();
    if (fStopFd >= 0) {
        // An eventfd takes an eight-byte number. It is not read back here, so it stays readable
        // and later polls return at once; calling Stop again does no harm.
        const uint64_t one = 1;
        (void)!::write(fStopFd, &one, sizeof one);
    }
}

void TUpdateService::StartWorker()
{
    // Assigning to a thread that is still joinable would end the process, so a second call does
    // nothing.
    if (!fWorker.joinable())
        fWorker = std::thread([this] { MainServiceThread(); });
}

void TUpdateService::JoinWorker()
{
    if (fWorker.joinable())
        fWorker.join();
}

void TUpdateService::MainServiceThread()
{
    std::unique_lock<std::mutex> lock(fMutex);
    // fStop is tested before fPending, so after a stop no waiting request is begun. Each wait ends
    // in a fresh look at both, whether it was notified or ran out.
    while (!fStop) {
        if (!fPending) {
            fClock.WaitMs(fWake, lock, kSliceMs);
            continue;
        }
        TInstallRequest request = *fPending;
        fPending.reset();
        // The lock is released for the installation, so that Submit and Stop do not block for its
        // whole length. OnInstalled is called without it as well and may call either of them.
        lock.unlock();
        const TInstallOutcome outcome = InstallUpdate(request);
        if (OnInstalled)
            OnInstalled(outcome);
        lock.lock();
    }
}

bool TUpdateService::Run()
{
    QString why;
    const int listener = ListenServiceSocket(fOptions.SocketPath, &why);
    if (listener < 0) {
        Say(why);
        return false;
    }
    StartWorker();
    while (!fStop) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {fStopFd, POLLIN, 0}};
        // A timeout, an interrupted poll and a stop event without a new connection all lead back
        // to the test of fStop.
        if (::poll(fds, 2, kSliceMs) <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            continue;
        TReceivedRequest received;
        const TServiceAnswer answer = ReadInstallRequest(conn, received);
        // From here the queue owns the descriptor. The answer goes out after queueing and before
        // the outcome is known, so an accepted request can still fail its checks.
        if (answer == saAccepted)
            Submit({received.Fd, received.Uid});
        else
            Say(QStringLiteral("Request of user %1 refused").arg(qint64(received.Uid)));
        WriteServiceAnswer(conn, answer);
        ::close(conn);
    }
    ::close(listener);
    ::unlink(QFile::encodeName(fOptions.SocketPath).constData());
    // Waits for an installation under way, so Run does not return in the middle of one.
    JoinWorker();
    return true;
}

int UpdateServiceMain(const QStringList &Arguments, TServiceOptions Options)
{
    QString why;
    QStringList Args = Arguments;
    // The "--" options must be taken out first: ParseServiceCommand would read "--socket=/x" as a
    // switch named "-socket=/x" and refuse the line.
    const TServiceCommand command =
        TakeServiceOptions(Args, Options) ? ParseServiceCommand(Args) : TServiceCommand::Invalid;
    switch (command) {
    case TServiceCommand::Install: {
        char self[4096];
        // Gives the path of the running program itself, however it was called. readlink adds no
        // terminating zero, so the length n goes along.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return 1;
        if (InstallServiceUnit(Options, QFile::decodeName(QByteArray(self, n)), &why))
            return 0;
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 1;
    }
    case TServiceCommand::Uninstall:
        if (UninstallServiceUnit(Options, &why))
            return 0;
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 1;
    case TServiceCommand::Invalid:
        std::fprintf(stderr, "Usage: qozUpdateService [-INSTALL|-UNINSTALL] [-SILENT] [--unit-folder=DIR] "
                             "[--systemctl=PROGRAM] [--socket=PATH] [--staging=DIR]\n");
        return 2;
    case TServiceCommand::Run:
        break;
    }
    // Read only for a service run, and before the options are moved into the service.
    ReadSignerFile(DefaultSignerFile(), Options.Signer);
    // SIGTERM is the stop: taken by a signal descriptor the loop watches.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    // Must come before any thread is started, since threads inherit the mask. A thread with
    // SIGTERM unblocked would take the signal with its default action and end the process instead
    // of waking the descriptor.
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    const int sigFd = ::signalfd(-1, &mask, SFD_CLOEXEC);
    TUpdateService service(std::move(Options));
    std::thread stopper([&] {
        signalfd_siginfo info;
        // Only an interrupted read is repeated; any other result, an error included, stops the
        // service.
        while (::read(sigFd, &info, sizeof info) < 0 && errno == EINTR) {
        }
        service.Stop();
    });
    const bool ran = service.Run();
    // When the socket could not be had, no signal has come and the stopper still sits in its read.
    // The process sends itself one, otherwise the join below would not return.
    if (!ran)
        ::kill(::getpid(), SIGTERM);
    // The stopper uses service and sigFd by reference, so it must end before either goes away.
    stopper.join();
    ::close(sigFd);
    return ran ? 0 : 1;
}

} // namespace bvx
