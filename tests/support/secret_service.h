#pragma once
// The desktop's Secret Service for tests: gnome-keyring's daemon, unlocked
// with a throwaway password, on a private session bus, keeping its keyrings
// in a temporary folder. Made the process's session bus before the first use
// of one.
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace bvx::test
{

class TPrivateSecretService
{
public:
    TPrivateSecretService()
    {
        if (fBus.Address().isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            return;
        fBus.UseAsSessionBus();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), fBus.Address());
        env.insert(QStringLiteral("HOME"), fHome.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), fHome.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fHome.path());
        fDaemon.setProcessEnvironment(env);
        fDaemon.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                       QStringLiteral("--components=secrets")});
        if (!fDaemon.waitForStarted())
            return;
        // The password goes out before the channel closes: it reads to the end.
        fDaemon.write("throwaway");
        fDaemon.waitForBytesWritten(5000);
        fDaemon.closeWriteChannel();
        QDBusConnection bus =
            QDBusConnection::connectToBus(fBus.Address(), QStringLiteral("bvx-secret-probe"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !fRunning) {
            fRunning = bus.isConnected() &&
                       bus.interface()
                           ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                           .value();
            if (!fRunning)
                QThread::msleep(20);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("bvx-secret-probe"));
    }
    ~TPrivateSecretService()
    {
        fDaemon.kill();
        fDaemon.waitForFinished(5000);
    }
    // Whether the service answers on the private bus.
    bool Running() const { return fRunning; }
    QString BusAddress() const { return fBus.Address(); }

private:
    TPrivateSessionBus fBus;
    QTemporaryDir fHome;
    QProcess fDaemon;
    bool fRunning = false;
};

// The one Secret Service of a test process, started at the first call (which
// must come before anything in the process uses a session bus).
inline TPrivateSecretService &TestKeyring()
{
    static TPrivateSecretService service;
    return service;
}

} // namespace bvx::test
