#pragma once
// The far side of a mail server for tests: a loopback SMTP listener on its
// own thread that takes every mail and keeps its envelope and text. Plain
// text only; the tests' accounts say so. Given a user and password, it asks
// for a login (AUTH PLAIN or LOGIN) before it takes a mail.
#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <utility>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bvx::test
{

struct TSunkMail {
    QByteArray From;
    QList<QByteArray> Recipients;
    QByteArray Data;
};

class TMailSink
{
public:
    TMailSink(QByteArray User = QByteArray(), QByteArray Password = QByteArray())
        : fUser(std::move(User)), fPassword(std::move(Password))
    {
        fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(fListen, 4) != 0 ||
            ::getsockname(fListen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        fPort = ntohs(a.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TMailSink()
    {
        fStop = true;
        ::shutdown(fListen, SHUT_RDWR);
        ::close(fListen);
        if (fThread.joinable())
            fThread.join();
    }
    int Port() const { return fPort; }
    QList<TSunkMail> Mails() const
    {
        std::lock_guard<std::mutex> l(fMutex);
        return fMails;
    }
    // The logins tried: "user:password" each, as the client sent them.
    QList<QByteArray> Logins() const
    {
        std::lock_guard<std::mutex> l(fMutex);
        return fLogins;
    }

private:
    static bool ReadLine(int Fd, QByteArray &Buffer, QByteArray &Line)
    {
        while (true) {
            const qsizetype at = Buffer.indexOf("\r\n");
            if (at >= 0) {
                Line = Buffer.left(at);
                Buffer.remove(0, at + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::read(Fd, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            Buffer.append(chunk, n);
        }
    }
    static void Say(int Fd, const char *Text) { (void)!::write(Fd, Text, strlen(Text)); }
    void Serve()
    {
        while (!fStop) {
            const int fd = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            Session(fd);
            ::close(fd);
        }
    }
    void Session(int Fd)
    {
        QByteArray buffer, line;
        TSunkMail mail;
        bool loggedIn = fUser.isEmpty();
        Say(Fd, "220 sink ESMTP\r\n");
        while (ReadLine(Fd, buffer, line)) {
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO")
                Say(Fd, fUser.isEmpty() ? "250-sink\r\n250 8BITMIME\r\n"
                                        : "250-sink\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
            else if (verb == "AUTH") {
                loggedIn = Login(Fd, buffer, line);
                Say(Fd, loggedIn ? "235 welcome\r\n" : "535 login refused\r\n");
            } else if (!loggedIn && (verb == "MAIL" || verb == "RCPT" || verb == "DATA"))
                Say(Fd, "530 login first\r\n");
            else if (verb == "MAIL") {
                mail = TSunkMail();
                mail.From = line.mid(line.indexOf(':') + 1).trimmed();
                Say(Fd, "250 OK\r\n");
            } else if (verb == "RCPT") {
                mail.Recipients << line.mid(line.indexOf(':') + 1).trimmed();
                Say(Fd, "250 OK\r\n");
            } else if (verb == "DATA") {
                Say(Fd, "354 go on\r\n");
                while (ReadLine(Fd, buffer, line) && line != ".")
                    mail.Data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                {
                    std::lock_guard<std::mutex> l(fMutex);
                    fMails << mail;
                }
                Say(Fd, "250 queued\r\n");
            } else if (verb == "QUIT") {
                Say(Fd, "221 bye\r\n");
                return;
            } else
                Say(Fd, "250 OK\r\n");
        }
    }

    // AUTH PLAIN [initial] or AUTH LOGIN; true when user and password match.
    bool Login(int Fd, QByteArray &Buffer, const QByteArray &Command)
    {
        const QList<QByteArray> words = Command.simplified().split(' ');
        const QByteArray mech = words.value(1).toUpper();
        QByteArray user, password;
        QByteArray answer;
        if (mech == "PLAIN") {
            answer = words.value(2);
            if (answer.isEmpty()) {
                Say(Fd, "334 \r\n");
                if (!ReadLine(Fd, Buffer, answer))
                    return false;
            }
            const QList<QByteArray> parts = QByteArray::fromBase64(answer).split('\0');
            user = parts.value(1);
            password = parts.value(2);
        } else if (mech == "LOGIN") {
            Say(Fd, "334 VXNlcm5hbWU6\r\n");
            if (!ReadLine(Fd, Buffer, answer))
                return false;
            user = QByteArray::fromBase64(answer);
            Say(Fd, "334 UGFzc3dvcmQ6\r\n");
            if (!ReadLine(Fd, Buffer, answer))
                return false;
            password = QByteArray::fromBase64(answer);
        } else
            return false;
        {
            std::lock_guard<std::mutex> l(fMutex);
            fLogins << user + ':' + password;
        }
        return user == fUser && password == fPassword;
    }

    QByteArray fUser, fPassword;
    QList<QByteArray> fLogins;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
    mutable std::mutex fMutex;
    QList<TSunkMail> fMails;
};

} // namespace bvx::test
