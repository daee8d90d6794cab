// qozinst: closes the program, then restarts it or installs a signed setup.
#include "updater/installer_helper.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    bvx::TInstallerHelper helper(bvx::DefaultHelperOptions());
    const bvx::THelperOutcome outcome = helper.Run(args);
    switch (outcome) {
    case bvx::THelperOutcome::Restarted:
    case bvx::THelperOutcome::Elevated:
    case bvx::THelperOutcome::Installed:
        return 0;
    case bvx::THelperOutcome::Usage:
        return 2;
    default:
        return 1;
    }
}
