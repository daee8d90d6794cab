#pragma once
// A private D-Bus session bus for tests (what dbus-run-session gives): a
// dbus-daemon in a process group of its own, so that the services it starts
// end with it, and with its own runtime folder for their sockets.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace bvx::test {

class TPrivateSessionBus {
public:
    // Starts the bus; Address() is empty when it did not start.
    TPrivateSessionBus();
    // Ends the bus and everything it started.
    ~TPrivateSessionBus();
    QString Address() const { return fAddress; }
    // Makes it this process's session bus (before the first use of one).
    void UseAsSessionBus() const;

private:
    QTemporaryDir fRuntime;
    QProcess fDaemon;
    QString fAddress;
};

} // namespace bvx::test
