// Program entry: reads the log switches, starts logging for a debug run and
// runs the event loop until the user or a signal ends it.
#include "foundation/errors.h"
#include "foundation/logger.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QSocketNotifier>

#include <cstdio>
#include <limits>
#include <memory>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int gSignalFds[2] = {-1, -1};

// Only wakes the event loop; the quit itself happens on the main thread.
void OnQuitSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalFds[1], &c, 1);
}

bool InstallQuitSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalFds) != 0)
        return false;
    struct sigaction sa {
    };
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0;
}

// "-logcount=" value: a number that is not negative; other text counts as 0.
int LogCountValue(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max())
        return 0;
    if (n < 0)
        throw bvx::ERangeError(QStringLiteral("Range check error"));
    return int(n);
}

// Applies the log switches; returns whether this is a debug run.
bool ProcLogSwitches(const QStringList &args)
{
    bool debug = false;
    static const QString logCount = QStringLiteral("-logcount=");
    for (const QString &arg : args) {
        if (arg == QLatin1String("-debug") || arg == QLatin1String("-memdebug")) {
            bvx::LoggerMemoryMode = true;
            debug = true;
        } else if (arg.startsWith(logCount)) {
            try {
                bvx::LoggerMaxLines = LogCountValue(arg.mid(logCount.size()));
            } catch (const bvx::Error &e) {
                std::fprintf(stderr, "brevantix: %s: %s\n", qPrintable(arg), e.what());
            }
        } else if (arg == QLatin1String("-filedebug") ||
                   arg.startsWith(QLatin1String("-filedebug="))) {
            debug = true;
        }
    }
    return debug;
}

QString LogFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Brevantix");
}

} // namespace

int main(int argc, char **argv)
{
    const bool signalsOk = InstallQuitSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevantix"));

    const bool debug = ProcLogSwitches(QApplication::arguments().mid(1));
    const QString logFolder = LogFolder();
    if (debug && !logFolder.isEmpty() && !bvx::Log.Active()) {
        bvx::Log.SetFileName(logFolder + QStringLiteral("/Debug_Brevantix_%1.txt")
                                             .arg(QDateTime::currentDateTime().toString(
                                                 QStringLiteral("dd-MM-yyyy_hh.mm"))));
        bvx::Log.SetActive(true);
    }

    std::unique_ptr<QSocketNotifier> quitNotifier;
    if (signalsOk) {
        quitNotifier = std::make_unique<QSocketNotifier>(gSignalFds[0], QSocketNotifier::Read);
        QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, &app, [] {
            char buf[16];
            while (::read(gSignalFds[0], buf, sizeof buf) > 0) {
            }
            QCoreApplication::quit();
        });
    }

    bvx::Log.Add(QStringLiteral("Application is ready"));
    const int rc = QApplication::exec();

    if (bvx::LoggerMemoryMode) {
        try {
            bvx::Log.SaveToFile();
        } catch (const bvx::Error &e) {
            std::fprintf(stderr, "brevantix: %s\n", e.what());
        }
    }
    return rc;
}
