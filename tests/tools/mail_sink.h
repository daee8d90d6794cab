#pragma once
// The far side of a mail server for tests: a loopback SMTP listener on its
// own thread that takes every mail and keeps its envelope and text. Plain
// text only; the tests' accounts say so.
#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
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
    TMailSink()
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
        Say(Fd, "220 sink ESMTP\r\n");
        while (ReadLine(Fd, buffer, line)) {
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO")
                Say(Fd, "250-sink\r\n250 8BITMIME\r\n");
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

    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
    mutable std::mutex fMutex;
    QList<TSunkMail> fMails;
};

} // namespace bvx::test
