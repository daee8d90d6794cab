// Holds the program's lock and answers on its command socket like the
// program: the close command (8) ends it unless "--stay" was given. Every
// command it takes is appended to the file named by its first argument.
#include "platform/ipc/instance_channel.h"
#include "platform/ipc/single_instance.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const bool stay = args.contains(QStringLiteral("--stay"));
    bvx::TSingleInstance instance(QStringLiteral("Brevantix"));
    bvx::TInstanceServer server;
    if (!instance.Acquire() || !server.Listen(bvx::InstanceSocketPath()))
        return 1;
    server.OnCopyData = [&](quint32 Code, const QString &Text) {
        QFile log(args[1]);
        if (log.open(QIODevice::Append))
            log.write(QString::number(Code).toUtf8() + ' ' + Text.toUtf8() + '\n');
        if (Code == 8 && !stay)
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        return qint64(1);
    };
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
