// The settings the participants of a shared phrase file hand to each other:
// the configuration master publishes its shareable settings beside the hub,
// the others take them when they read that file.
#include "mainwindow/files/cloud_sync.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "settings/settings.h"
#include "settings/shared_settings.h"
#include "ui/language.h"

#include <QTemporaryFile>
#include <QTimer>

#include <exception>

namespace bvx
{

void TCloudSyncCommands::HubSetConfig(const QString &ConfigData, const QString &GlobalUser)
{
    if (Log)
        Log(QStringLiteral("Loading settings from sync user: %1").arg(GlobalUser), 0);
    if (SetGlobalConfigUser)
        SetGlobalConfigUser(GlobalUser);
    if (ConfigData.isEmpty())
        return;
    TSharedSettingsResult r;
    try {
        r = ApplySharedSettings(fSettings, ConfigData);
    } catch (const std::exception &e) {
        if (Log)
            Log(QStringLiteral("Settings of sync user %1 not taken: %2")
                    .arg(GlobalUser, QString::fromUtf8(e.what())),
                8);
        return;
    }
    if (!r.Parsed) {
        if (Log)
            Log(QStringLiteral("Settings of sync user %1 are not a settings document").arg(GlobalUser), 8);
        return;
    }
    if (Log) {
        Log(QStringLiteral("Settings taken from sync user %1: %2")
                .arg(GlobalUser, r.Applied.isEmpty() ? QStringLiteral("none") : r.Applied.join(u", ")),
            0);
        if (!r.Refused.isEmpty())
            Log(QStringLiteral("Settings of sync user %1 refused: %2").arg(GlobalUser, r.Refused.join(u", ")), 1);
    }
    if (r.Applied.isEmpty())
        return;
    if (ShowStatusNotice)
        ShowStatusNotice(AppTextOr(6300, "Settings taken over from the sync participant %s.")
                             .replace(QLatin1String("%s"), GlobalUser));
    // Kept like a change the user made: the next start begins with them. The
    // settings are written once the current work (a run among them) is done.
    QTimer::singleShot(0, this, [this] {
        if (SaveSettings)
            SaveSettings();
    });
}

bool TCloudSyncCommands::PublishSharedSettings()
{
    TPhraseFilesWiring *files = PhraseFiles ? PhraseFiles() : nullptr;
    if (!files || files->MainFile().SyncFilesCount() == 0)
        return false;
    // Only the shareable keys leave this computer; the file is written whole
    // before it is handed to the shared files, which copy it beside the hub.
    QTemporaryFile shared;
    if (!shared.open())
        return false;
    const QByteArray text = SharedSettingsText(fSettings).toUtf8();
    if (shared.write(text) != text.size() || !shared.flush())
        return false;
    shared.close();
    return files->MainFile().SaveSyncConfig(shared.fileName());
}

} // namespace bvx
