// The program's install step: the verified setup goes to the update service
// or the installer helper, and the program ends so that it can be replaced.
#include "mainwindow/services/main_updates.h"

#include "mainwindow/frame/paths.h"
#include "mainwindow/tray/main_tray.h"

#include "foundation/ciphers.h"
#include "foundation/logger.h"
#include "foundation/system_versions.h"
#include "integrations/signature_verifier.h"
#include "integrations/update_check.h"
#include "settings/settings.h"
#include "ui/language.h"
#include "updater/update_request.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bvx
{

bool TMainUpdates::DoInstallUpdate(const QString &InstallPath, bool Silent)
{
    ApplyUpdateEnvironment();
    TUpdateState &st = UpdateState();
    QString setup = InstallPath;
    if (setup.isEmpty() && QFileInfo::exists(st.DownloadedFile))
        setup = st.DownloadedFile;
    if (setup.isEmpty() && !fPaths.UpdateFolder.isEmpty()) {
        // A setup an earlier run downloaded.
        const QDir folder(fPaths.UpdateFolder);
        const QStringList left = folder.entryList({QStringLiteral("BrevantixSetup*")}, QDir::Files, QDir::Name);
        if (!left.isEmpty())
            setup = folder.filePath(left.first());
    }
    if (!QFileInfo(setup).isFile())
        return false;
    // The same setup twice is one installation.
    const quint64 crc = FileCRC32(setup);
    if (crc == st.LastInstallCRC) {
        DoLog(QStringLiteral("Update already installed: %1").arg(setup), 0);
        fUpdateInstallState = 4;
        return false;
    }
    // The setup is checked on both roads before anybody gets it; the update
    // service checks it again.
    const TUpdateEnvironment &env = UpdateEnvironment();
    TSignatureVerificationResult result;
    VerifyFileSignature(setup, env.Thumbprints, result, env.Publisher, env.Trust);
    if (!result.IsValid) {
        DoLog(QStringLiteral("Installation file is not genuine"), 8);
        QFile::remove(setup);
        return false;
    }
    const TUpdateHandOver to = HandOverUpdate(setup);
    if (to == TUpdateHandOver::None) {
        DoLog(QStringLiteral("Update could not be started: neither the update service nor qozinst took %1").arg(setup), 8);
        fUpdateInstallState = 4;
        // Told even while balloons are off; a click tries again.
        Tray().SetBalloonKind(35);
        Tray().ShowNotification(
            AppTextOr(4475, "The update could not be installed. Click here to try again."),
            QString(), 2000, QString());
        return false;
    }
    // The helper reads the setup from the update folder once the program ended.
    if (to == TUpdateHandOver::Helper)
        SetKeepUpdateFolder(true);
    DoLog(to == TUpdateHandOver::Service ? QStringLiteral("Update handed to the update service")
                                         : QStringLiteral("Update handed to qozinst"),
          0);
    st.LastInstallCRC = crc;
    // The next start tells whether the installation made the program newer.
    fSettings.SetValue(QStringLiteral("Hidden"), QStringLiteral("oldVersion"), ProgramVersionNumber());
    UpdateCaption();
    StoreUpdateState();
    SaveSettings();
    Tray().ShowBubble(
        AppTextOr(2652, "The update is being installed. Brevantix starts again when it is done."),
        0, false);
    if (Silent)
        QMetaObject::invokeMethod(
            this, [this] { CloseWindow(); }, Qt::QueuedConnection);
    else
        CloseWindow();
    return true;
}

} // namespace bvx
