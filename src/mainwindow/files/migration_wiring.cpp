#include "mainwindow/files/migration_wiring.h"

#include "datatools/migration_package.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/named_commands.h"
#include "mainwindow/frame/window_language.h"

#include "foundation/system_versions.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "settings/settings_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace bvx
{

namespace
{

// A save dialog's answer (the window's own when it has one set).
QString AskSavePath(TqozMWnd4 &W, const QString &Title, const QString &Folder, const QString &Name,
                    const QString &Filter, const QString &Suffix)
{
    const QString proposed = QDir(Folder).filePath(Name);
    if (W.FileCommands().AskFilePath)
        return W.FileCommands().AskFilePath(true, Title, proposed, Filter);
    QFileDialog dlg(W.isVisible() ? &W : nullptr, Title, Folder, Filter + QStringLiteral(";;*"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(Suffix);
    dlg.selectFile(proposed);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

} // namespace

bool LoadMigrationFile(TqozMWnd4 &W, const QString &FileName)
{
    const TProgramPaths &paths = W.Paths();
    TMigrationFolders here{paths.UserDataFolder, paths.CommonDataFolder, paths.DocumentsFolder,
                           SettingsFileToWrite(W.Settings().Context())};
    TMigrationHooks hooks;
    hooks.AskPhraseFilePath = [&W, &paths](const QString &Name) {
        return AskSavePath(W, AppTextOr(4312, "Where should %s go?").replace(QLatin1String("%s"), Name),
                           paths.DocumentsFolder, Name, AppTextOr(3924, "Phrase files (*.qozdb *.qzp)"),
                           QStringLiteral("qozdb"));
    };
    hooks.AskHubFile = [&W](const QString &Name) {
        return AskSavePath(W, AppTextOr(4306, "Where is the synchronisation file %s?").replace(QLatin1String("%s"), Name),
                           QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), Name,
                           AppTextOr(3929, "Synchronisation files (*.qozdbhub)"), QStringLiteral("qozdbhub"));
    };
    hooks.AskBackupFolder = [&W, &paths]() -> QString {
        if (W.FileCommands().AskFilePath)
            return {};
        return QFileDialog::getExistingDirectory(W.isVisible() ? &W : nullptr,
                                                 AppTextOr(2922, "Choose a folder").remove(u'&') +
                                                     QStringLiteral(" - ") +
                                                     AppTextOr(4307, "The backup folder of the package is missing here. Choose the folder for backups."),
                                                 paths.UserDataFolder, QFileDialog::DontUseNativeDialog);
    };
    W.DoLog(QStringLiteral("Restoring the migration package ") + FileName, 0);
    W.EnableProgram(false);
    // Pending edits are stored before the settings and files are replaced.
    W.SaveSettings();
    // The open databases let go of their files while they are replaced.
    TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
    if (main)
        main->StartDBFileOperations();
    const TMigrationResult r = RestoreMigrationPackage(FileName, here, hooks);
    if (main)
        main->StopDBFileOperations();
    if (r.TooNew) {
        W.EnableProgram(true);
        ShowMessageBox(&W,
                       AppTextOr(4313, "This migration package needs version %s of the program or later.")
                           .replace(QLatin1String("%s"), IntToVersion(r.MinVersion)),
                       AppTextOr(837, "Information"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!r.Restored) {
        W.EnableProgram(true);
        W.DoLog(QStringLiteral("Migration package not restored: ") + r.Error, 8);
        ShowMessageBox(&W,
                       AppTextOr(4308, "The migration package could not be restored.") + QStringLiteral("\n") + r.Error,
                       AppTextOr(825, "Error"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool loaded = W.LoadSettings(false, r.ConfigFile, true);
    W.EnableProgram(true);
    if (loaded)
        W.Language().TranslateUI(W.Language().DefaultLanguage());
    ShowMessageBox(&W, AppTextOr(4309, "The settings and phrase files of the migration package were restored."),
                   AppTextOr(837, "Information"), MB_OK | MB_ICONINFORMATION);
    return loaded;
}

bool SaveMigrationFile(TqozMWnd4 &W, const QString &FileName)
{
    const TProgramPaths &paths = W.Paths();
    TMigrationSource src;
    src.Folders = {paths.UserDataFolder, paths.CommonDataFolder, paths.DocumentsFolder, {}};
    src.Version = ProgramVersionNumber();
    W.SaveSettings(QString(), true);
    src.ConfigFile = SettingsFileToWrite(W.Settings().Context());
    const QString common = QDir(paths.CommonDataFolder).filePath(QStringLiteral("config.xml"));
    if (QFileInfo(common).absoluteFilePath() != QFileInfo(src.ConfigFile).absoluteFilePath())
        src.CommonConfigFile = common;
    src.UpdatesFile = QDir(paths.UserDataFolder).filePath(QStringLiteral("updates.xml"));
    TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
    if (main) {
        for (TCustomQozFile *f : main->Files()) {
            auto *q = dynamic_cast<TQozFile *>(f);
            if (!q)
                continue;
            // Local databases and local archives; files elsewhere stay out.
            QString path;
            if (q->FileType() == ftSQL && q->SQLLocation().startsWith(QLatin1String("12|")))
                path = q->SQLLocation().mid(3);
            else if (q->FileType() == 0)
                path = q->LocalLocation();
            if (!path.isEmpty() && QFileInfo(path).isFile())
                src.PhraseFiles << path;
        }
        // The databases let go of their files while they are read.
        main->StartDBFileOperations();
    }
    QString error;
    const bool ok = WriteMigrationPackage(FileName, src, error);
    if (main)
        main->StopDBFileOperations();
    if (!ok) {
        W.DoLog(QStringLiteral("Migration package not written: ") + error, 8);
        ShowMessageBox(&W, AppTextOr(4304, "The migration package could not be written.") + QStringLiteral("\n") + error,
                       AppTextOr(825, "Error"), MB_OK | MB_ICONWARNING);
        return false;
    }
    ShowMessageBox(&W, AppTextOr(4305, "The migration package was written."), AppTextOr(837, "Information"),
                   MB_OK | MB_ICONINFORMATION);
    return true;
}

QString SaveMigrateActExecute(TqozMWnd4 &W)
{
    QString name = QStringLiteral("BrevantixMigration_") +
                   QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy_hh.mm"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = AskSavePath(W, AppTextOr(4302, "Save migration package"), desktop,
                                     name + QStringLiteral(".qozmigration"),
                                     AppTextOr(4301, "Migration packages (*.qozmigration)"),
                                     QStringLiteral("qozmigration"));
    if (path.isEmpty())
        return {};
    return SaveMigrationFile(W, path) ? path : QString();
}

bool LoadMigrateActExecute(TqozMWnd4 &W)
{
    const QString title = AppTextOr(4303, "Load migration package");
    const QString filter = AppTextOr(4301, "Migration packages (*.qozmigration)");
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString path;
    if (W.FileCommands().AskFilePath) {
        path = W.FileCommands().AskFilePath(false, title, desktop, filter);
    } else {
        QFileDialog dlg(W.isVisible() ? &W : nullptr, title, desktop, filter + QStringLiteral(";;*"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        if (RunModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().first();
    }
    return !path.isEmpty() && AskAndLoadMigrationFile(W, path);
}

void WireMigrationCommands(TqozMWnd4 &W)
{
    ConnectNamedCommand(W, "SaveMigrateAct", QStringLiteral("Save migration package"),
                        [&W] { SaveMigrateActExecute(W); });
    ConnectNamedCommand(W, "LoadMigrateAct", QStringLiteral("Load migration package"),
                        [&W] { LoadMigrateActExecute(W); });
}

bool AskAndLoadMigrationFile(TqozMWnd4 &W, const QString &FileName)
{
    if (ShowMessageBox(&W, AppTextOr(4310, "Restore the settings and phrase files of this migration package?"),
                       AppTextOr(840, "Note"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return LoadMigrationFile(W, FileName);
}

} // namespace bvx
