// qozUpdateService: installs signed updates for users of this computer.
#include "updater/update_service.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    return bvx::UpdateServiceMain(args, bvx::TServiceOptions());
}
