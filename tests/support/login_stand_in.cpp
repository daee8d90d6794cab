/*
 * Exports a manager and a session object on a bus under the login service's name, then moves them
 * to a thread of their own, where calls are answered while the caller's thread may block. Signals
 * are queued to that thread through Emit, except in EmitActive, which sends a hand-built message
 * from the caller's thread. The pipe's read end and the last call are shared between the threads
 * under fLock.
 */
#include "support/login_stand_in.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace bvx::test {

const QString kLoginSessionPath = QStringLiteral("/org/freedesktop/login1/session/_1");

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
} // namespace

TLoginManagerStandIn::~TLoginManagerStandIn()
{
    if (fReadEnd >= 0)
        ::close(fReadEnd);
}

QString TLoginManagerStandIn::LastCall() const
{
    std::lock_guard lock(fLock);
    return fLastCall;
}

bool TLoginManagerStandIn::InhibitorHeld() const
{
    std::lock_guard lock(fLock);
    if (fReadEnd < 0)
        return false;
    pollfd p{fReadEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

QDBusUnixFileDescriptor TLoginManagerStandIn::Inhibit(const QString &What, const QString &Who, const QString &Why,
                                                      const QString &Mode)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    // The original must be closed as well: left open, it would keep InhibitorHeld true after the
    // program let go.
    QDBusUnixFileDescriptor fd(fds[1]); // a copy of the descriptor
    ::close(fds[1]);
    std::lock_guard lock(fLock);
    // Just the latest inhibitor is watched.
    if (fReadEnd >= 0)
        ::close(fReadEnd);
    fReadEnd = fds[0];
    fLastCall = QStringList{What, Who, Why, Mode}.join(QLatin1Char('|'));
    ++fInhibits;
    return fd;
}

TLoginStandIn::TLoginStandIn(const QString &BusAddress)
{
    static std::atomic<int> serial{0};
    fConnectionName = QStringLiteral("login-stand-in-%1").arg(++serial);
    fManager = new TLoginManagerStandIn;
    fSession = new TLoginSessionStandIn;
    fService = QDBusConnection::connectToBus(BusAddress, fConnectionName);
    // The name is claimed last, so a client that sees the service finds its objects in place.
    fValid = fService.isConnected() &&
             fService.registerObject(kManagerPath, fManager,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
             fService.registerObject(kLoginSessionPath, fSession, QDBusConnection::ExportAllSignals) &&
             fService.registerService(kService);
    fThread.start();
    fManager->moveToThread(&fThread);
    fSession->moveToThread(&fThread);
}

TLoginStandIn::~TLoginStandIn()
{
    fService.unregisterService(kService);
    fService.unregisterObject(kManagerPath);
    fService.unregisterObject(kLoginSessionPath);
    QDBusConnection::disconnectFromBus(fConnectionName);
    // Freed on their own thread, where their signals are relayed.
    QMetaObject::invokeMethod(fManager, [this] { delete fManager; }, Qt::BlockingQueuedConnection);
    // Queued signals, the session's too, wait on fManager and run before its deletion, so fSession
    // has to outlive it.
    QMetaObject::invokeMethod(fSession, [this] { delete fSession; }, Qt::BlockingQueuedConnection);
    fThread.quit();
    fThread.wait();
}

void TLoginStandIn::Emit(const std::function<void()> &Signal)
{
    QMetaObject::invokeMethod(fManager, Signal, Qt::QueuedConnection);
}

void TLoginStandIn::EmitLock()
{
    Emit([this] { emit fSession->Lock(); });
}

void TLoginStandIn::EmitUnlock()
{
    Emit([this] { emit fSession->Unlock(); });
}

void TLoginStandIn::EmitPrepareForShutdown(bool Start)
{
    Emit([this, Start] { emit fManager->PrepareForShutdown(Start); });
}

void TLoginStandIn::EmitActive(bool Active)
{
    QDBusMessage m = QDBusMessage::createSignal(kLoginSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                QStringLiteral("PropertiesChanged"));
    m << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("Active"), Active}}
      << QStringList();
    fService.send(m);
}

} // namespace bvx::test
