#pragma once
// The login manager's view of this session over the system bus: shutdown
// coming (PrepareForShutdown), the session locked and unlocked, and the
// session becoming active again. A delay inhibitor holds the shutdown back
// while the program saves.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace bvx
{

class TLogindSession : public QObject
{
    Q_OBJECT
public:
    // The login manager on the system bus, or on Bus.
    explicit TLogindSession(QObject *Parent = nullptr);
    explicit TLogindSession(const QDBusConnection &Bus, QObject *Parent = nullptr);
    // False when no login manager answers on the bus.
    bool IsValid() const { return fValid; }

    // Takes a delay inhibitor for shutdown and sleep; Why is shown to the user.
    bool TakeDelayInhibitor(const QString &Why);
    void ReleaseInhibitor();
    bool HoldsInhibitor() const { return fInhibitor.isValid(); }

signals:
    void ShutdownComing(bool Starting);
    void Locked();
    void Unlocked();
    void ActiveChanged(bool Active);

private slots:
    void OnPrepareForShutdown(bool Starting);
    void OnLock();
    void OnUnlock();
    void OnPropertiesChanged(const QString &Interface, const QVariantMap &Changed, const QStringList &Invalidated);

private:
    QDBusConnection fBus;
    bool fValid = false;
    QString fSessionPath;
    QDBusUnixFileDescriptor fInhibitor;
};

} // namespace bvx
