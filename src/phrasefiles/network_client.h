#pragma once
// The client of the network phrase-file server: one thread per network file
// keeps a session with the file's server (greeting, version, password,
// rights, the file itself, then the commands the file queues), and hands
// everything it learns to the file on the main thread.
//
// The line protocol: every command is one line (CR LF; a bare LF is taken
// too), every answer starts with a three-digit code, "to read a line" means
// one more text line after the code line. A file travels as a 32-bit
// big-endian length followed by its bytes. The plain TCP protocol is the
// server's: nothing is encrypted on the way, and the password line is only
// scrambled.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class QTcpSocket;

namespace bvx {

class TQozFile;

// Time-outs and pauses of the client in milliseconds (settings section Network).
struct TNetworkTimes {
    int ConnectTimeout = 1000;
    int ReadTimeout = 30000;
    int WaitTimeout = 1500;
    int RetryRegister = 5000;
    int RetryConnect = 2000;
    int RetryPass = 500;
    int RetryPassCancel = 5000;
    int SuspendTimeout = 1500;
    int UdpTimeout = 1500;
};

// The fixed pause after a server the client does not work with.
inline constexpr int NetworkVersionPause = 20000;
// The port of a server location that names none.
inline constexpr quint16 DefaultServerPort = 1026;
// The largest file the client accepts from a server.
inline constexpr quint32 MaxNetworkStream = 512u * 1024u * 1024u;

// How the client waits: the default waits on the clock and returns early
// (false) once Stop says so; tests install one that only records the pause.
using TNetworkPause = std::function<bool(int ms, const std::atomic<bool> &stop)>;

// Program-wide settings of the network clients, read when a session starts.
struct TNetworkClientSettings {
    TNetworkTimes Times;
    TNetworkPause Pause; // empty: the clock
    // The version sent with VERSION; empty: the program's own.
    QString ClientVersion;
};
TNetworkClientSettings &NetworkClientSettings();

// Splits "host:port" at its first ":"; a missing, non-numeric or
// non-positive port gives DefaultServerPort.
void SplitServerLocation(const QString &Location, QString &Host, quint16 &Port);
// "host:port" as the client names its server.
QString ServerLocationText(const QString &Host, quint16 Port);

class TTCPClientThread {
public:
    // Starts at once (main thread). File is the file the client works for;
    // its ThreadContext receives every call.
    TTCPClientThread(TQozFile *File, const QString &Server, quint16 Port);
    ~TTCPClientThread();

    // Ends the session and the thread; with Wait the thread is joined.
    void Stop(bool Wait);
    // The file queued commands (tcpEvent).
    void SignalCommands();

    QString Server() const { return fServer; }
    quint16 Port() const { return fPort; }
    QString Location() const { return ServerLocationText(fServer, fPort); }
    // 0 the file comes as a stream, 1 from a path the server names, 2 from
    // the file's local location.
    int NetFileMode() const { return fNetFileMode; }

private:
    class TSession;
    void Execute();
    bool Pause(int ms);
    // Runs Call on the main thread and waits for it; false when the thread
    // was stopped meanwhile (Call then never runs).
    bool Synchronize(const std::function<void()> &Call);
    void Status(int Code, qintptr W = 0, qintptr L = 0);
    void LogText(const QString &Text);
    bool WaitForCommands(int ms);

    TQozFile *fOwner;
    QString fServer;
    quint16 fPort;
    std::atomic<bool> fTerminated{false};
    std::atomic<int> fNetFileMode{0};
    std::mutex fLock;
    std::condition_variable fWake;
    bool fCommandsQueued = false;
    std::unique_ptr<QThread> fThread;
    friend class TSession;
};

} // namespace bvx
