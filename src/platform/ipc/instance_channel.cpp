#include "platform/ipc/instance_channel.h"

#include "platform/ipc/named_objects.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace bvx
{

namespace
{

constexpr int kHeader = 12; // length, kind, code

QByteArray Frame(TFrameKind Kind, quint32 Code, const QString &Text)
{
    const QByteArray payload(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
    QByteArray out(kHeader, '\0');
    qToLittleEndian<quint32>(quint32(8 + payload.size()), out.data());
    qToLittleEndian<quint32>(quint32(Kind), out.data() + 4);
    qToLittleEndian<quint32>(Code, out.data() + 8);
    return out + payload;
}

// Blocking read of exactly N bytes.
bool ReadExact(QLocalSocket &S, char *Out, qint64 N, int TimeoutMs)
{
    qint64 got = 0;
    while (got < N) {
        if (S.bytesAvailable() == 0 && !S.waitForReadyRead(TimeoutMs))
            return false;
        const qint64 r = S.read(Out + got, N - got);
        if (r < 0)
            return false;
        got += r;
    }
    return true;
}

// Connects to Path and writes a whole frame; false when nobody listens.
bool ConnectAndSend(QLocalSocket &S, const QString &Path, const QByteArray &FrameBytes, int TimeoutMs)
{
    if (Path.isEmpty())
        return false;
    S.connectToServer(Path);
    if (!S.waitForConnected(TimeoutMs))
        return false;
    S.write(FrameBytes);
    while (S.bytesToWrite() > 0)
        if (!S.waitForBytesWritten(TimeoutMs))
            return false;
    return true;
}

bool Deliver(const QString &Path, const QByteArray &FrameBytes, bool WantAnswer, qint64 *Answer,
             int TimeoutMs)
{
    QLocalSocket s;
    if (!ConnectAndSend(s, Path, FrameBytes, TimeoutMs))
        return false;
    if (!WantAnswer) {
        s.disconnectFromServer();
        return true;
    }
    char header[kHeader];
    if (!ReadExact(s, header, kHeader, TimeoutMs))
        return false;
    if (qFromLittleEndian<quint32>(header + 4) != quint32(TFrameKind::Answer))
        return false;
    if (Answer)
        *Answer = qint32(qFromLittleEndian<quint32>(header + 8));
    return true;
}

} // namespace

QString InstanceSocketPath(const QString &Name)
{
    const QString folder = NamedObjectFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + Name;
}

qint64 PeerUid(int Fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    return qint64(cred.uid);
}

TInstanceServer::TInstanceServer(QObject *Parent) : QObject(Parent)
{
    fWatch = new QTimer(this);
    fWatch->setInterval(2000);
    connect(fWatch, &QTimer::timeout, this, &TInstanceServer::CheckListening);
}

TInstanceServer::~TInstanceServer() { Close(); }

bool TInstanceServer::Listen(const QString &Path)
{
    Close();
    fPath = Path;
    if (!StartListening()) {
        fPath.clear();
        return false;
    }
    fWatch->start();
    return true;
}

bool TInstanceServer::StartListening()
{
    fServer = std::make_unique<QLocalServer>();
    fServer->setSocketOptions(QLocalServer::UserAccessOption);
    // The folder is ours (0700), so an existing file is a socket left by a
    // program that ended without closing it; the caller holds the instance lock.
    QLocalServer::removeServer(fPath);
    if (!fServer->listen(fPath)) {
        fServer.reset();
        return false;
    }
    connect(fServer.get(), &QLocalServer::newConnection, this, &TInstanceServer::Accept);
    return true;
}

bool TInstanceServer::Listening() const { return fServer && fServer->isListening(); }

void TInstanceServer::CheckListening()
{
    // An accept that failed (no descriptor left) ends the listening and
    // removes the socket file: a second start and -shutdown would find nobody.
    if (fPath.isEmpty() || Listening())
        return;
    if (OnRejected)
        OnRejected(QStringLiteral("Command socket closed, listening again"));
    fServer.reset();
    StartListening();
}

void TInstanceServer::Close()
{
    if (fWatch)
        fWatch->stop();
    for (QLocalSocket *s : std::exchange(fConnections, {})) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    if (fServer) {
        fServer->close();
        fServer.reset();
    }
    fPath.clear();
}

void TInstanceServer::Accept()
{
    while (fServer && fServer->hasPendingConnections()) {
        QLocalSocket *s = fServer->nextPendingConnection();
        const qint64 uid = PeerUid(int(s->socketDescriptor()));
        if (uid != qint64(::getuid())) {
            if (OnRejected)
                OnRejected(QStringLiteral("Connection of user %1 refused").arg(uid));
            s->abort();
            s->deleteLater();
            continue;
        }
        // Room for the new one: the oldest goes.
        while (fConnections.size() >= kMaxConnections) {
            QLocalSocket *old = fConnections.takeFirst();
            old->disconnect(this);
            old->abort();
            old->deleteLater();
        }
        fConnections.append(s);
        auto *idle = new QTimer(s);
        idle->setSingleShot(true);
        idle->setInterval(fIdleMs);
        connect(idle, &QTimer::timeout, s, [s] { s->abort(); });
        connect(s, &QLocalSocket::readyRead, this, [this, s, idle] {
            idle->start();
            ReadFrames(s);
        });
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            fConnections.removeOne(s);
            s->deleteLater();
        });
        idle->start();
        ReadFrames(s);
    }
}

void TInstanceServer::ReadFrames(QLocalSocket *S)
{
    while (S->bytesAvailable() >= kHeader) {
        char header[kHeader];
        S->peek(header, kHeader);
        const quint32 length = qFromLittleEndian<quint32>(header);
        const quint32 kind = qFromLittleEndian<quint32>(header + 4);
        const quint32 code = qFromLittleEndian<quint32>(header + 8);
        if (length < 8 || length - 8 > kMaxCopyDataBytes || (length - 8) % 2 != 0 ||
            (kind != quint32(TFrameKind::CopyData) && kind != quint32(TFrameKind::Post) &&
             kind != quint32(TFrameKind::Request))) {
            if (OnRejected)
                OnRejected(QStringLiteral("Malformed command frame"));
            S->abort();
            return;
        }
        if (S->bytesAvailable() < qint64(4 + length))
            return; // the rest comes later
        S->skip(kHeader);
        const QByteArray payload = S->read(length - 8);
        const QString text(reinterpret_cast<const QChar *>(payload.constData()), payload.size() / 2);
        if (kind == quint32(TFrameKind::Post)) {
            if (OnPost)
                OnPost(code);
            continue;
        }
        if (kind == quint32(TFrameKind::Request)) {
            const TRequestAnswer a = OnRequest ? OnRequest(code) : TRequestAnswer();
            QByteArray payload;
            if (a.HasText) {
                payload.resize(4);
                qToLittleEndian<quint32>(a.Data, payload.data());
                payload.append(reinterpret_cast<const char *>(a.Text.utf16()), a.Text.size() * 2);
                payload.append(2, '\0');
            }
            QByteArray out(kHeader, '\0');
            qToLittleEndian<quint32>(quint32(8 + payload.size()), out.data());
            qToLittleEndian<quint32>(quint32(TFrameKind::Reply), out.data() + 4);
            qToLittleEndian<quint32>(quint32(a.Result), out.data() + 8);
            S->write(out + payload);
            S->flush();
            continue;
        }
        const qint64 answer = OnCopyData ? OnCopyData(code, text) : 0;
        S->write(Frame(TFrameKind::Answer, quint32(answer), QString()));
        S->flush();
    }
}

bool SendCopyDataTo(const QString &Path, quint32 Code, const QString &Text, qint64 *Answer, int TimeoutMs)
{
    if (quint64(Text.size()) * 2 > kMaxCopyDataBytes)
        return false;
    return Deliver(Path, Frame(TFrameKind::CopyData, Code, Text), true, Answer, TimeoutMs);
}

bool PostMessageTo(const QString &Path, quint32 Msg, int TimeoutMs)
{
    return Deliver(Path, Frame(TFrameKind::Post, Msg, QString()), false, nullptr, TimeoutMs);
}

bool RequestFrom(const QString &Path, quint32 Msg, TRequestAnswer *Answer, int TimeoutMs)
{
    QLocalSocket s;
    if (!ConnectAndSend(s, Path, Frame(TFrameKind::Request, Msg, QString()), TimeoutMs))
        return false;
    char header[kHeader];
    if (!ReadExact(s, header, kHeader, TimeoutMs))
        return false;
    const quint32 length = qFromLittleEndian<quint32>(header);
    if (qFromLittleEndian<quint32>(header + 4) != quint32(TFrameKind::Reply) || length < 8 ||
        length - 8 > kMaxCopyDataBytes + 6)
        return false;
    QByteArray payload(qsizetype(length - 8), '\0');
    if (!payload.isEmpty() && !ReadExact(s, payload.data(), payload.size(), TimeoutMs))
        return false;
    TRequestAnswer a;
    a.Result = qint32(qFromLittleEndian<quint32>(header + 8));
    if (payload.size() >= 4) {
        a.HasText = true;
        a.Data = qFromLittleEndian<quint32>(payload.constData());
        const qsizetype chars = (payload.size() - 4) / 2;
        a.Text = QString(reinterpret_cast<const QChar *>(payload.constData() + 4), chars);
        if (a.Text.endsWith(QChar(0)))
            a.Text.chop(1);
    }
    if (Answer)
        *Answer = a;
    return true;
}

} // namespace bvx
