// The network file client on a loopback phrase server: a whole file fetched
// and loaded against a bare transfer of the same bytes plus the same load,
// and upload rounds against the same exchange over a bare socket. Baselines
// run in the same program run.

#include "fake_phrase_server.h" // tests/phrasefiles, on the include path
#include "file_fixture.h"

#include "phrasefiles/network_client.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <errno.h>

using namespace bvx;
using namespace bvx::test;

namespace {

QCoreApplication &App()
{
    static int argc = 1;
    static char *argv[] = {program_invocation_name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return *app;
}

// An archive of about Bytes bytes: phrases of text that does not compress.
QByteArray ArchiveOf(FileFixture &fx, qsizetype Bytes, int Phrases)
{
    TQozFile *f = fx.NewFile(QStringLiteral("Served"));
    QRandomGenerator rng(7);
    const qsizetype each = Bytes / Phrases;
    for (int i = 0; i < Phrases; ++i) {
        QString text;
        text.reserve(each);
        while (text.size() < each)
            text += QChar(u'a' + char16_t(rng.bounded(26))) +
                    QString::number(rng.generate(), 36);
        FileFixture::AddPhrase(f, QStringLiteral("Phrase %1").arg(i), text.left(each));
    }
    const QByteArray bytes = f->SaveToArchiveBytes();
    f->Delete(true);
    return bytes;
}

// A server that answers "GET" with the stream and "UPDATEFILE" with 200 and
// reads the stream: the bare exchange of the same bytes.
class BareServer {
public:
    explicit BareServer(QByteArray file) : fFile(std::move(file))
    {
        fThread.reset(QThread::create([this] { Run(); }));
        fThread->start();
        while (!fPort)
            QThread::msleep(1);
    }
    ~BareServer()
    {
        fStop = true;
        fThread->wait();
    }
    quint16 Port() const { return fPort; }

private:
    void Run()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        fPort = server.serverPort();
        while (!fStop) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            FakePhraseServer::Conn c(*s, fStop);
            while (!fStop && s->state() == QAbstractSocket::ConnectedState) {
                if (!s->canReadLine()) {
                    s->waitForReadyRead(20);
                    continue;
                }
                const QByteArray line = s->readLine().trimmed();
                if (line == "GET") {
                    c.Stream(fFile);
                } else if (line == "UPDATEFILE") {
                    c.Line("200");
                    c.ReadStream();
                    c.Line("200");
                }
            }
        }
    }
    QByteArray fFile;
    std::atomic<bool> fStop{false};
    std::atomic<quint16> fPort{0};
    std::unique_ptr<QThread> fThread;
};

QByteArray ReadExact(QTcpSocket &s, qint64 n)
{
    QByteArray out;
    while (out.size() < n) {
        if (s.bytesAvailable() == 0)
            s.waitForReadyRead(1000);
        out += s.read(n - out.size());
    }
    return out;
}

struct ClientSetup {
    ClientSetup()
    {
        App();
        NetworkClientSettings().Times.WaitTimeout = 1500;
    }
    ~ClientSetup() { NetworkClientSettings() = TNetworkClientSettings(); }
};

// ---------------------------------------------------------------- 5 MB GETFILE

void BM_GetFile5MB_Client(benchmark::State &state)
{
    ClientSetup setup;
    FileFixture fx;
    FakePhraseServer server(ArchiveOf(fx, 5 * 1024 * 1024, 500));
    server.Start();
    int loads = 0;
    fx.main->Events.OnNetworkFileEnd = [&](TCustomQozFile *) { ++loads; };
    TQozFile *f = fx.NewFile(QString());
    f->SetDoUDP(false);
    f->SetLocation(server.Location(), ftNetwork, true, false);
    if (!WaitUntil([&] { return f->FullyConnected(); }, 30000)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        const int before = loads;
        f->SendNetworkCommand(QStringLiteral("GETFILE RELOAD"));
        WaitUntil([&] { return loads > before; }, 30000);
    }
    state.SetBytesProcessed(state.iterations() * 5 * 1024 * 1024);
    f->Delete(true);
}

void BM_GetFile5MB_BareTransferAndLoad(benchmark::State &state)
{
    ClientSetup setup;
    FileFixture fx;
    const QByteArray archive = ArchiveOf(fx, 5 * 1024 * 1024, 500);
    BareServer server(archive);
    TQozFile *f = fx.NewFile(QString());
    f->SetQozFileType(ftNetwork);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.Port());
    s.waitForConnected(2000);
    for (auto _ : state) {
        s.write("GET\r\n");
        s.waitForBytesWritten(1000);
        const QByteArray head = ReadExact(s, 4);
        const QByteArray bytes = ReadExact(s, qFromBigEndian<quint32>(head.constData()));
        f->LoadFromStream(bytes, QStringLiteral("bare"));
    }
    state.SetBytesProcessed(state.iterations() * 5 * 1024 * 1024);
    f->Delete(true);
}

// ---------------------------------------------------------------- UPDATEFILE rounds

// state.range(0): 1 the file keeps its cache copy (written at each save,
// synced to the disk), 0 it keeps none.
void BM_UpdateFile_Client(benchmark::State &state)
{
    ClientSetup setup;
    FileFixture fx;
    FakePhraseServer server(ArchiveOf(fx, 20 * 1024, 20));
    server.Start();
    TQozFile *f = fx.NewFile(QString());
    f->SetCanCache(state.range(0) != 0);
    f->SetDoUDP(false);
    f->SetLocation(server.Location(), ftNetwork, true, false);
    if (!WaitUntil([&] { return f->FullyConnected(); }, 30000)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        const qsizetype before = server.Uploads().size();
        f->SetModified(true);
        f->SaveFile();
        WaitUntil([&] { return server.Uploads().size() > before; }, 30000);
    }
    f->Delete(true);
}

void BM_UpdateFile_BareSocket(benchmark::State &state)
{
    ClientSetup setup;
    FileFixture fx;
    const QByteArray archive = ArchiveOf(fx, 20 * 1024, 20);
    BareServer server(archive);
    // The same file as the client's: the served one.
    TQozFile *f = fx.NewFile(QString());
    f->LoadFromArchiveBytes(archive, true);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.Port());
    s.waitForConnected(2000);
    // As the client's socket: short lines are not held back.
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (auto _ : state) {
        // The same work on the file's side: its bytes are written anew.
        QByteArray bytes;
        f->GetXML(bytes);
        s.write("UPDATEFILE\r\n");
        s.waitForBytesWritten(1000);
        while (!s.canReadLine())
            s.waitForReadyRead(1000);
        s.readLine();
        uchar head[4];
        qToBigEndian<quint32>(quint32(bytes.size()), head);
        s.write(reinterpret_cast<const char *>(head), 4);
        s.write(bytes);
        s.waitForBytesWritten(1000);
        while (!s.canReadLine())
            s.waitForReadyRead(1000);
        s.readLine();
    }
    f->Delete(true);
}

} // namespace

BENCHMARK(BM_GetFile5MB_BareTransferAndLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_GetFile5MB_Client)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UpdateFile_BareSocket)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);
BENCHMARK(BM_UpdateFile_Client)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);
