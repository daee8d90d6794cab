/*
 * Plays the desktop's notification service on the bus at a given address, so that a program's
 * notices can be recorded and answered without a real desktop. Calls arrive in handleMessage,
 * which notes them in lists guarded by fLock and sends the replies itself. Click goes the other
 * way and sends the signal of a pressed action. The object lives in its own thread, so calls are
 * answered even while the creating thread blocks.
 */
#include "support/fake_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace bvx::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

TFakeNotifications::TFakeNotifications(const QString &Address)
    : fBus(QDBusConnection::connectToBus(Address, QStringLiteral("bvx-fake-notifications")))
{
    fThread.start();
    moveToThread(&fThread);
    // The object is registered before the name is claimed, so a client that sees the service finds
    // it answering. If a step fails, the later ones are skipped and fValid stays false.
    fValid = fBus.isConnected() && fBus.registerVirtualObject(kPath, this) &&
             fBus.registerService(kService);
}

TFakeNotifications::~TFakeNotifications()
{
    if (fBus.isConnected()) {
        fBus.unregisterService(kService);
        fBus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bvx-fake-notifications"));
    fThread.quit();
    // Waits for a running handler to end, since it uses members that are destroyed next.
    fThread.wait();
}

void TFakeNotifications::Click(quint32 Id, const QString &Action)
{
    // A signal without a destination reaches every client listening for it; Id is not checked
    // against fNotices.
    QDBusMessage m = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    m << Id << Action;
    fBus.send(m);
}

QString TFakeNotifications::introspect(const QString &) const
{
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Notifications\">"
        "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"out\"/></method>"
        "<method name=\"CloseNotification\"><arg type=\"u\" direction=\"in\"/></method>"
        "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
        "<signal name=\"ActionInvoked\"><arg type=\"u\"/><arg type=\"s\"/></signal>"
        "<signal name=\"NotificationClosed\"><arg type=\"u\"/><arg type=\"u\"/></signal>"
        "</interface>");
}

bool TFakeNotifications::handleMessage(const QDBusMessage &Message, const QDBusConnection &Connection)
{
    const QList<QVariant> a = Message.arguments();
    if (Message.member() == QLatin1String("Notify") && a.size() >= 8) {
        TNotice n;
        n.App = a[0].toString();
        n.ReplacesId = a[1].toUInt();
        n.Icon = a[2].toString();
        n.Summary = a[3].toString();
        n.Body = a[4].toString();
        n.Actions = a[5].toStringList();
        n.Timeout = a[7].toInt();
        // A replaced notification keeps its id.
        QMutexLocker l(&fLock);
        // ReplacesId 0 takes the next number; ReplacesId 5 keeps 5 and leaves the counter alone.
        // Either way a new entry is appended, before the reply tells the caller its id.
        n.Id = n.ReplacesId ? n.ReplacesId : fNextId++;
        fNotices << n;
        l.unlock();
        Connection.send(Message.createReply(QVariant::fromValue(n.Id)));
        return true;
    }
    if (Message.member() == QLatin1String("CloseNotification") && !a.isEmpty()) {
        {
            QMutexLocker l(&fLock);
            fClosed << a[0].toUInt();
        }
        Connection.send(Message.createReply());
        QDBusMessage closed = QDBusMessage::createSignal(kPath, kService, QStringLiteral("NotificationClosed"));
        // Reason 3 means closed by a CloseNotification call.
        closed << a[0].toUInt() << 3u;
        fBus.send(closed);
        return true;
    }
    if (Message.member() == QLatin1String("GetCapabilities")) {
        Connection.send(Message.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
        return true;
    }
    // False makes QtDBus answer with an error; a Notify with fewer than eight arguments ends here
    // too.
    return false;
}

} // namespace bvx::test
