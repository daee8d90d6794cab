#pragma once
// Commands between processes of one user: the running program listens on a
// socket in the private per-user folder; other processes of the same user
// hand it copy-data commands (a code and a text, answered on the same
// connection) or post it a message number. Every connection is checked with
// the peer's credentials: another user's process is closed unheard.
//
// Frame, little-endian: u32 byte count of what follows, u32 kind, u32 code,
// then the UTF-16 text. The text is at most kMaxCopyDataBytes. An answer is a
// frame of kind Answer whose code carries the result. A request (a message
// number asking for a value) is answered with a Reply frame: the code is the
// result, the payload a u32 data word and, when the answer has a text, the
// UTF-16 text with its terminating NUL.

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace bvx
{

constexpr quint32 kMaxCopyDataBytes = 1024 * 1024;

enum class TFrameKind : quint32 { CopyData = 1, Post = 2, Answer = 3, Request = 4, Reply = 5 };

// What a request is answered with.
struct TRequestAnswer {
    qint64 Result = 0;
    bool HasText = false; // false: no data word and no text
    quint32 Data = 0;     // what the text is (the receiver's data word)
    QString Text;
};

// The socket's path for Name in the per-user folder (empty without one).
QString InstanceSocketPath(const QString &Name = QStringLiteral("mainwnd"));

class TInstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit TInstanceServer(QObject *Parent = nullptr);
    ~TInstanceServer() override;

    // At most this many connections are open at once; a new one closes the
    // oldest. A connection that sends nothing for the idle time is closed.
    static constexpr int kMaxConnections = 32;
    static constexpr int kDefaultIdleMs = 10000;

    // Listens at Path (a stale socket file is replaced). False on failure.
    // Should the listening end (an accept that failed closes the socket),
    // it listens again at Path, checked every few seconds.
    bool Listen(const QString &Path);
    void Close();
    QString Path() const { return fPath; }
    bool Listening() const;
    int OpenConnections() const { return int(fConnections.size()); }
    void SetIdleTimeout(int Ms) { fIdleMs = Ms; }

    // A copy-data command; the result goes back to the sender.
    std::function<qint64(quint32 Code, const QString &Text)> OnCopyData;
    // A posted message number.
    std::function<void(quint32 Msg)> OnPost;
    // A message number asking for a value; unanswered requests get result 0.
    std::function<TRequestAnswer(quint32 Msg)> OnRequest;
    // A connection of another user was closed, or a frame was malformed.
    std::function<void(const QString &Reason)> OnRejected;

private:
    void Accept();
    void ReadFrames(QLocalSocket *S);
    bool StartListening();
    void CheckListening();

    std::unique_ptr<QLocalServer> fServer;
    QString fPath;
    QList<QLocalSocket *> fConnections; // oldest first
    QTimer *fWatch = nullptr;
    int fIdleMs = kDefaultIdleMs;
};

// The peer's uid of a connected local socket, or -1.
qint64 PeerUid(int Fd);

// Client side; both block until the command is delivered or TimeoutMs ends.
// False when nobody listens, the peer refused or the text is too long.
bool SendCopyDataTo(const QString &Path, quint32 Code, const QString &Text, qint64 *Answer = nullptr,
                    int TimeoutMs = 5000);
bool PostMessageTo(const QString &Path, quint32 Msg, int TimeoutMs = 5000);
// Asks the running program for a value and waits for its reply.
bool RequestFrom(const QString &Path, quint32 Msg, TRequestAnswer *Answer, int TimeoutMs = 5000);

} // namespace bvx
