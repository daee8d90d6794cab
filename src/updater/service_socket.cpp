#include "updater/service_socket.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace bvx
{

namespace
{

constexpr char kInstall[] = "install";
constexpr quint32 kMaxFrame = 64;
constexpr int kMaxFds = 8;

bool FillAddress(const QString &Path, sockaddr_un &Addr)
{
    const QByteArray p = QFile::encodeName(Path);
    if (p.isEmpty() || size_t(p.size()) >= sizeof Addr.sun_path)
        return false;
    std::memset(&Addr, 0, sizeof Addr);
    Addr.sun_family = AF_UNIX;
    std::memcpy(Addr.sun_path, p.constData(), size_t(p.size()));
    return true;
}

void SetTimeouts(int Fd, int TimeoutMs)
{
    timeval tv{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(Fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Sends or receives all Size bytes; false when the peer went or timed out.
bool TransferAll(int Fd, char *Data, size_t Size, bool Send)
{
    while (Size > 0) {
        const ssize_t n = Send ? ::send(Fd, Data, Size, MSG_NOSIGNAL) : ::recv(Fd, Data, Size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        Data += n;
        Size -= size_t(n);
    }
    return true;
}

} // namespace

QString DefaultServiceSocket() { return QStringLiteral("/run/brevantix-update/socket"); }

bool SendInstallRequest(const QString &SocketPath, int Fd, quint32 *Answer, int TimeoutMs)
{
    sockaddr_un addr;
    if (Fd < 0 || !FillAddress(SocketPath, addr))
        return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    SetTimeouts(s, TimeoutMs);
    bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    if (ok) {
        QByteArray frame(4, '\0');
        qToLittleEndian<quint32>(quint32(sizeof kInstall - 1), frame.data());
        frame.append(kInstall, sizeof kInstall - 1);
        iovec iov{frame.data(), size_t(frame.size())};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &Fd, sizeof(int));
        ssize_t sent;
        do
            sent = ::sendmsg(s, &msg, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        ok = sent >= 0 && (sent == frame.size() ||
                           TransferAll(s, frame.data() + sent, size_t(frame.size() - sent), true));
    }
    char reply[8];
    ok = ok && TransferAll(s, reply, sizeof reply, false) && qFromLittleEndian<quint32>(reply) == 4;
    if (ok && Answer)
        *Answer = qFromLittleEndian<quint32>(reply + 4);
    ::close(s);
    return ok;
}

int ListenServiceSocket(const QString &SocketPath, QString *Message)
{
    auto fail = [Message](const QString &Why) {
        if (Message)
            *Message = Why;
        return -1;
    };
    sockaddr_un addr;
    if (!FillAddress(SocketPath, addr))
        return fail(QStringLiteral("Socket path is not usable"));
    // The folder must be ours and writable by nobody else, or another user
    // could put his own socket in the service's place.
    const QByteArray folder = QFile::encodeName(QFileInfo(SocketPath).absolutePath());
    if (::mkdir(folder.constData(), 0755) != 0 && errno != EEXIST)
        return fail(QStringLiteral("Socket folder cannot be made"));
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 022) != 0)
        return fail(QStringLiteral("Socket folder is not the service's own"));
    if (::lstat(addr.sun_path, &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return fail(QStringLiteral("Socket path is taken by another file"));
        ::unlink(addr.sun_path);
    }
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return fail(QStringLiteral("Socket cannot be made"));
    if (::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::chmod(addr.sun_path, 0666) != 0 || ::listen(s, 16) != 0) {
        ::close(s);
        return fail(QStringLiteral("Socket cannot listen: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    return s;
}

TServiceAnswer ReadInstallRequest(int Conn, TReceivedRequest &Request, int TimeoutMs)
{
    SetTimeouts(Conn, TimeoutMs);
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(Conn, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return saMalformed;
    std::vector<int> fds;
    QByteArray data;
    bool broken = false;
    // The frame is small; read until it is whole, collecting descriptors.
    while (!broken) {
        if (data.size() >= 4) {
            const quint32 n = qFromLittleEndian<quint32>(data.constData());
            if (n > kMaxFrame) {
                broken = true;
                break;
            }
            if (quint32(data.size()) >= 4 + n)
                break;
        }
        char buf[kMaxFrame + 4];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
        iovec iov{buf, sizeof buf - size_t(data.size())};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(Conn, &msg, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            broken = true;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); got > 0 && c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                fds.push_back(fd);
            }
        }
        if (got > 0 && (msg.msg_flags & MSG_CTRUNC))
            broken = true;
        if (got > 0)
            data.append(buf, got);
    }
    const bool wellFormed = !broken && data.size() == qsizetype(4 + sizeof kInstall - 1) &&
                            data.mid(4) == QByteArray(kInstall) && fds.size() == 1;
    if (!wellFormed) {
        for (int fd : fds)
            ::close(fd);
        return saMalformed;
    }
    struct stat st {};
    if (::fstat(fds[0], &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fds[0]);
        return saNotAFile;
    }
    Request.Fd = fds[0];
    Request.Uid = cred.uid;
    Request.Gid = cred.gid;
    Request.Pid = cred.pid;
    return saAccepted;
}

void WriteServiceAnswer(int Conn, TServiceAnswer Answer)
{
    char reply[8];
    qToLittleEndian<quint32>(4, reply);
    qToLittleEndian<quint32>(quint32(Answer), reply + 4);
    TransferAll(Conn, reply, sizeof reply, true);
}

} // namespace bvx
