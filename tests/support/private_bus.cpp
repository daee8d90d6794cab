/*
 * Runs a dbus-daemon as a child and takes the bus address from the first line it prints; the
 * destructor kills the whole process group the child was put in at its start.
 */
#include "support/private_bus.h"

#include <csignal>
#include <unistd.h>

namespace bvx::test {

TPrivateSessionBus::TPrivateSessionBus()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fRuntime.path());
    fDaemon.setProcessEnvironment(env);
    fDaemon.setChildProcessModifier([] { ::setpgid(0, 0); });
    fDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (fDaemon.waitForStarted() && fDaemon.waitForReadyRead(10000))
        fAddress = QString::fromUtf8(fDaemon.readLine()).trimmed();
}

TPrivateSessionBus::~TPrivateSessionBus()
{
    // A daemon that never started has process id 0, and kill with 0 would hit the test's own
    // process group.
    if (fDaemon.processId() > 0)
        ::kill(-pid_t(fDaemon.processId()), SIGKILL);
    fDaemon.waitForFinished(5000);
}

void TPrivateSessionBus::UseAsSessionBus() const
{
    if (!fAddress.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", fAddress.toUtf8());
}

} // namespace bvx::test
