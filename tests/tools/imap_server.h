#pragma once
// A real IMAP server for tests: Debian's dovecot in the foreground with a
// private configuration in a temporary folder, one user with a plain-text
// password, an INBOX and a "Sent Items" folder, listening on a free loopback
// port without TLS (the tests' accounts say so). Valid() is false when
// dovecot is not installed or does not start.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bvx::test
{

class TDovecotServer
{
public:
    TDovecotServer(const QByteArray &User, const QByteArray &Password)
    {
        const QString dovecot = QStringLiteral("/usr/sbin/dovecot");
        if (!fDir.isValid() || !QFile::exists(dovecot) || (fPort = FreePort()) == 0)
            return;
        // The mail belongs to the user running the tests; root's mail to nobody
        // (dovecot never gives mail to uid 0).
        const uid_t uid = ::getuid() == 0 ? 65534 : ::getuid();
        const gid_t gid = ::getuid() == 0 ? 65534 : ::getgid();
        const QString d = fDir.path();
        ::chmod(QFile::encodeName(d).constData(), 0755);
        for (const char *sub : {"run", "state", "home"})
            QDir().mkpath(d + u'/' + QLatin1String(sub));
        if (::chown(QFile::encodeName(d + "/home").constData(), uid, gid) != 0 && ::getuid() == 0)
            return;
        Write(d + "/users", User + ":{PLAIN}" + Password + "\n");
        Write(d + "/dovecot.conf", QStringLiteral(R"(protocols = imap
listen = 127.0.0.1
base_dir = %1/run
state_dir = %1/state
log_path = %1/log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
first_valid_uid = 1
mail_location = maildir:%1/home/%u/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN %1/users
}
userdb {
  driver = static
  args = uid=%2 gid=%3 home=%1/home/%u
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = %4
  }
  inet_listener imaps {
    port = 0
  }
  chroot =
}
service anvil {
  chroot =
}
namespace inbox {
  inbox = yes
  mailbox "Sent Items" {
    special_use = \Sent
    auto = create
  }
}
)")
                                   .arg(d)
                                   .arg(uid)
                                   .arg(gid)
                                   .arg(fPort)
                                   .toUtf8());
        fServer.setProcessChannelMode(QProcess::MergedChannels);
        fServer.start(dovecot, {QStringLiteral("-F"), QStringLiteral("-c"), d + "/dovecot.conf"});
        if (!fServer.waitForStarted())
            return;
        QElapsedTimer t;
        t.start();
        while (!Accepts() && fServer.state() == QProcess::Running && t.elapsed() < 20000)
            QThread::msleep(20);
        fValid = fServer.state() == QProcess::Running && Accepts();
    }
    ~TDovecotServer()
    {
        if (fServer.state() == QProcess::NotRunning)
            return;
        fServer.terminate();
        if (!fServer.waitForFinished(10000))
            fServer.kill();
        fServer.waitForFinished(5000);
    }
    bool Valid() const { return fValid; }
    int Port() const { return fPort; }
    // What went wrong, for a skipped or failed test.
    QString Log() const
    {
        QFile f(fDir.filePath("log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    static void Write(const QString &Name, const QByteArray &Text)
    {
        QFile f(Name);
        if (f.open(QIODevice::WriteOnly))
            f.write(Text);
    }
    static int FreePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (s >= 0)
            ::close(s);
        return port;
    }
    bool Accepts() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(fPort));
        const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        if (s >= 0)
            ::close(s);
        return ok;
    }

    QTemporaryDir fDir;
    QProcess fServer;
    int fPort = 0;
    bool fValid = false;
};

} // namespace bvx::test
