#pragma once
// A stand-in login manager on a private bus: the manager's calls and signals
// the program uses and one session with Lock, Unlock and its Active
// property. It answers on a thread of its own, so that a program in the
// same process can make blocking calls to it.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

namespace bvx::test {

// The path of the one session the stand-in knows.
extern const QString kLoginSessionPath;

// Inhibit hands out the write end of a pipe; the read end tells when the
// program lets it go.
class TLoginManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~TLoginManagerStandIn() override;
    int Inhibits() const { return fInhibits; }
    QString LastCall() const;
    // True while a handed-out inhibitor is still held by the program.
    bool InhibitorHeld() const;

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(kLoginSessionPath); }
    QDBusObjectPath GetSession(const QString &) { return QDBusObjectPath(kLoginSessionPath); }
    QDBusUnixFileDescriptor Inhibit(const QString &What, const QString &Who, const QString &Why,
                                    const QString &Mode);

signals:
    void PrepareForShutdown(bool Start);

private:
    mutable std::mutex fLock;
    int fReadEnd = -1;
    QString fLastCall;
    std::atomic<int> fInhibits{0};
};

class TLoginSessionStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
signals:
    void Lock();
    void Unlock();
};

// Both, registered as org.freedesktop.login1 on the bus at BusAddress.
class TLoginStandIn {
public:
    explicit TLoginStandIn(const QString &BusAddress);
    ~TLoginStandIn();
    TLoginStandIn(const TLoginStandIn &) = delete;
    TLoginStandIn &operator=(const TLoginStandIn &) = delete;
    // The service is registered on the bus.
    bool Valid() const { return fValid; }
    TLoginManagerStandIn &Manager() { return *fManager; }
    // Runs Signal on the stand-in's thread (to emit a signal there).
    void Emit(const std::function<void()> &Signal);
    void EmitLock();
    void EmitUnlock();
    void EmitPrepareForShutdown(bool Start);
    // The session's Active property changes.
    void EmitActive(bool Active);

private:
    QThread fThread;
    TLoginManagerStandIn *fManager = nullptr;
    TLoginSessionStandIn *fSession = nullptr;
    QDBusConnection fService{QString()};
    QString fConnectionName;
    bool fValid = false;
};

} // namespace bvx::test
