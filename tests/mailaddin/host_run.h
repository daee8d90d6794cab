#pragma once
// The mail add-in's host as the mail client runs it: qozmsol started with
// frames on its standard input, and a stand-in for the running program
// that records what reaches its socket.
#include "platform/ipc/instance_channel.h"
#include "support/wait_events.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <utility>
#include <vector>

namespace bvx::test
{

// A frame of the extension's messages: 4-byte little-endian length, JSON.
inline QByteArray HostFrame(const QByteArray &Json)
{
    QByteArray f(4, '\0');
    qToLittleEndian<quint32>(quint32(Json.size()), f.data());
    return f + Json;
}

inline QByteArray MailFixture(const char *Name)
{
    QFile f(QStringLiteral(BVX_MAIL_FIXTURES "/") + QLatin1String(Name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the host over Input with the events of this thread going on, so that
// a server of this thread answers it. False when it did not end in time.
inline bool RunHostProgram(const QByteArray &Input, int *ExitCode = nullptr,
                           const QStringList &Args = {},
                           const QString &Program = QStringLiteral(BVX_QOZMSOL))
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Program, Args);
    if (!p.waitForStarted(10000))
        return false;
    // QProcess writes the input as the host reads it, then closes the pipe.
    p.write(Input);
    p.closeWriteChannel();
    const bool ended = WaitWithEvents([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (ExitCode)
        *ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

// The running program's socket in a private runtime folder.
struct TProgramStandIn {
    QTemporaryDir Runtime;
    TInstanceServer Server;
    std::vector<std::pair<quint32, QString>> Got;

    bool Listen()
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime.path()));
        Server.OnCopyData = [this](quint32 Code, const QString &Text) {
            Got.emplace_back(Code, Text);
            return qint64(1);
        };
        return Runtime.isValid() && Server.Listen(InstanceSocketPath());
    }
    QStringList Texts(quint32 Code) const
    {
        QStringList r;
        for (const auto &[c, t] : Got)
            if (c == Code)
                r << t;
        return r;
    }
};

} // namespace bvx::test
