#include "updater/installer_helper.h"

#include "platform/ipc/instance_channel.h"
#include "platform/ipc/single_instance.h"
#include "integrations/signature_verifier.h"
#include "updater/command_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace bvx
{

namespace
{

constexpr quint32 kCloseCommand = 8;

QString Canonical(const QString &Path)
{
    const QString c = QFileInfo(Path).canonicalFilePath();
    return c.isEmpty() ? QString() : c;
}

} // namespace

THelperOptions DefaultHelperOptions()
{
    THelperOptions o;
    o.InstalledProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/brevantix");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    o.UpdateFolder = cache + QStringLiteral("/Brevantix/BrevantixTemp");
    // A portable program keeps its updates beside its data; it names the folder.
    const QString named = qEnvironmentVariable("BREVANTIX_UPDATE_FOLDER");
    if (!named.isEmpty() && QDir::isAbsolutePath(named))
        o.UpdateFolder = named;
    o.Signer = DefaultSetupSigner();
    ReadSignerFile(DefaultSignerFile(), o.Signer);
    return o;
}

TInstallerHelper::TInstallerHelper(THelperOptions Options, TUpdateClock &Clock)
    : fOptions(std::move(Options)), fClock(Clock)
{
    if (fOptions.InstanceSocket.isEmpty())
        fOptions.InstanceSocket = InstanceSocketPath();
}

bool TInstallerHelper::CloseProgram()
{
    if (!TSingleInstance::HeldElsewhere(fOptions.InstanceName))
        return true;
    // A program that holds the lock but takes no command cannot be closed:
    // go on as if it were not there.
    if (!SendCopyDataTo(fOptions.InstanceSocket, kCloseCommand, QStringLiteral("qozinst")))
        return true;
    const qint64 until = fClock.NowMs() + fOptions.CloseWaitMs;
    while (TSingleInstance::HeldElsewhere(fOptions.InstanceName)) {
        if (fClock.NowMs() >= until)
            return false;
        fClock.SleepMs(fOptions.PollMs);
    }
    return true;
}

bool TInstallerHelper::InUpdateFolder(const QString &Path) const
{
    const QString folder = Canonical(fOptions.UpdateFolder);
    const QString parent = Canonical(QFileInfo(Path).absolutePath());
    return !folder.isEmpty() && parent == folder;
}

THelperOutcome TInstallerHelper::Run(const QStringList &Args)
{
    if (Args.isEmpty() || Args.size() > 2 || Args[0].isEmpty())
        return THelperOutcome::Usage;
    const QString target = Args[0];
    const QString mode = Args.size() > 1 ? Args[1] : QString();
    if (!CloseProgram())
        return THelperOutcome::Cancelled;
    fClock.SleepMs(fOptions.SettleMs);
    if (mode == QLatin1String("-restart"))
        return SpawnCommand({target}) > 0 ? THelperOutcome::Restarted : THelperOutcome::StartFailed;
    if (mode == QLatin1String("-restartadmin")) {
        // Elevation only ever starts the installed program, whatever path was given.
        const QString program = Canonical(fOptions.InstalledProgram);
        if (program.isEmpty() || Canonical(target) != program)
            return THelperOutcome::NotInstalledProgram;
        return SpawnCommand(fOptions.Elevation + QStringList{program}) > 0 ? THelperOutcome::Elevated
                                                                          : THelperOutcome::StartFailed;
    }
    return InstallSetup(target);
}

THelperOutcome TInstallerHelper::InstallSetup(const QString &Setup)
{
    if (!QFileInfo(Setup).isFile())
        return THelperOutcome::NoSetup;
    auto reject = [&] {
        if (InUpdateFolder(Setup))
            QFile::remove(Setup);
        return THelperOutcome::NotGenuine;
    };
    if (!IsSetupName(Setup))
        return reject();
    // The copy lies in a folder of our own (0700) that nobody else can
    // change between the check and the installation.
    QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/qozinst-XXXXXX"));
    if (!staging.isValid() || !MakePrivateFolder(staging.path()))
        return THelperOutcome::InstallerFailed;
    const QString copy = staging.filePath(QStringLiteral("BrevantixSetup.deb.p7m"));
    const QString deb = staging.filePath(QStringLiteral("BrevantixSetup.deb"));
    const int fd = ::open(QFile::encodeName(Setup).constData(), O_RDONLY | O_CLOEXEC);
    QString why;
    const bool copied = fd >= 0 && CopyDescriptorTo(fd, copy, qint64(1) << 30, &why);
    if (fd >= 0)
        ::close(fd);
    if (!copied)
        return THelperOutcome::NoSetup;
    if (!SetupIsGenuine(copy, fOptions.Signer, &why) || !ExtractSignedContent(copy, deb, &why))
        return reject();
    const pid_t installer = SpawnCommand(fOptions.Elevation + fOptions.Installer + QStringList{deb});
    if (WaitForCommand(installer) != 0)
        return THelperOutcome::InstallerFailed;
    if (fOptions.InstalledProgram.isEmpty() || SpawnCommand({fOptions.InstalledProgram}) <= 0)
        return THelperOutcome::StartFailed;
    return THelperOutcome::Installed;
}

} // namespace bvx
