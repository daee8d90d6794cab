// The program's install step: the verified setup goes to the update service
// or the installer helper, and the program ends so that it can be replaced.
#include "mainwindow/main_window.h"

#include "foundation/ciphers.h"
#include "foundation/logger.h"
#include "integrations/signature_verifier.h"
#include "integrations/update_check.h"
#include "updater/update_request.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bvx
{

bool TqozMWnd4::DoInstallUpdate(const QString &InstallPath, bool Silent)
{
    ApplyUpdateEnvironment();
    TUpdateState &st = UpdateState();
    QString setup = InstallPath;
    if (setup.isEmpty())
        setup = QFileInfo::exists(st.DownloadedFile) ? st.DownloadedFile
                                                     : QDir(fPaths.UpdateFolder).filePath(QStringLiteral("BrevantixSetup.deb.p7m"));
    if (!QFileInfo(setup).isFile())
        return false;
    // The same setup twice is one installation.
    const quint64 crc = FileCRC32(setup);
    if (crc == st.LastInstallCRC) {
        DoLog(QStringLiteral("Update already installed: %1").arg(setup), 0);
        return false;
    }
    if (!Silent) {
        const TUpdateEnvironment &env = UpdateEnvironment();
        TSignatureVerificationResult result;
        VerifyFileSignature(setup, env.Thumbprints, result, env.Publisher, env.Trust);
        if (!result.IsValid) {
            DoLog(QStringLiteral("Installation file is not genuine"), 8);
            QFile::remove(setup);
            return false;
        }
    }
    const TUpdateHandOver to = HandOverUpdate(setup);
    if (to == TUpdateHandOver::None) {
        DoLog(QStringLiteral("Update could not be started: neither the update service nor qozinst took %1").arg(setup), 8);
        return false;
    }
    // The helper reads the setup from the update folder once the program ended.
    if (to == TUpdateHandOver::Helper)
        SetKeepUpdateFolder(true);
    DoLog(to == TUpdateHandOver::Service ? QStringLiteral("Update handed to the update service")
                                         : QStringLiteral("Update handed to qozinst"),
          0);
    st.LastInstallCRC = crc;
    StoreUpdateState();
    SaveSettings();
    ShowBubble(tr("The update is being installed. Brevantix starts again when it is done."), 0, true);
    CloseMainWindow();
    return true;
}

} // namespace bvx
