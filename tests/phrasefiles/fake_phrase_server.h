#pragma once
// A phrase-file server of our own on a loopback port: it greets, answers the
// client's commands from a script (a default answer for each command, which
// a test may override per line and connection), records every line it reads
// and every file uploaded to it. It runs on its own thread; a test waits
// with WaitUntil, which keeps the main thread's queue moving.

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QUdpSocket>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bvx::test {

class FakePhraseServer {
public:
    // One connection as the script sees it.
    class Conn {
    public:
        explicit Conn(QTcpSocket &s, std::atomic<bool> &stop) : S(s), fStop(stop) {}
        void Line(const QByteArray &line)
        {
            S.write(line + "\r\n");
            S.waitForBytesWritten(2000);
        }
        void Raw(const QByteArray &bytes)
        {
            S.write(bytes);
            S.waitForBytesWritten(2000);
        }
        void Stream(const QByteArray &bytes)
        {
            uchar head[4];
            qToBigEndian<quint32>(quint32(bytes.size()), head);
            Raw(QByteArray(reinterpret_cast<const char *>(head), 4) + bytes);
        }
        QByteArray ReadStream()
        {
            const QByteArray head = ReadExact(4);
            if (head.size() < 4)
                return {};
            return ReadExact(qFromBigEndian<quint32>(head.constData()));
        }
        void Close()
        {
            S.flush();
            S.disconnectFromHost();
            closed = true;
        }
        bool closed = false;
        QTcpSocket &S;

    private:
        QByteArray ReadExact(quint32 n)
        {
            QByteArray out;
            while (quint32(out.size()) < n && !fStop && S.state() == QAbstractSocket::ConnectedState) {
                if (S.bytesAvailable() == 0)
                    S.waitForReadyRead(50);
                out += S.read(qint64(n) - out.size());
            }
            return out;
        }
        std::atomic<bool> &fStop;
    };
    // Answers one line itself (true) or leaves it to the default answer.
    using Handler = std::function<bool(Conn &c, const QString &line, int connection)>;

    explicit FakePhraseServer(QByteArray file = {}) : File(std::move(file)) {}
    ~FakePhraseServer() { Stop(); }

    // Listens on Port (0: any free port) and serves until Stop.
    void Start(quint16 port = 0)
    {
        Stop();
        fStop = false;
        fListening = false;
        fThread.reset(QThread::create([this, port] { Run(port); }));
        fThread->start();
        while (!fListening && !fFailed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop()
    {
        if (!fThread)
            return;
        fStop = true;
        fThread->wait();
        fThread.reset();
    }
    quint16 Port() const { return fPort; }
    QString Location() const { return QStringLiteral("127.0.0.1:%1").arg(fPort); }

    QStringList Lines() const
    {
        std::lock_guard<std::mutex> g(fLock);
        return fLines;
    }
    int LineCount(const QString &line) const { return int(Lines().count(line)); }
    int Connections() const { return fConnections; }
    QList<QByteArray> Uploads() const
    {
        std::lock_guard<std::mutex> g(fLock);
        return fUploads;
    }
    // The file as the server holds it now.
    QByteArray CurrentFile() const
    {
        std::lock_guard<std::mutex> g(fLock);
        return File;
    }
    void SetHandler(Handler h)
    {
        std::lock_guard<std::mutex> g(fLock);
        fHandler = std::move(h);
    }
    void SetFile(const QByteArray &file)
    {
        std::lock_guard<std::mutex> g(fLock);
        File = file;
    }

    // The script's defaults.
    QByteArray Version = "18.0.0";
    int PassMode = 242;
    int PassAnswer = 200;
    int CanWrite = 220, CanConfig = 230;
    // With EditLock, connections are served side by side and the right to
    // change the file ("TRYFILEMOD") goes to one connection at a time until
    // it sends "ENDFILEMOD" or goes away; the others get LockRefused.
    bool EditLock = false;
    int LockRefused = 250;
    // The connection holding the right to change, -1 for none.
    int LockHolder() const
    {
        std::lock_guard<std::mutex> g(fLock);
        return fHolder;
    }

private:
    // Hands the accepted sockets over as descriptors, so that each one can
    // be served on a thread of its own.
    class DescriptorServer : public QTcpServer {
    public:
        std::vector<qintptr> Take()
        {
            std::vector<qintptr> out;
            out.swap(pending);
            return out;
        }

    protected:
        void incomingConnection(qintptr d) override { pending.push_back(d); }

    private:
        std::vector<qintptr> pending;
    };

    void Run(quint16 port)
    {
        DescriptorServer server;
        if (!server.listen(QHostAddress::LocalHost, port)) {
            fFailed = true;
            return;
        }
        fPort = server.serverPort();
        fListening = true;
        std::vector<std::unique_ptr<QThread>> side;
        while (!fStop) {
            server.waitForNewConnection(20);
            for (qintptr d : server.Take()) {
                const int index = fConnections++;
                auto serveOne = [this, d, index] {
                    QTcpSocket s;
                    if (!s.setSocketDescriptor(d))
                        return;
                    Serve(s, index);
                    s.abort();
                };
                if (!EditLock) {
                    serveOne();
                    continue;
                }
                side.emplace_back(QThread::create(serveOne));
                side.back()->start();
            }
        }
        for (auto &t : side)
            t->wait();
    }

    void Serve(QTcpSocket &s, int connection)
    {
        ServeLines(s, connection);
        std::lock_guard<std::mutex> g(fLock);
        if (fHolder == connection)
            fHolder = -1;
    }

    void ServeLines(QTcpSocket &s, int connection)
    {
        Conn c(s, fStop);
        c.Line("204 phrase server ready");
        while (!fStop && !c.closed && s.state() == QAbstractSocket::ConnectedState) {
            if (!s.canReadLine()) {
                s.waitForReadyRead(20);
                continue;
            }
            QByteArray raw = s.readLine();
            while (raw.endsWith('\n') || raw.endsWith('\r'))
                raw.chop(1);
            const QString line = QString::fromUtf8(raw);
            Handler h;
            {
                std::lock_guard<std::mutex> g(fLock);
                fLines << line;
                h = fHandler;
            }
            if (h && h(c, line, connection))
                continue;
            Default(c, line, connection);
        }
    }

    void Default(Conn &c, const QString &line, int connection)
    {
        const QString word = line.section(u' ', 0, 0);
        if (EditLock && (line == QLatin1String("TRYFILEMOD") || line == QLatin1String("ENDFILEMOD"))) {
            int answer = 200;
            {
                std::lock_guard<std::mutex> g(fLock);
                if (line == QLatin1String("ENDFILEMOD")) {
                    if (fHolder == connection)
                        fHolder = -1;
                } else if (fHolder == -1 || fHolder == connection) {
                    fHolder = connection;
                } else {
                    answer = LockRefused;
                }
            }
            c.Line(QByteArray::number(answer));
        } else if (word == QLatin1String("VERSION")) {
            c.Line("200");
            c.Line(Version);
        } else if (word == QLatin1String("PASSMODE")) {
            c.Line(QByteArray::number(PassMode));
        } else if (word == QLatin1String("PASS")) {
            c.Line(QByteArray::number(PassAnswer));
        } else if (word == QLatin1String("CANWRITE")) {
            c.Line(QByteArray::number(CanWrite));
        } else if (word == QLatin1String("CANCONFIG")) {
            c.Line(QByteArray::number(CanConfig));
        } else if (word == QLatin1String("GETDOSTATS")) {
            c.Line("234");
        } else if (line == QLatin1String("GETFILE RELOAD")) {
            QByteArray file;
            {
                std::lock_guard<std::mutex> g(fLock);
                file = File;
            }
            c.Line("200");
            c.Stream(file);
        } else if (line == QLatin1String("GETFILE")) {
            c.Line("234");
        } else if (word == QLatin1String("FILESTAT")) {
            c.Line("210");
        } else if (word == QLatin1String("UPDATEFILE")) {
            c.Line("200");
            const QByteArray up = c.ReadStream();
            std::lock_guard<std::mutex> g(fLock);
            fUploads << up;
            File = up;
        } else {
            c.Line("200");
        }
    }

    QByteArray File;
    mutable std::mutex fLock;
    QStringList fLines;
    QList<QByteArray> fUploads;
    Handler fHandler;
    int fHolder = -1;
    std::atomic<bool> fStop{false}, fListening{false}, fFailed{false};
    std::atomic<int> fConnections{0};
    std::atomic<quint16> fPort{0};
    std::unique_ptr<QThread> fThread;
};

// Another program on the same server: a client of its own that asks for
// the right to change the file and gives it back ("TRYFILEMOD",
// "ENDFILEMOD"); Ask answers the code the server sent, -1 for none.
class OtherProgram {
public:
    explicit OtherProgram(quint16 port)
    {
        s.connectToHost(QHostAddress::LocalHost, port);
        fGreeted = s.waitForConnected(5000) && ReadCode() == 204;
    }
    bool Greeted() const { return fGreeted; }
    int Ask(const QByteArray &command)
    {
        s.write(command + "\r\n");
        s.waitForBytesWritten(2000);
        return ReadCode();
    }

private:
    int ReadCode()
    {
        for (int i = 0; i < 250 && !s.canReadLine(); ++i)
            s.waitForReadyRead(20);
        return s.canReadLine() ? s.readLine().left(3).toInt() : -1;
    }
    QTcpSocket s;
    bool fGreeted = false;
};

// A free UDP port on the loopback interface.
inline quint16 FreeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// Answers "where_are_you:<port>" requests on a loopback port with a fixed
// list of datagrams, recording each request.
class UdpResponder {
public:
    explicit UdpResponder(QList<QByteArray> answers) : fAnswers(std::move(answers))
    {
        fThread.reset(QThread::create([this] { Run(); }));
        fThread->start();
        while (!fPort)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UdpResponder()
    {
        fStop = true;
        fThread->wait();
    }
    quint16 Port() const { return fPort; }
    QList<QByteArray> Requests()
    {
        std::lock_guard<std::mutex> g(fLock);
        return fRequests;
    }

private:
    void Run()
    {
        QUdpSocket s;
        s.bind(QHostAddress::LocalHost, 0);
        fPort = s.localPort();
        while (!fStop) {
            if (!s.hasPendingDatagrams() && !s.waitForReadyRead(20))
                continue;
            QByteArray d(int(s.pendingDatagramSize()), Qt::Uninitialized);
            QHostAddress from;
            s.readDatagram(d.data(), d.size(), &from);
            {
                std::lock_guard<std::mutex> g(fLock);
                fRequests << d;
            }
            const quint16 answerPort = quint16(d.mid(d.indexOf(':') + 1).toUInt());
            for (const QByteArray &a : fAnswers)
                s.writeDatagram(a, from, answerPort);
        }
    }
    QList<QByteArray> fAnswers;
    std::mutex fLock;
    QList<QByteArray> fRequests;
    std::atomic<quint16> fPort{0};
    std::atomic<bool> fStop{false};
    std::unique_ptr<QThread> fThread;
};

// Runs the main thread's queue until Done or the time is up.
inline bool WaitUntil(const std::function<bool()> &Done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace bvx::test
