// Command frames as another process of the user sends them to the running
// program: the bytes go over a real connection to the instance server.
#include "fuzz_target.h"

#include "platform/ipc/instance_channel.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

using namespace bvx;

BVX_FUZZ_TARGET
{
    fuzz::EnsureApplication();
    static QTemporaryDir dir;
    static TInstanceServer *server = [] {
        auto *s = new TInstanceServer;
        s->OnCopyData = [](quint32 Code, const QString &Text) {
            return qint64(Code) + Text.size();
        };
        s->OnPost = [](quint32) {};
        s->OnRequest = [](quint32 Msg) {
            TRequestAnswer a;
            a.Result = Msg;
            a.HasText = (Msg & 1) != 0;
            a.Text = QStringLiteral("answer");
            return a;
        };
        s->OnRejected = [](const QString &) {};
        if (!s->Listen(dir.filePath(QStringLiteral("fuzz"))))
            abort();
        return s;
    }();

    QLocalSocket client;
    client.connectToServer(server->Path());
    if (!client.waitForConnected(2000))
        abort();
    client.write(reinterpret_cast<const char *>(Data), qint64(Size));
    while (client.bytesToWrite() > 0 && client.waitForBytesWritten(2000)) {
    }
    // The server reads on this thread: give it rounds of events until the
    // connection is closed by it or nothing more arrives.
    int quiet = 0;
    for (int round = 0; round < 200 && quiet < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool got = client.bytesAvailable() > 0 || client.waitForReadyRead(1);
        if (got)
            client.readAll();
        if (client.state() != QLocalSocket::ConnectedState)
            break;
        quiet = got ? 0 : quiet + 1;
    }
    client.abort();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
