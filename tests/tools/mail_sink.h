/*
 * Two small servers, one speaking SMTP and one IMAP, run inside the test process on a shared base
 * that accepts loopback connections on a background thread and hands each socket to the server's
 * Session. Session reads commands ending in CRLF through a buffer that lives as long as the
 * connection, and answers over the same socket. What clients send is stored under fMutex, and the
 * test thread gets it back through getters that take the same lock. The constructors start the
 * thread and the derived destructors stop it, while Port() tells a test where to connect.
 */
#pragma once
// The far side of a mail server for tests: a loopback SMTP listener on its
// own thread that takes every mail and keeps its envelope and text. Plain
// text only; the tests' accounts say so. Given a user and password, it asks
// for a login (AUTH PLAIN or LOGIN) before it takes a mail.
#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bvx::test
{

// A loopback listener on its own thread: each connection runs Session in
// turn until the listener closes.
class TLoopbackListener
{
public:
    // Stays 0 when the listener could not be set up, which is the only sign of that failure.
    int Port() const { return fPort; }

protected:
    // Call it from the body of the derived constructor: the new thread may run Session at once, so
    // the members Session uses must already be initialised.
    void Listen(std::function<void(int Fd)> Session)
    {
        fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, so the kernel picks a free one at bind; getsockname
        // then writes the real port back into it.
        socklen_t len = sizeof a;
        if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(fListen, 4) != 0 ||
            ::getsockname(fListen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        fPort = ntohs(a.sin_port);
        fThread = std::thread([this, Session = std::move(Session)] {
            while (true) {
                const int fd = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
                // Shutting the listening socket down makes accept4 fail, which is how the thread
                // ends.
                if (fd < 0)
                    return;
                // Session must not close the descriptor, as the loop does that afterwards. A
                // second client waits in the backlog until this call returns.
                Session(fd);
                ::close(fd);
            }
        });
    }
    // The first call of the serving class's destructor.
    void StopListening()
    {
        ::shutdown(fListen, SHUT_RDWR);
        ::close(fListen);
        // No thread exists when Listen gave up early, and joining one then would throw.
        if (fThread.joinable())
            fThread.join();
    }
    // Takes one line off the front of Buffer, without its CRLF, and reads from the socket only
    // when no full line is there. With "A\r\nB\r\n" in Buffer, Line becomes "A" and "B\r\n" stays
    // for the next call, so the same Buffer must be passed for the whole connection. False at the
    // end of the connection or on a read error; an unfinished line is not handed out.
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
    static void Say(int Fd, const QByteArray &Text) { (void)!::write(Fd, Text.constData(), size_t(Text.size())); }

private:
    int fListen = -1;
    int fPort = 0;
    std::thread fThread;
};

// One mail as received. The addresses are the text after the colon, so angle brackets and any
// parameters behind them are kept; Data has the dot stuffing removed and CRLF after each line.
struct TSunkMail {
    QByteArray From;
    QList<QByteArray> Recipients;
    QByteArray Data;
};

class TMailSink : public TLoopbackListener
{
public:
    TMailSink(QByteArray User = QByteArray(), QByteArray Password = QByteArray())
        : fUser(std::move(User)), fPassword(std::move(Password))
    {
        Listen([this](int Fd) { Session(Fd); });
    }
    // The thread must be gone before fMutex and the lists are destroyed; the base destructor would
    // run too late for that, since derived members go first.
    ~TMailSink() { StopListening(); }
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
    void Session(int Fd)
    {
        QByteArray buffer, line;
        TSunkMail mail;
        // Without a configured user the client counts as logged in from the start.
        bool loggedIn = fUser.isEmpty();
        Say(Fd, "220 sink ESMTP\r\n");
        while (ReadLine(Fd, buffer, line)) {
            // The first four letters are enough to tell the commands apart, and upper-casing them
            // accepts "mail from:" too.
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
                // A new MAIL drops the former envelope and text, so several mails can follow each
                // other on one connection.
                mail = TSunkMail();
                // "MAIL FROM:<a@b>" gives "<a@b>".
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
                    // The mail is stored before "250 queued" goes out, so a client that has seen
                    // this answer finds it in Mails().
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
            // The client may send its answer along with the command; if it did not, an empty
            // challenge asks for it on a line of its own.
            answer = words.value(2);
            if (answer.isEmpty()) {
                Say(Fd, "334 \r\n");
                if (!ReadLine(Fd, Buffer, answer))
                    return false;
            }
            // The decoded answer is identity, user and password separated by NUL bytes.
            // "\0joe\0pw" splits into "", "joe" and "pw", hence the indexes 1 and 2; value() gives
            // an empty text for a missing part.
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
            // Noted before the comparison, so refused logins show up in Logins() as well.
            std::lock_guard<std::mutex> l(fMutex);
            fLogins << user + ':' + password;
        }
        return user == fUser && password == fPassword;
    }

    QByteArray fUser, fPassword;
    QList<QByteArray> fLogins;
    // Guards fLogins and fMails, which the server thread fills while the test reads them; mutable
    // so that the const getters can lock it.
    mutable std::mutex fMutex;
    QList<TSunkMail> fMails;
};

// The far side of an IMAP server for tests: folders of messages with their
// UIDs and flags, the commands a client sends to keep a copy (APPEND), list
// (UID SEARCH), read (UID FETCH) and delete (UID STORE, EXPUNGE). Plain text,
// LOGIN with the given user and password.
struct TImapMessage {
    // Taken from one counter for all folders, starting at 1, so no two messages of a server share
    // a UID.
    qint64 Uid = 0;
    // Only a mark set by UID STORE; the message stays in its folder until EXPUNGE.
    bool Deleted = false;
    QByteArray Data;
};

class TImapSink : public TLoopbackListener
{
public:
    TImapSink(QByteArray User, QByteArray Password) : fUser(std::move(User)), fPassword(std::move(Password))
    {
        Listen([this](int Fd) { Session(Fd); });
    }
    ~TImapSink() { StopListening(); }
    // Creates the folder if it is new. It locks fMutex itself, so Session must not hold the lock
    // when it calls this for APPEND.
    void Put(const QByteArray &Folder, const QByteArray &Data)
    {
        std::lock_guard<std::mutex> l(fMutex);
        fFolders[Folder] << TImapMessage{++fNextUid, false, Data};
    }
    // An unknown folder gives an empty list and is not created.
    QList<TImapMessage> Folder(const QByteArray &Name) const
    {
        std::lock_guard<std::mutex> l(fMutex);
        return fFolders.value(Name);
    }
    // APPEND answers "NO" (a full mailbox) while set.
    void SetAppendRefused(bool Refused) { fAppendRefused = Refused; }
    // The commands received, without their tags; LOGIN without its password.
    QList<QByteArray> Commands() const
    {
        std::lock_guard<std::mutex> l(fMutex);
        return fCommands;
    }

private:
    // Takes exactly Count bytes, whatever they contain, as a message has line ends of its own. It
    // shares Buffer with ReadLine, because part of the message may have arrived together with the
    // command line.
    static bool ReadBytes(int Fd, QByteArray &Buffer, qsizetype Count, QByteArray &Out)
    {
        while (Buffer.size() < Count) {
            char chunk[4096];
            const ssize_t n = ::read(Fd, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            Buffer.append(chunk, n);
        }
        Out = Buffer.left(Count);
        Buffer.remove(0, Count);
        return true;
    }
    // Atoms and quoted strings of a command line.
    static QList<QByteArray> Words(const QByteArray &Line)
    {
        // The line a1 APPEND "Sent Items" {5} gives four words: a1, APPEND, Sent Items and {5}.
        QList<QByteArray> w;
        for (qsizetype i = 0; i < Line.size();) {
            if (Line[i] == ' ') {
                ++i;
                continue;
            }
            QByteArray word;
            if (Line[i] == '"') {
                // A backslash takes the next character literally, so \" does not end the string. A
                // missing closing quote ends the word at the end of the line.
                for (++i; i < Line.size() && Line[i] != '"'; ++i)
                    word += Line[i] == '\\' && i + 1 < Line.size() ? Line[++i] : Line[i];
                ++i;
            } else
                while (i < Line.size() && Line[i] != ' ')
                    word += Line[i++];
            w << word;
        }
        return w;
    }
    void Session(int Fd)
    {
        QByteArray buffer, line, selected;
        bool loggedIn = false;
        Say(Fd, "* OK IMAP4rev1 sink ready\r\n");
        while (ReadLine(Fd, buffer, line)) {
            QList<QByteArray> w = Words(line);
            if (w.size() < 2)
                continue;
            const QByteArray tag = w.takeFirst();
            QByteArray verb = w.takeFirst().toUpper();
            // "UID FETCH 3" becomes the verb "UID FETCH", leaving "3" as the first argument.
            if (verb == "UID" && !w.isEmpty())
                verb += " " + w.takeFirst().toUpper();
            {
                // The lock is released before the command is handled, since the branches below
                // lock fMutex again and it is not recursive.
                std::lock_guard<std::mutex> l(fMutex);
                fCommands << (verb == "LOGIN" ? "LOGIN " + w.value(0) : line.mid(tag.size() + 1));
            }
            const QByteArray ok = tag + " OK done\r\n";
            if (verb == "CAPABILITY")
                Say(Fd, "* CAPABILITY IMAP4rev1\r\n" + ok);
            else if (verb == "LOGIN") {
                loggedIn = w.value(0) == fUser && w.value(1) == fPassword;
                Say(Fd, loggedIn ? ok : tag + " NO login refused\r\n");
            } else if (verb == "LOGOUT") {
                Say(Fd, "* BYE\r\n" + ok);
                return;
            } else if (!loggedIn)
                Say(Fd, tag + " NO login first\r\n");
            else if (verb == "SELECT" || verb == "EXAMINE") {
                selected = w.value(0);
                std::lock_guard<std::mutex> l(fMutex);
                Say(Fd, "* " + QByteArray::number(fFolders.value(selected).size()) +
                            " EXISTS\r\n* OK [UIDVALIDITY 1] ok\r\n" + tag + " OK [READ-WRITE] selected\r\n");
            } else if (verb == "APPEND") {
                // The size comes last, after optional flags and a date: "{5}" announces 5 bytes.
                const QByteArray size = w.value(w.size() - 1);
                if (!size.startsWith('{')) {
                    Say(Fd, tag + " BAD no literal\r\n");
                    continue;
                }
                // The client holds the message back until it gets this line.
                Say(Fd, "+ go on\r\n");
                QByteArray data, rest;
                if (!ReadBytes(Fd, buffer, size.mid(1, size.size() - 2).toLongLong(), data) ||
                    !ReadLine(Fd, buffer, rest))
                    return;
                // Refused only after the message was read, otherwise its lines would be taken for
                // commands.
                if (fAppendRefused) {
                    Say(Fd, tag + " NO [OVERQUOTA] mailbox full\r\n");
                    continue;
                }
                Put(w.value(0), data);
                Say(Fd, ok);
            } else if (verb == "UID SEARCH") {
                // The search criteria are not looked at: every message of the selected folder is
                // listed, including those marked deleted.
                QByteArray uids;
                std::lock_guard<std::mutex> l(fMutex);
                for (const TImapMessage &m : fFolders.value(selected))
                    uids += " " + QByteArray::number(m.Uid);
                Say(Fd, "* SEARCH" + uids + "\r\n" + ok);
            } else if (verb == "UID FETCH" || verb == "UID STORE") {
                const qint64 uid = w.value(0).toLongLong();
                std::lock_guard<std::mutex> l(fMutex);
                // A reference into the map, so that the mark set below is kept.
                QList<TImapMessage> &f = fFolders[selected];
                for (qsizetype i = 0; i < f.size(); ++i) {
                    if (f[i].Uid != uid)
                        continue;
                    // IMAP's sequence number is the position in the folder counted from 1, unlike
                    // the UID, which does not change when other messages go.
                    const QByteArray seq = QByteArray::number(i + 1);
                    if (verb == "UID FETCH")
                        Say(Fd, "* " + seq + " FETCH (UID " + QByteArray::number(uid) + " BODY[] {" +
                                    QByteArray::number(f[i].Data.size()) + "}\r\n" + f[i].Data + ")\r\n");
                    else {
                        f[i].Deleted = line.contains("\\Deleted");
                        Say(Fd, "* " + seq + " FETCH (FLAGS (\\Deleted))\r\n");
                    }
                }
                Say(Fd, ok);
            } else if (verb == "EXPUNGE") {
                std::lock_guard<std::mutex> l(fMutex);
                QList<TImapMessage> &f = fFolders[selected];
                // Runs from the end because each removal renumbers the messages behind it. With 2
                // and 3 of three marked, it reports 3 and then 2, both still right when sent, and
                // i stays valid after removeAt.
                for (qsizetype i = f.size() - 1; i >= 0; --i)
                    if (f[i].Deleted) {
                        Say(Fd, "* " + QByteArray::number(i + 1) + " EXPUNGE\r\n");
                        f.removeAt(i);
                    }
                Say(Fd, ok);
            } else
                Say(Fd, ok);
        }
    }

    QByteArray fUser, fPassword;
    // Guards fNextUid, fFolders and fCommands.
    mutable std::mutex fMutex;
    qint64 fNextUid = 0;
    // Atomic because the test sets it without the lock while the server thread reads it.
    std::atomic<bool> fAppendRefused{false};
    QMap<QByteArray, QList<TImapMessage>> fFolders;
    QList<QByteArray> fCommands;
};

} // namespace bvx::test
