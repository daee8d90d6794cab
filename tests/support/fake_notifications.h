#pragma once
// The desktop's notification service (org.freedesktop.Notifications) on a
// private session bus, for tests: it records what it is asked to show and
// close, and sends a click on a notification as the desktop would. It
// answers on a thread of its own, so a caller on the test's thread may wait
// for its answer.
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QString>
#include <QStringList>

namespace bvx::test {

class TFakeNotifications : public QDBusVirtualObject
{
public:
    struct TNotice {
        quint32 Id = 0;
        quint32 ReplacesId = 0;
        QString App, Icon, Summary, Body;
        QStringList Actions;
        int Timeout = 0;
    };
    // Serves the bus at Address; Valid() is false when it could not.
    explicit TFakeNotifications(const QString &Address);
    ~TFakeNotifications() override;
    bool Valid() const { return fValid; }

    QList<TNotice> Notices() const
    {
        QMutexLocker l(&fLock);
        return fNotices;
    }
    QList<quint32> Closed() const
    {
        QMutexLocker l(&fLock);
        return fClosed;
    }
    // The user clicks notification Id (ActionInvoked with Action).
    void Click(quint32 Id, const QString &Action = QStringLiteral("default"));

    QString introspect(const QString &Path) const override;
    bool handleMessage(const QDBusMessage &Message, const QDBusConnection &Connection) override;

private:
    QThread fThread;
    QDBusConnection fBus;
    bool fValid = false;
    mutable QMutex fLock;
    quint32 fNextId = 1;
    QList<TNotice> fNotices;
    QList<quint32> fClosed;
};

} // namespace bvx::test
