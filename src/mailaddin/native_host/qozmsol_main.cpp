// The mail add-in's native-messaging host. The mail client starts it for the
// extension and writes the extension's messages to its standard input; the
// host hands them to the running program. With --register or --unregister
// it writes or removes its manifest instead.
#include "mailaddin/native_host/host_input.h"
#include "mailaddin/native_host/host_registration.h"
#include "mailaddin/native_host/mail_delivery.h"
#include "platform/ipc/instance_channel.h"

#include <QCoreApplication>

#include <cstdio>

#include <signal.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // The program may go away while a document is on its way.
    ::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--register")) ||
        args.contains(QStringLiteral("--unregister"))) {
        QString error;
        if (!bvx::RegisterHost(app.applicationFilePath(),
                               args.contains(QStringLiteral("--register")), error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    // Started by the mail client: the arguments are the manifest's path and
    // the extension's id, which the host does not need.
    bvx::TMailDelivery delivery(bvx::InstanceSocketPath());
    return bvx::RunHost(STDIN_FILENO, delivery);
}
