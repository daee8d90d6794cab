#pragma once
// Finding phrase-file servers on the local network: the discovery thread
// broadcasts "where_are_you:<answer port>" while its event is set and hands
// every server that answers to the main thread; the check thread tries a
// list of servers (or the first that answers a broadcast) for the server
// choice.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace bvx {

// Where the broadcasts go (the setting; tests send to 127.0.0.1).
inline constexpr const char *DefaultBroadcastAddress = "255.255.255.255";

// The request and the two answers.
QByteArray DiscoveryRequest(quint16 ListenPort);
// What an answer announces: 1 a phrase server, 2 a database server, 0 other;
// Address the text after the answer's first ":" (trimmed).
int ParseDiscoveryAnswer(const QByteArray &Datagram, QString &Address);
// A phrase-server address from the network: host[:port], at most 255
// characters, letters, digits, ".", "-" and "_" in the host.
bool ValidServerAddress(const QString &Address);

class TUDPScanThread {
public:
    using TFound = std::function<void(const QString &Address)>;
    // Starts at once (main thread); the callbacks run on the main thread.
    TUDPScanThread(quint16 ServerPort, quint16 ListenPort, const QString &BroadcastAddress,
                   int UdpTimeout, TFound OnServerFound, TFound OnSQLFound);
    ~TUDPScanThread();
    // The discovery event: set lets the thread broadcast, reset makes it wait.
    void SetEvent();
    void ResetEvent();
    bool EventSet() const;
    void Terminate();
    void WaitFor();
    // The listen socket could not be opened: the thread ended.
    bool Failed() const { return fFailed; }
    quint16 ListenPort() const { return fListenPort; }

private:
    void Execute();
    void Deliver(const QByteArray &Datagram);

    quint16 fServerPort, fListenPort;
    QString fBroadcast;
    int fUdpTimeout;
    TFound fOnServerFound, fOnSQLFound;
    std::unique_ptr<QObject> fContext;
    mutable std::mutex fLock;
    std::condition_variable fWake;
    bool fEvent = false;
    std::atomic<bool> fTerminated{false}, fFailed{false};
    bool fFoundBefore = false;
    std::unique_ptr<QThread> fThread;
};

class TServerCheckThread {
public:
    // Server, its TCP port, and whether it greeted.
    using TResult = std::function<void(const QString &Server, quint16 Port, bool Connected)>;
    // Servers: "host[:port]" separated by commas; empty: the first server
    // that answers a broadcast.
    TServerCheckThread(const QString &Servers, TResult Callback, quint16 ServerUDPPort,
                       quint16 LocalUDPPort, quint16 TCPPort,
                       const QString &BroadcastAddress = QLatin1String(DefaultBroadcastAddress));
    ~TServerCheckThread();
    void Terminate();
    void WaitFor();

private:
    void Execute();

    QString fServers;
    TResult fCallback;
    quint16 fServerUDPPort, fLocalUDPPort, fTCPPort;
    QString fBroadcast;
    std::unique_ptr<QObject> fContext;
    std::atomic<bool> fTerminated{false};
    std::unique_ptr<QThread> fThread;
};

} // namespace bvx
