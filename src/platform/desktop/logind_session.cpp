/*
 * Passes the login manager's D-Bus signals on as Qt signals and holds the descriptor that delays a
 * shutdown. The constructor looks up the session and subscribes; from then on the slots run as
 * messages arrive. When the manager answers but no session is found, shutdown notices and the
 * inhibitor still work, while the lock, unlock and active signals stay silent.
 */
#include "platform/desktop/logind_session.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QCoreApplication>

#include <unistd.h>

namespace bvx
{

namespace
{
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
} // namespace

TLogindSession::TLogindSession(QObject *Parent) : TLogindSession(QDBusConnection::systemBus(), Parent) {}

TLogindSession::TLogindSession(const QDBusConnection &Bus, QObject *Parent) : QObject(Parent), fBus(Bus)
{
    QDBusConnection &bus = fBus;
    if (!bus.isConnected())
        return;
    QDBusInterface manager(kService, kManagerPath, kManager, bus);
    if (!manager.isValid())
        return;
    QDBusReply<QDBusObjectPath> session = manager.call(QStringLiteral("GetSessionByPID"), uint(::getpid()));
    // The lookup by process id fails for a process outside a login session; the id in the
    // environment is then the second try.
    if (!session.isValid()) {
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        if (!id.isEmpty())
            session = manager.call(QStringLiteral("GetSession"), id);
    }
    fValid = true;
    bus.connect(kService, kManagerPath, kManager, QStringLiteral("PrepareForShutdown"), this,
                SLOT(OnPrepareForShutdown(bool)));
    if (session.isValid()) {
        fSessionPath = session.value().path();
        bus.connect(kService, fSessionPath, kSession, QStringLiteral("Lock"), this, SLOT(OnLock()));
        bus.connect(kService, fSessionPath, kSession, QStringLiteral("Unlock"), this, SLOT(OnUnlock()));
        bus.connect(kService, fSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    }
}

bool TLogindSession::TakeDelayInhibitor(const QString &Why)
{
    // A lock already held is kept, along with its first reason, and the call answers true.
    if (!fValid || fInhibitor.isValid())
        return fInhibitor.isValid();
    QDBusInterface manager(kService, kManagerPath, kManager, fBus);
    QDBusReply<QDBusUnixFileDescriptor> fd =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("shutdown:sleep"),
                     QCoreApplication::applicationName(), Why, QStringLiteral("delay"));
    // The lock lasts as long as the descriptor is open, so it is copied into the member before the
    // reply goes out of scope. A delay lock holds a shutdown back only up to the login manager's
    // own time limit.
    if (fd.isValid())
        fInhibitor = fd.value();
    return fInhibitor.isValid();
}

void TLogindSession::ReleaseInhibitor()
{
    // The lock goes with the last copy of the descriptor.
    fInhibitor = QDBusUnixFileDescriptor();
}

// Starting is true before the shutdown and false when it has been called off.
void TLogindSession::OnPrepareForShutdown(bool Starting) { emit ShutdownComing(Starting); }
void TLogindSession::OnLock() { emit Locked(); }
void TLogindSession::OnUnlock() { emit Unlocked(); }

void TLogindSession::OnPropertiesChanged(const QString &Interface, const QVariantMap &Changed, const QStringList &)
{
    // The signal reports changes of the session's other properties too; without Active among them
    // nothing is emitted.
    if (Interface == kSession && Changed.contains(QStringLiteral("Active")))
        emit ActiveChanged(Changed.value(QStringLiteral("Active")).toBool());
}

} // namespace bvx
