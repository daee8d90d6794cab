// The network file client's session loop and the file's side of it.

#include "phrasefiles/network_client.h"

#include "foundation/durable_save.h"
#include "foundation/system_files.h"
#include "foundation/system_users.h"
#include "foundation/system_versions.h"
#include "foundation/errors.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace bvx {

// The one settings object is built on the first call and handed out by reference. Execute copies
// its times anew for each connection, so a changed timeout counts from the next session, not
// within the running one.
TNetworkClientSettings &NetworkClientSettings()
{
    static TNetworkClientSettings s;
    return s;
}

// The default port is set first, so each way the port text can fail leaves it in place. "srv:2500"
// gives srv and 2500; "srv:70000", "srv:" and "srv" all give srv with the default. The first colon
// splits, so "a:1:2" leaves "1:2", which is no number, and takes the default too. Blank input
// gives an empty Host.
void SplitServerLocation(const QString &Location, QString &Host, quint16 &Port)
{
    const QString text = Location.trimmed();
    const qsizetype colon = text.indexOf(u':');
    Host = colon < 0 ? text : text.left(colon).trimmed();
    Port = DefaultServerPort;
    if (colon < 0)
        return;
    bool ok = false;
    const int port = text.mid(colon + 1).trimmed().toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        Port = quint16(port);
}

// Host and port in one fixed form. Because SplitServerLocation fills in the default port first, a
// location typed with and without that port compares equal in CreateNetworkConnection.
QString ServerLocationText(const QString &Host, quint16 Port)
{
    return Host + u':' + QString::number(Port);
}

namespace {

// A failure of the connection itself (closed, timed out, refused, a stream
// the client does not take): the session ends with status 1226 inside the
// loop, 1236 outside it.
struct ENetComm : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The session ends without a status of its own (a pause may follow).
struct ESessionEnd {
    // Milliseconds to wait after the session, on top of the usual RetryConnect pause; 0 adds
    // nothing.
    int pause = 0;
};

// A server-named path must be an absolute ".qzp" file that is not a folder,
// a device or a pipe.
bool UsableServerPath(const QString &path, QString &error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute()) {
        error = QStringLiteral("not an absolute path: ") + path;
        return false;
    }
    if (info.suffix().compare(QLatin1String("qzp"), Qt::CaseInsensitive) != 0) {
        error = QStringLiteral("not a phrase file (.qzp): ") + path;
        return false;
    }
    // A path where nothing exists yet passes, so UPDATEFILE can create the file there. When
    // reading, the same path fails at the open and is reported from there.
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("not a regular file: ") + path;
        return false;
    }
    return true;
}

// Empty bytes mean failure, and Error then holds the reason. An existing file of no length counts
// as a failure too, so the caller has one test to make before it loads anything.
QByteArray ReadPathFile(const QString &path, QString &error)
{
    if (!UsableServerPath(path, error))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString() + QStringLiteral(": ") + path;
        return {};
    }
    // The size is tested before readAll, so an oversized file is turned away without being pulled
    // into memory. The limit is the same one that ReadStream puts on files sent over the
    // connection.
    const qint64 size = f.size();
    if (size > qint64(MaxNetworkStream)) {
        error = QStringLiteral("file larger than 512 MiB: ") + path;
        return {};
    }
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        error = QStringLiteral("empty file: ") + path;
    return bytes;
}

} // namespace

// ---------------------------------------------------------------- one session

class TTCPClientThread::TSession {
public:
    // Only references are kept: the thread object, the socket and the times must outlive the
    // session. Execute declares the socket and the times before it for that reason.
    TSession(TTCPClientThread &t, QTcpSocket &s, const TNetworkTimes &times)
        : T(t), S(s), Times(times)
    {
    }

    void SendLine(const QString &line)
    {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        if (S.write(bytes) != bytes.size())
            throw ENetComm(Closed());
        // The thread runs no event loop, so write may do no more than fill the socket's buffer.
        // Without the flush the server might never see the command while ReadCode waits for its
        // answer.
        Flush();
    }

    QString ReadLine()
    {
        constexpr qsizetype MaxLine = 64 * 1024;
        // The wait also ends once more than 65536 bytes are there without a line end. Otherwise a
        // server that never sends a newline would fill memory without end. The read then returns
        // no newline and the next test ends the session.
        Wait([this] { return S.canReadLine() || S.bytesAvailable() > MaxLine; });
        QByteArray line = S.readLine(MaxLine + 1);
        if (!line.endsWith('\n'))
            throw ENetComm(QStringLiteral("Answer line too long from %1").arg(T.Location()).toStdString());
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    }

    // The three-digit code of the next answer (0 when it has none).
    int ReadCode()
    {
        const QString line = ReadLine();
        bool ok = false;
        // "204 ready" gives 204 and "hello" gives 0. "20" converts to a number but is shorter than
        // three characters, so it gives 0 as well. Callers treat 0 like any other unexpected code.
        const int code = line.left(3).toInt(&ok);
        return ok && line.size() >= 3 ? code : 0;
    }

    int Command(const QString &line)
    {
        SendLine(line);
        return ReadCode();
    }

    QByteArray ReadStream()
    {
        // A stream is a four-byte big-endian length followed by that many bytes: 00 00 01 00
        // announces 256. The length is checked before anything more is read. A length of 0 gives
        // an empty array, which LoadFromStream turns away.
        const QByteArray head = ReadExact(4);
        const quint32 size = qFromBigEndian<quint32>(head.constData());
        if (size > MaxNetworkStream)
            throw ENetComm(QStringLiteral("The server %1 announced a file of %2 bytes, more than "
                                          "the 512 MiB taken")
                               .arg(T.Location())
                               .arg(size)
                               .toStdString());
        return ReadExact(size);
    }

    void WriteStream(const QByteArray &bytes)
    {
        // Same framing as ReadStream expects, length first and high byte first. It is sent only
        // after the server has answered the command with 200.
        uchar head[4];
        qToBigEndian<quint32>(quint32(bytes.size()), head);
        if (S.write(reinterpret_cast<const char *>(head), 4) != 4 ||
            S.write(bytes) != bytes.size())
            throw ENetComm(Closed());
        Flush();
    }

    // Returned as UTF-8 in a std::string because std::runtime_error takes that type. Execute turns
    // it back with fromUtf8 before it logs the text.
    std::string Closed() const
    {
        return QStringLiteral("Connection closed by the server %1").arg(T.Location()).toStdString();
    }

private:
    // Waits for Ready up to ReadTimeout in short slices, so that Stop is
    // heard; a closed or silent connection throws.
    template <class F> void Wait(F ready)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(Times.ReadTimeout);
        // The condition is tested before the connection state, so data already in the buffer is
        // still handed out after the server has closed.
        while (!ready()) {
            if (T.fTerminated)
                throw ESessionEnd{};
            if (S.state() != QAbstractSocket::ConnectedState)
                throw ENetComm(Closed());
            if (std::chrono::steady_clock::now() >= end)
                throw ENetComm(QStringLiteral("Read timed out from the server %1")
                                   .arg(T.Location())
                                   .toStdString());
            // The server's last bytes can arrive together with the close. The buffer and the
            // condition are therefore looked at again before the connection is given up.
            if (!S.waitForReadyRead(50) && S.error() == QAbstractSocket::RemoteHostClosedError &&
                S.bytesAvailable() == 0 && !ready())
                throw ENetComm(Closed());
        }
    }

    QByteArray ReadExact(quint32 size)
    {
        QByteArray out;
        while (quint32(out.size()) < size) {
            // Each wait starts a new ReadTimeout, so the limit applies to a silent stretch and not
            // to the whole transfer. A large file over a slow line may take longer, as long as
            // bytes keep coming.
            Wait([this] { return S.bytesAvailable() > 0; });
            // No more than the missing bytes are asked for. Anything after them belongs to the
            // next answer and has to stay in the socket.
            out += S.read(qint64(size) - out.size());
        }
        return out;
    }

    void Flush()
    {
        while (S.bytesToWrite() > 0) {
            if (T.fTerminated)
                throw ESessionEnd{};
            if (!S.waitForBytesWritten(Times.ReadTimeout))
                throw ENetComm(Closed());
        }
    }

    TTCPClientThread &T;
    QTcpSocket &S;
    const TNetworkTimes &Times;
};

// ---------------------------------------------------------------- the thread

TTCPClientThread::TTCPClientThread(TQozFile *File, const QString &Server, quint16 Port)
    : fOwner(File), fServer(Server), fPort(Port)
{
    // The thread starts as the last step, since Execute uses the owner, server and port from its
    // first lines on. The owner must have its ConnectionServer set by then.
    fThread.reset(QThread::create([this] { Execute(); }));
    fThread->start();
}

TTCPClientThread::~TTCPClientThread()
{
    Stop(true);
}

void TTCPClientThread::Stop(bool Wait)
{
    // The flag is set before the lock is taken. A waiter that has just seen it false still holds
    // fLock, so the notify below can't come until it is really waiting, and the wake-up is not
    // lost.
    fTerminated = true;
    {
        std::lock_guard<std::mutex> g(fLock);
        fCommandsQueued = true;
    }
    fWake.notify_all();
    if (!fThread)
        return;
    // The loop hears the stop within a short slice; the thread is always
    // joined before it is freed, so nothing outlives its file.
    (void)Wait;
    // A thread that waited for itself would never return, so a stop from inside the session only
    // sets the flags.
    if (QThread::currentThread() != fThread.get())
        fThread->wait();
}

void TTCPClientThread::SignalCommands()
{
    {
        std::lock_guard<std::mutex> g(fLock);
        fCommandsQueued = true;
    }
    fWake.notify_all();
}

bool TTCPClientThread::WaitForCommands(int ms)
{
    // The flag stays set until it is read here, so commands signalled while the session was busy
    // elsewhere are found at once. A timeout returns false. So does a stop, which sets the same
    // flag merely to end the wait.
    std::unique_lock<std::mutex> g(fLock);
    fWake.wait_for(g, std::chrono::milliseconds(ms), [this] { return fCommandsQueued; });
    const bool signalled = fCommandsQueued && !fTerminated;
    fCommandsQueued = false;
    return signalled;
}

bool TTCPClientThread::Pause(int ms)
{
    // Returns true when the whole time has passed and false when a stop cut it short. A pause
    // function from the settings replaces the waiting and gets the stop flag to watch for itself.
    if (fTerminated)
        return false;
    const TNetworkPause &custom = NetworkClientSettings().Pause;
    if (custom)
        return custom(ms, fTerminated);
    std::unique_lock<std::mutex> g(fLock);
    // Commands arriving meanwhile stay queued for the next session.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // SignalCommands wakes this wait as well, so the loop goes back to sleep until the end time.
    // fCommandsQueued is not touched, which is what keeps the commands for the next session.
    while (!fTerminated && std::chrono::steady_clock::now() < end)
        fWake.wait_until(g, end);
    return !fTerminated;
}

// Runs Call in the thread of the file's context object and blocks the session until it has
// finished. Every read or change of the file during a session goes this way. False means that the
// caller must not count on the call having run.
bool TTCPClientThread::Synchronize(const std::function<void()> &Call)
{
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, cancelled = false;
    };
    // Shared ownership, because the queued call may be taken from the queue after this function
    // has returned on a stop. It then still finds valid state and sees that it was cancelled.
    auto st = std::make_shared<State>();
    QObject *ctx = fOwner->ThreadContext();
    if (!ctx || fTerminated)
        return false;
    QMetaObject::invokeMethod(
        ctx,
        [st, Call] {
            {
                std::lock_guard<std::mutex> g(st->m);
                if (st->cancelled)
                    return;
            }
            // An exception ends here so that done is still set and the session does not wait for
            // ever. Synchronize then returns true all the same, so callers give their result a
            // failing start value, such as have = false.
            try {
                Call();
            } catch (...) {
            }
            std::lock_guard<std::mutex> g(st->m);
            st->done = true;
            st->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> g(st->m);
    while (!st->done) {
        // While Stop joins the thread, the file's thread may be the one that is blocked, and the
        // queued call can't run. Looking at the stop flag every 20 ms keeps the two from waiting
        // for each other.
        if (fTerminated) {
            st->cancelled = true;
            return false;
        }
        st->cv.wait_for(g, std::chrono::milliseconds(20));
    }
    return true;
}

void TTCPClientThread::Status(int Code, qintptr W, qintptr L)
{
    QObject *ctx = fOwner->ThreadContext();
    if (!ctx || fTerminated)
        return;
    // Statuses travel in the same queue as the synchronised calls, so the
    // file meets them in the order the session went.
    QPointer<QObject> guard(ctx);
    TQozFile *file = fOwner;
    // The location travels with the status, so that DoNetworkStatus can tell a message of an
    // earlier connection from one of the present connection.
    const QString location = Location();
    QMetaObject::invokeMethod(
        ctx,
        [guard, file, location, Code, W, L] {
            if (guard)
                file->DoNetworkStatus(Code, W, location, L);
        },
        Qt::QueuedConnection);
}

void TTCPClientThread::LogText(const QString &Text)
{
    // Unlike Status, this still posts when a stop has been asked for, so the last messages of a
    // session reach the log.
    QObject *ctx = fOwner->ThreadContext();
    if (!ctx)
        return;
    QPointer<QObject> guard(ctx);
    TQozFile *file = fOwner;
    QMetaObject::invokeMethod(
        ctx,
        [guard, file, Text] {
            if (guard)
                file->LogMessage(Text, 0);
        },
        Qt::QueuedConnection);
}

void TTCPClientThread::Execute()
{
    // Each pass of the outer loop is one connection: greeting, version, password, then rounds
    // until something ends it. Failures travel as exceptions to the handlers below, after which
    // the socket is dropped, status 1225 sent and the next attempt delayed.
    TQozFile *file = fOwner;
    while (!fTerminated) {
        const TNetworkTimes times = NetworkClientSettings().Times;
        int pauseAfter = 0;
        {
            // The socket is made in the thread that uses it, and a new one for each attempt, so no
            // half-read answer or old error state carries over.
            QTcpSocket socket;
            TSession s(*this, socket, times);
            bool inLoop = false;
            try {
                socket.connectToHost(fServer, fPort);
                if (!socket.waitForConnected(times.ConnectTimeout))
                    throw ENetComm(QStringLiteral("Can not connect to %1: %2")
                                       .arg(Location(), socket.errorString())
                                       .toStdString());
                // Commands and answers are short lines that wait for each
                // other: none is held back to be joined with the next.
                socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
                if (s.ReadCode() != 204)
                    throw ENetComm(QStringLiteral("No greeting from %1").arg(Location()).toStdString());
                Status(1224);
                // Declared outside the rounds because an answer of 234 names no path. The writable
                // test and UPDATEFILE then go on using the path from an earlier round.
                QString fileName;
                fNetFileMode = 0;

                // Version
                const QString version = NetworkClientSettings().ClientVersion.isEmpty()
                                            ? IntToVersion(ProgramVersionNumber())
                                            : NetworkClientSettings().ClientVersion;
                const int vcode =
                    s.Command(QStringLiteral("VERSION ") + version + u' ' + GetClientComputerName());
                if (vcode == 200 || vcode == 238) {
                    // Both codes are followed by a line with the server's version. It has to be
                    // read even though only the number matters, or it would be taken as the answer
                    // to PASSMODE.
                    const QString serverVersion = s.ReadLine().trimmed();
                    if (VersionToInt(3, serverVersion) < 10000000) {
                        Status(1237);
                        throw ESessionEnd{NetworkVersionPause};
                    }
                } else if (vcode == 237 || vcode == 239) {
                    Status(vcode == 237 ? 1239 : 1240);
                    throw ESessionEnd{NetworkVersionPause};
                } else {
                    Status(1236);
                    throw ESessionEnd{times.RetryRegister};
                }

                // Password
                const int mode = s.Command(QStringLiteral("PASSMODE"));
                // Answer 242 skips the password altogether. With 241 the file's own password is
                // tried first and the user is asked only when there is none. Any other answer
                // counts as manual: the user is asked, and what they enter is not kept.
                if (mode != 242) {
                    const bool manual = mode != 241;
                    QString password;
                    bool have = false;
                    if (!Synchronize([&] { have = file->GetNetworkPassword(manual, password); }))
                        throw ESessionEnd{};
                    // A cancelled prompt and a refused password are kept apart: each has its own
                    // status and its own pause before the next attempt.
                    if (!have || password.isEmpty()) {
                        Status(1247);
                        throw ESessionEnd{times.RetryPassCancel};
                    }
                    // Only the stored form travels, and the line is never logged.
                    if (s.Command(QStringLiteral("PASS ") + TQozFile::StoredPasswordForm(password)) !=
                        200) {
                        Status(1246);
                        throw ESessionEnd{times.RetryPass};
                    }
                    if (!manual)
                        Synchronize([&] { file->KeepNetworkPassword(password); });
                    else
                        Synchronize([&] { file->NetworkPasswordAccepted(); });
                }
                // The first round of a session asks for the file with RELOAD. The flag drops only
                // once LoadFromStream has run and not reported the file busy, so a busy file or an
                // unreadable path asks for RELOAD again.
                bool mustReload = true;

                inLoop = true;
                while (!fTerminated && socket.state() == QAbstractSocket::ConnectedState) {
                    // Rights
                    switch (s.Command(QStringLiteral("CANWRITE"))) {
                    case 220: Status(1229, 1); break;
                    case 221: Status(1229, 0); break;
                    default: throw ESessionEnd{};
                    }
                    switch (s.Command(QStringLiteral("CANCONFIG"))) {
                    case 230: Status(1230, 1); break;
                    case 231: Status(1230, 0); break;
                    default: throw ESessionEnd{};
                    }
                    // An answer that is neither 200 nor 234 is passed over here, whereas the two
                    // rights above end the session when the answer is not understood.
                    switch (s.Command(QStringLiteral("GETDOSTATS"))) {
                    case 200: Status(1249, 1); break;
                    case 234: Status(1249, 0); break;
                    default: break;
                    }

                    // The file
                    auto load = [&](const QByteArray &bytes) {
                        bool reload = mustReload;
                        if (Synchronize([&] { reload = file->LoadFromStream(bytes, Location()); }))
                            mustReload = reload;
                    };
                    auto loadPath = [&](int answer) {
                        // Mode 0 means that the bytes came over the connection, 1 that the server
                        // named a path, 2 that the file's own local location is used. The log
                        // texts below count the two path modes from 0.
                        fNetFileMode = answer == 260 ? 1 : 2;
                        if (answer == 260) {
                            fileName = ExpandEnvVars(s.ReadLine().trimmed());
                        } else {
                            Synchronize([&] { fileName = file->LocalLocation(); });
                        }
                        QString error;
                        const QByteArray bytes = ReadPathFile(fileName, error);
                        if (bytes.isEmpty()) {
                            // Nothing is loaded over what the file holds.
                            LogText((answer == 260 ? QStringLiteral("Failed to read file mode 0: ")
                                                   : QStringLiteral("Failed to read file mode 1: ")) +
                                    error);
                            return;
                        }
                        load(bytes);
                    };
                    const int fcode = s.Command(mustReload ? QStringLiteral("GETFILE RELOAD")
                                                           : QStringLiteral("GETFILE"));
                    switch (fcode) {
                    case 200:
                        fNetFileMode = 0;
                        load(s.ReadStream());
                        break;
                    case 260:
                    case 261:
                        loadPath(fcode);
                        break;
                    // Nothing to load: the content, the mode and the path stay as the last round
                    // left them.
                    case 234:
                        break;
                    default:
                        throw ESessionEnd{};
                    }

                    // File state
                    if (fNetFileMode != 0) {
                        // Asked afresh each round, so a change of the file's write permission is
                        // noticed. W is 1 only for a file that exists and can't be written; a
                        // missing file gives 0.
                        const QFileInfo info(fileName);
                        Status(1227, info.exists() && !info.isWritable() ? 1 : 0);
                    } else {
                        switch (s.Command(QStringLiteral("FILESTAT"))) {
                        case 210: Status(1227, 0); break;
                        case 211: Status(1228); break;
                        case 212: Status(1227, 1); break;
                        case 214: {
                            const QString user = s.ReadLine();
                            // The name is set before the status is posted, so whoever handles
                            // status 1227 with L = 1 already finds the user in the file.
                            Synchronize([&] { file->SetBusyUser(user); });
                            Status(1227, 0, 1);
                            break;
                        }
                        default: throw ESessionEnd{};
                        }
                    }

                    // Queued commands
                    QString commands;
                    // This wait sets the pace of the rounds. With no command it lasts WaitTimeout,
                    // the list stays empty and the next round asks for rights and file again. A
                    // command cuts it short.
                    if (WaitForCommands(times.WaitTimeout))
                        Synchronize([&] { commands = file->GetCommands(); });
                    if (fTerminated)
                        break;
                    bool suspended = false;
                    for (const QString &raw : commands.split(u';', Qt::SkipEmptyParts)) {
                        const QString cmd = raw.trimmed();
                        if (cmd.isEmpty())
                            continue;
                        if (cmd == QLatin1String("SUSPEND")) {
                            socket.disconnectFromHost();
                            // The connection is closed for the length of the pause. Leaving both
                            // loops then leads to a new connection, which starts again with
                            // greeting, version and password.
                            Pause(times.SuspendTimeout);
                            suspended = true;
                            break;
                        }
                        if (cmd == QLatin1String("UPDATEFILE")) {
                            QByteArray xml;
                            bool fileOK = false;
                            Synchronize([&] { fileOK = file->GetXML(xml); });
                            // With a path mode the client writes the file itself and the server is
                            // not sent UPDATEFILE. Status 1242 reports success in both cases, so
                            // the file's side need not know which way was taken.
                            if (fNetFileMode != 0) {
                                if (fileOK) {
                                    QString error;
                                    if (!UsableServerPath(fileName, error)) {
                                        LogText(QStringLiteral("Failed to save file locally: ") + error);
                                    } else {
                                        TDurableSaveFile out(fileName);
                                        // The order matters: Commit is reached only when every
                                        // byte was written, so a short write is never committed.
                                        if (!out.open(QIODevice::WriteOnly) ||
                                            out.write(xml) != xml.size() || !out.Commit())
                                            LogText(QStringLiteral("Failed to save file locally: ") +
                                                    out.errorString());
                                        else
                                            Status(1242);
                                    }
                                }
                                continue;
                            }
                            if (!fileOK)
                                continue;
                            const int ucode = s.Command(cmd);
                            // The bytes may follow only after a 200. Sent after any other answer,
                            // they would be read by the server as command lines.
                            if (ucode == 200) {
                                s.WriteStream(xml);
                                Status(1242);
                            } else if (ucode == 256) {
                                Status(1251);
                            } else {
                                LogText(QStringLiteral("TCP Server Answer to ") + cmd +
                                        QStringLiteral(": ") + QString::number(ucode));
                            }
                            continue;
                        }
                        // The order of the tests below matters. TRYFILEMOD counts as refused
                        // (1244) only after 200, 256, 260 and 261 have been dealt with, and the
                        // general log entry comes last.
                        const int code = s.Command(cmd);
                        if (code == 200 && cmd.startsWith(QLatin1String("GETFILE"))) {
                            fNetFileMode = 0;
                            load(s.ReadStream());
                        } else if (code == 200 && cmd == QLatin1String("TRYFILEMOD")) {
                            Status(1243);
                        } else if (code == 256) {
                            Status(1251);
                        } else if (code == 260 || code == 261) {
                            loadPath(code);
                        } else if (cmd == QLatin1String("TRYFILEMOD")) {
                            Status(1244);
                        } else if (code != 200) {
                            // Only the first word is logged: "STATS 3 1.50" appears as STATS.
                            LogText(QStringLiteral("TCP Server Answer to ") + cmd.section(u' ', 0, 0) +
                                    QStringLiteral(": ") + QString::number(code));
                        }
                    }
                    if (suspended)
                        break;
                }
            } catch (const ESessionEnd &end) {
                pauseAfter = end.pause;
            } catch (const ENetComm &e) {
                const QString text = QString::fromUtf8(e.what());
                if (inLoop) {
                    Status(1226);
                    LogText(QStringLiteral("TCP Client Communication Error (Communication Loop): ") + text);
                } else {
                    Status(1236);
                    LogText(QStringLiteral("TCP Client Communication Error (Main Loop): ") + text);
                }
            } catch (const std::exception &e) {
                LogText(QLatin1String(inLoop ? "TCP Client Thread General Error (Communication Loop): "
                                             : "TCP Client Thread General Error (Main Loop): ") +
                        QString::fromUtf8(e.what()));
            }
            socket.abort();
        }
        Status(1225);
        // The two pauses add up: a refused password waits RetryPass and then RetryConnect. Both
        // end early on a stop.
        if (pauseAfter > 0)
            Pause(pauseAfter);
        if (!fTerminated)
            Pause(times.RetryConnect);
    }
}

// ---------------------------------------------------------------- the file's side

void TQozFile::CreateNetworkConnection()
{
    if (fBlockReason != 16)
        SetBlockReason(brNotLoaded);
    if (fServerLocation.trimmed().isEmpty()) {
        SetBlockReason(brNoServerLocation);
        return;
    }
    QString host;
    quint16 port = DefaultServerPort;
    SplitServerLocation(fServerLocation, host, port);
    // A connection that has already loaded the file from the same server is kept. Without this,
    // each call would drop a working session and fetch everything again.
    if (fFullyConnected && fConnection && fConnection->Location() == ServerLocationText(host, port))
        return;
    LogMessage(QStringLiteral("Network -> Creating new Network Connection: ") + fServerLocation, 0);
    WaitSend = false;
    CanChangeOK = ncsBAD;
    // The old thread is joined before the fields are reset. As Status posts nothing once a stop is
    // asked for, no 1225 comes from it, and the connected flags must be cleared by hand here.
    EndNetworkConnection();
    fConnected = false;
    fFullyConnected = false;
    fCommands.clear();
    // Set before the new thread exists, because its first status is compared with this text.
    // Statuses of another server still waiting in the queue are dropped by the same comparison.
    ConnectionServer = ServerLocationText(host, port);
    fConnection = std::make_unique<TTCPClientThread>(this, host, port);
}

void TQozFile::EndNetworkConnection()
{
    if (!fConnection)
        return;
    fConnection->Stop(true);
    fConnection.reset();
}

void TQozFile::SendNetworkCommand(const QString &Command)
{
    if (Command == QLatin1String("GETFILE RELOAD"))
        LogMessage(QStringLiteral("Network -> Sending file reload request"), 0);
    // The text is added before the signal, so a session that wakes finds the command. The
    // semicolon is the separator on which Execute splits, so a command must not contain one.
    fCommands += Command + u';';
    if (fConnection)
        fConnection->SignalCommands();
}

QString TQozFile::GetCommands()
{
    // The swap empties the queue as it is read, so each command is handed out once. The session
    // calls this through Synchronize and not directly.
    QString out;
    out.swap(fCommands);
    return out;
}

bool TQozFile::FileBusyForNetwork() const
{
    return fLoading || fSaving || IsFileClearing() || fChangeCount > 0;
}

bool TQozFile::LoadFromStream(const QByteArray &Bytes, const QString &Server)
{
    // True asks the session to request the file with RELOAD in the next round. The test comes
    // before Clear, so a file in the middle of a load, save or change is not emptied under the
    // user.
    if (FileBusyForNetwork()) {
        LogMessage(QStringLiteral("Network -> File busy, the next round reloads it"), 0);
        return true;
    }
    // What does not look like a phrase file never replaces what is shown.
    if (Bytes.isEmpty() || !(Bytes.startsWith("PK\x03\x04") || Bytes.startsWith("PK\x05\x06"))) {
        LogMessage(QStringLiteral("Network -> The server %1 sent %2; the file stays as it was")
                       .arg(Server, Bytes.isEmpty() ? QStringLiteral("an empty file")
                                                    : QStringLiteral("no phrase file")),
                   1);
        return false;
    }
    // From here on the present content is gone and every path has to end with something shown: the
    // new file, or the cache copy when the bytes can't be read. The handlers catch the errors so
    // that EndUpdate and status 1232 still follow.
    TMainFile *main = Main();
    Clear(true);
    SetCacheLoaded(false);
    SetBlockReason(brNone);
    DoStatusMsg(1231, 0, 0);
    fRealLoading = true;
    if (main)
        main->BeginUpdate();
    bool ok = false;
    try {
        fLastFileDate = QDateTime::currentDateTimeUtc();
        ok = LoadFromArchiveBytes(Bytes, true);
        if (ok)
            ResetPasswordPrompts();
    } catch (const EQozPassError &) {
        SetBlockReason(brWrongPassword);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Network -> The file from the server %1 could not be read: %2")
                       .arg(Server, QString::fromUtf8(e.what())),
                   1);
    }
    if (main)
        main->EndUpdate();
    fRealLoading = false;
    DoStatusMsg(1232, 0, 0);
    if (ok) {
        SetBlockReason(brNone);
        // Set by a good load and not by the connection alone. CreateNetworkConnection keeps only
        // such a connection, and SetConnected saves the cache copy only after one.
        fFullyConnected = true;
        fVersionRefused = false;
        fModified = false;
        // The server's bytes are the cache copy as they are: nothing is
        // packed again.
        if (!WriteNetworkCache(Bytes))
            SaveCacheFile();
    } else {
        // The cache copy shows again: nothing of the last good state is lost.
        const int reason = fBlockReason;
        LoadCacheFile();
        // A wrong password is put back as the reason whatever the cache load left there, so the
        // user still learns why the server's file is not shown.
        if (reason == brWrongPassword)
            SetBlockReason(reason);
    }
    if (main) {
        // Sent after a failure as well, since the content was cleared and the cache copy may now
        // stand in its place.
        Fire(main->Events.OnDataUpdated, this);
        Fire(main->Events.OnNetworkFileStateChange, this);
    }
    return false;
}

bool TQozFile::WriteNetworkCache(const QByteArray &Bytes)
{
    const QString cache = CachePath();
    // No cache path, or a folder that can't be made, returns false, and LoadFromStream then falls
    // back on SaveCacheFile.
    if (cache.isEmpty() || !QDir().mkpath(QFileInfo(cache).absolutePath()))
        return false;
    TDurableSaveFile out(cache);
    return out.open(QIODevice::WriteOnly) && out.write(Bytes) == Bytes.size() && out.Commit();
}

bool TQozFile::GetXML(QByteArray &Out)
{
    Out.clear();
    // Bytes already waiting in fPendingUpload go first and are used up by the swap. The file is
    // written out anew only when there are none. An empty result counts as failure, so no empty
    // file is sent or saved.
    if (!fPendingUpload.isEmpty())
        Out.swap(fPendingUpload);
    const bool ok = !Out.isEmpty() || (WriteToStream(Out) && !Out.isEmpty());
    if (ok) {
        WaitSend = false;
        fModified = false;
    }
    return ok;
}

bool TQozFile::GetFirstPassword()
{
    // True once, then false until a lost connection or ToggleOffline sets the flag again.
    const bool first = fFirstPassword;
    fFirstPassword = false;
    return first;
}

bool TQozFile::GetNetworkPassword(bool Manual, QString &Password)
{
    Password.clear();
    if (!Manual) {
        Password = this->Password();
        if (!Password.isEmpty())
            return true;
    }
    // The handler writes its answer into Password and learns from LastWrong whether the last one
    // was refused. With no handler, or a cancelled prompt, Password stays empty and the session
    // ends with status 1247.
    if (TMainFile *main = Main())
        Fire(main->Events.OnPasswordNeeded, this, LastWrong, Password);
    return !Password.isEmpty();
}

void TQozFile::KeepNetworkPassword(const QString &Password)
{
    fSavedLoadPwd = StoredPasswordForm(Password);
    NetworkPasswordAccepted();
}

void TQozFile::NetworkPasswordAccepted()
{
    LastWrong = false;
    // The password is right but no content has arrived yet, so the reason becomes "not loaded".
    // LoadFromStream clears it once the file is read.
    if (fBlockReason == brWrongPassword)
        SetBlockReason(brNotLoaded);
}

void TQozFile::SetBusyUser(const QString &User)
{
    fBusyUser = User;
}

void TQozFile::DoNetworkStatus(int StatusID, qintptr W, const QString &Server, qintptr L)
{
    // Example: after a move from srv1 to srv2, a status that srv1's thread had already queued
    // still arrives here and is dropped. An empty ConnectionServer lets every status through.
    if (!ConnectionServer.isEmpty() && ConnectionServer != Server) {
        LogMessage(QStringLiteral("Message from old connection ignored: ") + Server, 0);
        return;
    }
    DoStatusMsg(StatusID, W, L);
}

void TQozFile::SetConnected(bool Value)
{
    if (!Value) {
        CanChangeOK = ncsBAD;
        WaitSend = false;
    }
    TMainFile *main = Main();
    // A connect always runs this block, a disconnect only when the file was connected. A repeated
    // failure to connect therefore fires no second event and goes on to the cache test at the end.
    if (Value || Value != fConnected) {
        fConnected = Value;
        if (main)
            Fire(Value ? main->Events.OnNetworkConnected : main->Events.OnNetworkDisconnected, this);
        if (!Value && IsNetwork()) {
            // Read before the cache is saved or loaded, so that whatever those calls do to the
            // block reason can't hide a refused password.
            const bool wrongPassword = fBlockReason == brWrongPassword;
            if (fFullyConnected) {
                // What the server last sent stays, now as the cache copy.
                SaveCacheFile();
                SetCacheLoaded(true);
                fFullyConnected = false;
                fFirstPassword = true;
            } else if (!fCacheLoaded) {
                LoadCacheFile();
            }
            // A refused password stays the reason the file is blocked.
            SetBlockReason(wrongPassword ? brWrongPassword : brNotLoaded);
            if (main)
                Fire(main->Events.OnNetworkFileStateChange, this);
        }
        return;
    }
    if (!fCacheLoaded && QFileInfo::exists(CachePath()))
        SetBlockReason(brCacheCopyExists);
}

void TQozFile::ToggleOffline()
{
    fTempCacheLoaded = false;
    if (fCacheLoaded) {
        // Going back online counts as a first password request again, just as after a lost
        // connection.
        fFirstPassword = true;
        Refresh(false);
        return;
    }
    // Saved before it is loaded again below, so the offline copy starts from what is shown now and
    // not from an older cache file.
    SaveCacheFile();
    SetCacheLoaded(true);
    SetBlockReason(brNotReadable);
    LoadCacheFile();
}

void TQozFile::SendNetworkStats(int Count, double Value)
{
    // Two decimals with a point, whatever the user's locale: 3 and 1.5 give "STATS 3 1.50".
    SendNetworkCommand(QStringLiteral("STATS %1 %2").arg(Count).arg(Value, 0, 'f', 2));
}

} // namespace bvx
