// Server discovery by UDP broadcast and the check of a server list.

#include "phrasefiles/server_discovery.h"

#include "phrasefiles/network_client.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <chrono>

namespace bvx {

namespace {

// The object lives in the application's thread, so calls queued to it run there whichever thread
// posts them. It has no parent; the caller owns it.
QObject *MainThreadContext()
{
    auto *o = new QObject;
    if (QCoreApplication *app = QCoreApplication::instance())
        o->moveToThread(app->thread());
    return o;
}

void PostToMain(QObject *ctx, std::function<void()> call)
{
    if (!ctx)
        return;
    QPointer<QObject> guard(ctx);
    // Queued, so the worker goes on without waiting for the callback. If ctx is destroyed before
    // its event loop reaches the call, the call is dropped.
    QMetaObject::invokeMethod(
        ctx,
        [guard, call = std::move(call)] {
            if (guard)
                call();
        },
        Qt::QueuedConnection);
}

} // namespace

QByteArray DiscoveryRequest(quint16 ListenPort)
{
    return QByteArrayLiteral("where_are_you:") + QByteArray::number(ListenPort);
}

int ParseDiscoveryAnswer(const QByteArray &Datagram, QString &Address)
{
    Address.clear();
    int kind = 0;
    if (Datagram.contains("i_am_sql_on:"))
        kind = 2;
    else if (Datagram.contains("i_am_on:"))
        kind = 1;
    if (kind == 0)
        return 0;
    // Phrase-server answers are 8-bit text, database answers UTF-8.
    const QString text = kind == 2 ? QString::fromUtf8(Datagram) : QString::fromLatin1(Datagram);
    // Cut at the first colon only, so a port survives: "i_am_on:pc1:7000" gives "pc1:7000" and
    // kind 1.
    Address = text.mid(text.indexOf(u':') + 1).trimmed();
    return kind;
}

bool ValidServerAddress(const QString &Address)
{
    // Compiled once and shared by later calls. The port is checked for one to five digits, not for
    // its range: "pc1:99999" matches here and gets its port replaced in
    // TServerCheckThread::Execute.
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9._-]+(:[0-9]{1,5})?$"));
    return !Address.isEmpty() && Address.size() <= 255 && form.match(Address).hasMatch();
}

// ---------------------------------------------------------------- discovery

TUDPScanThread::TUDPScanThread(quint16 ServerPort, quint16 ListenPort,
                               const QString &BroadcastAddress, int UdpTimeout,
                               TFound OnServerFound, TFound OnSQLFound)
    : fServerPort(ServerPort), fListenPort(ListenPort), fBroadcast(BroadcastAddress),
      fUdpTimeout(UdpTimeout), fOnServerFound(std::move(OnServerFound)),
      fOnSQLFound(std::move(OnSQLFound)), fContext(MainThreadContext())
{
    // Started last, when the other members have their values, because Execute reads them from the
    // new thread at once.
    fThread.reset(QThread::create([this] { Execute(); }));
    fThread->start();
}

TUDPScanThread::~TUDPScanThread()
{
    // The thread uses the members, so it must have ended before they are destroyed. Callbacks
    // still queued then go away with fContext.
    Terminate();
    WaitFor();
}

void TUDPScanThread::SetEvent()
{
    {
        // The flag changes under the lock that Execute holds while testing it, so a wake-up
        // between test and sleep is not lost. The lock is released before notifying, so the woken
        // thread need not wait for it.
        std::lock_guard<std::mutex> g(fLock);
        fEvent = true;
    }
    fWake.notify_all();
}

void TUDPScanThread::ResetEvent()
{
    std::lock_guard<std::mutex> g(fLock);
    fEvent = false;
}

bool TUDPScanThread::EventSet() const
{
    std::lock_guard<std::mutex> g(fLock);
    return fEvent;
}

void TUDPScanThread::Terminate()
{
    // Set without the lock: should the notification fall just before the wait begins, the 50 ms
    // timeout in Execute still ends it.
    fTerminated = true;
    fWake.notify_all();
}

void TUDPScanThread::WaitFor()
{
    // A thread cannot wait for its own end, so a call from the worker itself returns at once.
    if (fThread && QThread::currentThread() != fThread.get())
        fThread->wait();
}

void TUDPScanThread::Deliver(const QByteArray &Datagram)
{
    QString address;
    switch (ParseDiscoveryAnswer(Datagram, address)) {
    case 1:
        if (!ValidServerAddress(address))
            return;
        // Touched by the worker thread alone, hence neither atomic nor locked. It lengthens the
        // pause between broadcasts in Execute.
        fFoundBefore = true;
        if (fOnServerFound)
            PostToMain(fContext.get(), [f = fOnServerFound, address] { f(address); });
        break;
    case 2:
        // A database answer is not held to the host[:port] form of ValidServerAddress; it must
        // only be non-empty and at most 1024 characters.
        if (address.isEmpty() || address.size() > 1024)
            return;
        if (fOnSQLFound)
            PostToMain(fContext.get(), [f = fOnSQLFound, address] { f(address); });
        break;
    default:
        break;
    }
}

void TUDPScanThread::Execute()
{
    QUdpSocket socket;
    // The share flags let another socket, such as the one of the server check, bind the same port.
    // If binding fails, the thread ends here and a later SetEvent has no effect.
    if (!socket.bind(QHostAddress::AnyIPv4, fListenPort,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        fFailed = true;
        return;
    }
    // Delivers what has arrived, then listens in slices of up to 20 ms until the time is over. The
    // test stands at the end, so drain(0) still does one round, and a Terminate is noticed after
    // about one slice.
    auto drain = [&](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            while (socket.hasPendingDatagrams()) {
                // pendingDatagramSize() can return -1, which must not become a buffer size.
                QByteArray d(int(qMax<qint64>(socket.pendingDatagramSize(), 0)), Qt::Uninitialized);
                const qint64 n = socket.readDatagram(d.data(), d.size());
                if (n >= 0) {
                    d.resize(n);
                    Deliver(d);
                }
            }
            if (fTerminated)
                return;
            socket.waitForReadyRead(20);
        } while (std::chrono::steady_clock::now() < end);
    };
    const QHostAddress target(fBroadcast);
    while (!fTerminated) {
        {
            // The lock covers only the wait and the test of the event. It is given up before
            // drain(0), which can block for 20 ms and would hold up SetEvent. Draining while the
            // event is reset still delivers late answers.
            std::unique_lock<std::mutex> g(fLock);
            fWake.wait_for(g, std::chrono::milliseconds(50),
                           [this] { return fEvent || fTerminated.load(); });
            if (fTerminated)
                break;
            if (!fEvent) {
                g.unlock();
                drain(0);
                continue;
            }
        }
        try {
            socket.writeDatagram(DiscoveryRequest(fListenPort), target, fServerPort);
            // The event stays set until ResetEvent, so the broadcast repeats: every fUdpTimeout ms
            // until a phrase server has answered, every 5000 ms from then on.
            drain(fFoundBefore ? 5000 : fUdpTimeout);
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------- server check

TServerCheckThread::TServerCheckThread(const QString &Servers, TResult Callback,
                                       quint16 ServerUDPPort, quint16 LocalUDPPort,
                                       quint16 TCPPort, const QString &BroadcastAddress)
    : fServers(Servers), fCallback(std::move(Callback)), fServerUDPPort(ServerUDPPort),
      fLocalUDPPort(LocalUDPPort), fTCPPort(TCPPort), fBroadcast(BroadcastAddress),
      fContext(MainThreadContext())
{
    fThread.reset(QThread::create([this] { Execute(); }));
    fThread->start();
}

TServerCheckThread::~TServerCheckThread()
{
    Terminate();
    WaitFor();
}

void TServerCheckThread::Terminate()
{
    fTerminated = true;
}

void TServerCheckThread::WaitFor()
{
    if (fThread && QThread::currentThread() != fThread.get())
        fThread->wait();
}

void TServerCheckThread::Execute()
{
    QString server;
    quint16 port = fTCPPort;
    bool connected = false;
    try {
        QStringList list;
        // "pc1, ,pc2:7000" gives the two entries "pc1" and "pc2:7000"; blank parts are dropped.
        for (const QString &s : fServers.split(u',', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty())
                list << s.trimmed();
        // Without a list, one broadcast is sent and the first valid phrase-server answer within 2
        // seconds becomes the only entry. Database answers (kind 2) are passed over.
        if (list.isEmpty()) {
            QUdpSocket udp;
            if (udp.bind(QHostAddress::AnyIPv4, fLocalUDPPort,
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
                udp.writeDatagram(DiscoveryRequest(fLocalUDPPort), QHostAddress(fBroadcast),
                                  fServerUDPPort);
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
                while (!fTerminated && list.isEmpty() && std::chrono::steady_clock::now() < end) {
                    // Waits 1 ms at a time, so the deadline and Terminate are tested between the
                    // waits.
                    if (!udp.hasPendingDatagrams() && !udp.waitForReadyRead(1))
                        continue;
                    while (udp.hasPendingDatagrams()) {
                        QByteArray d(int(qMax<qint64>(udp.pendingDatagramSize(), 0)),
                                     Qt::Uninitialized);
                        const qint64 n = udp.readDatagram(d.data(), d.size());
                        if (n < 0)
                            continue;
                        d.resize(n);
                        QString address;
                        if (ParseDiscoveryAnswer(d, address) == 1 && ValidServerAddress(address)) {
                            list << address;
                            break;
                        }
                    }
                }
            }
        }
        const TNetworkTimes times = NetworkClientSettings().Times;
        for (const QString &entry : list) {
            if (fTerminated)
                break;
            QString host = entry;
            quint16 p = fTCPPort;
            const qsizetype colon = entry.lastIndexOf(u':');
            // "pc1:7000" gives host "pc1" and port 7000. An unusable port, as in "pc1:0" or
            // "pc1:x", becomes DefaultServerPort, while an entry without a colon keeps fTCPPort.
            if (colon >= 0) {
                host = entry.left(colon);
                bool ok = false;
                const int n = entry.mid(colon + 1).toInt(&ok);
                p = ok && n > 0 && n <= 65535 ? quint16(n) : DefaultServerPort;
            }
            // Stored before the attempt, so when no server greets, the callback names the last one
            // tried, with Connected false.
            server = host;
            port = p;
            QTcpSocket tcp;
            tcp.connectToHost(host, p);
            if (!tcp.waitForConnected(times.ConnectTimeout))
                continue;
            bool greeted = false;
            // An open port is not enough: the server must send a complete line beginning with
            // "204" within ReadTimeout. Short waits let Terminate or a dropped connection end the
            // loop early.
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(times.ReadTimeout);
            while (!fTerminated && !tcp.canReadLine() && std::chrono::steady_clock::now() < end &&
                   tcp.state() == QAbstractSocket::ConnectedState)
                tcp.waitForReadyRead(20);
            if (tcp.canReadLine())
                greeted = tcp.readLine(1024).left(3) == "204";
            // The connection served only this test and is closed at once, without waiting for the
            // server.
            tcp.abort();
            if (greeted) {
                connected = true;
                break;
            }
        }
    } catch (const std::exception &e) {
        // After an exception the callback's Server argument carries the error text, not a host;
        // Connected is false then.
        server = QString::fromUtf8(e.what());
        connected = false;
    }
    // No callback follows a Terminate. If neither the list nor the broadcast gave a server, the
    // callback still comes, with an empty name and Connected false.
    if (fCallback && !fTerminated)
        PostToMain(fContext.get(), [f = fCallback, server, port, connected] {
            f(server, port, connected);
        });
}

} // namespace bvx
