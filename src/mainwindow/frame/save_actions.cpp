// Settings load and save of the main window, the client password and
// saving a file under another name.
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/migration_wiring.h"
#include "mainwindow/frame/optional_flags.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"

#include "datatools/main_data_tools.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/window_looks.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/frame/window_place.h"
#include "mainwindow/services/main_services.h"
#include "mainwindow/services/settings_secrets.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"
#include "phrasedata/data_utils.h"
#include "platform/desktop/secret_store.h"

#include "foundation/ciphers.h"
#include "foundation/builtin_secrets.h"
#include "foundation/text_encoding.h"
#include "settings/settings_file.h"
#include "ui/language.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

namespace bvx
{

bool TqozMWnd4::LoadSettings(bool FirstLoad, const QString &FileName, bool CheckFormat)
{
    fSettings.SetContext(MakeSettingsContext());
    TSettingsFileHooks hooks;
    hooks.AskReset = [this] {
        if (QGuiApplication::queryKeyboardModifiers() != (Qt::ControlModifier | Qt::AltModifier))
            return false;
        QString question = AppLanguage().TranslateStr(2998);
        if (question.isEmpty())
            question = QStringLiteral("Reset all settings of Brevantix to their defaults?");
        if (AskUser)
            return AskUser(question);
        const TFTLanguage &lang = AppLanguage();
        QMessageBox box(QMessageBox::Question, lang.TranslateStr(823), question, QMessageBox::Yes | QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        for (const auto &[button, text] : {std::pair{QMessageBox::Yes, 811}, std::pair{QMessageBox::No, 812}})
            if (const QString caption = lang.TranslateStr(text); !caption.isEmpty())
                box.button(button)->setText(caption);
        return box.exec() == QMessageBox::Yes;
    };
    hooks.ShowError = [this](const QString &Text) {
        if (ShowMessage)
            ShowMessage(Text);
    };
    const TSettingsLoadResult r = LoadSettingsFile(fSettings, FirstLoad, FileName, CheckFormat, hooks);
    if (r.ReadOnlyFile)
        fNoSettings = true;
    if (fSettings.Bool(QStringLiteral("General"), QStringLiteral("ConfigDisabled")))
        fNoSettings = true;
    if (r.Loaded)
        fMainServices->ApplyDirectorySettings(FirstLoad);
    // The language before the file list: a new default file takes its name
    // from the chosen language.
    Language().ApplyLanguage();
    // The list of open phrase files comes with every load of the settings.
    if (fPhraseFiles && r.Loaded) {
        fPhraseFiles->ApplySettings(fSettings);
        fPhraseFiles->LoadFileList(fSettings.Str(QStringLiteral("Phrase File"), QStringLiteral("Data")));
        TreeCommands().UpdateLevelsMenu();
    }
    if (r.Loaded) {
        LoadOptionalMessageFlags(fSettings);
        // The columns of the pop-ups' entries: description, autotext, hotkey, number.
        SetMenuColumnLayout(fSettings.Int(QStringLiteral("General"), QStringLiteral("PopupDisplayMode")));
        Tray().TypingStats() = LoadTypingStats(fSettings);
        ComputeStatsSavings(Tray().TypingStats(), Tray().DoStatistics());
        TreeCommands().ApplySearchSettings();
        PopupCommands().UpdatePopupPosition();
        // The proxy first: the text engines take it when they are set up.
        fMainServices->ApplyWebSettings();
        fMainServices->ApplyMailSettings();
        fMainServices->ApplyAISettings();
        // The stored look (followed from the desktop when that is set) and tree view.
        Looks().ApplySkin();
        Detail().ApplyWordWrap(fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("DoWrap")));
        Detail().ApplyShowChars(fSettings.Bool(QStringLiteral("Edit"), QStringLiteral("DoShowSpecialChars")));
        if (fPhraseViews && fSettings.Int(QStringLiteral("UI"), QStringLiteral("TreeViewMode")) != TreeCommands().SplitViewMode())
            TreeCommands().SetSplitViewMode(fSettings.Int(QStringLiteral("UI"), QStringLiteral("TreeViewMode")));
    }
    return r.Loaded;
}

void TqozMWnd4::SaveSettings(const QString &FileName, bool Force)
{
    if (!Force && (Session().DriveRemoved() || !fAppLoaded))
        return;
    // The settings store the list of open phrase files; a list whose stored
    // form could not be read stays as it was stored.
    if (fPhraseFiles && fPhraseFiles->FileListLoaded())
        fSettings.SetValue(QStringLiteral("Phrase File"), QStringLiteral("Data"), fPhraseFiles->FileListXml());
    if (fProgramWindowShown)
        StoreWindowGeometry(fSettings, *this);
    fMainServices->StoreAISettings();
    fMainServices->MoveProxyPasswordToSecrets();
    StoreTypingStats(fSettings, Tray().TypingStats());
    StoreOptionalMessageFlags(fSettings);
    try {
        SaveSettingsFile(fSettings, FileName);
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        DoLog(msg + QStringLiteral("\r\nErrorCode: #33"), 8);
        if (!fPaths.DoPortable && ShowMessage)
            ShowMessage(QStringLiteral("Could not save Settings:\r") + msg);
    }
    // The shareable settings go to the participants of the shared files this
    // computer configures.
    try {
        if (fCloudSync)
            fCloudSync->PublishSharedSettings();
    } catch (const std::exception &e) {
        DoLog(QString::fromUtf8(e.what()) + QStringLiteral("\r\nErrorCode: #35"), 8);
    }
    SaveClientPwd();
    fMainServices->SaveDirectoryCredentials();
}

void TqozMWnd4::SaveClientPwd()
{
    try {
        TXMLConfigFile ini(SettingsFileToWrite(MakeSettingsContext()), QStringLiteral("utf-8"),
                           kSettingsSkeleton);
        // The secret store keeps it; config.xml only when no store takes it.
        TSecretStore secrets = SettingsSecretStore(MakeSettingsContext(), QStringLiteral("SQLClient"));
        const bool keep = !fClientPassword.isEmpty() && fClientPassword != GetSQLClientPassword();
        if (secrets.Store(QStringLiteral("UserData"), keep ? fClientPassword : QString()) || !keep) {
            ini.WriteString(QStringLiteral("Server"), QStringLiteral("UserData"), QString());
        } else {
            QBuffer buf;
            buf.setData(Base64EncodeStr(ScrambleStr(fClientPassword, fPaths.UserId)).toUtf8());
            buf.open(QIODevice::ReadOnly);
            ini.WriteBinaryStream(QStringLiteral("Server"), QStringLiteral("UserData"), buf);
        }
        ini.UpdateFile(false);
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("SaveClientPwd Error: ") + QString::fromUtf8(e.what()), 8);
    }
}

void TqozMWnd4::ProcInstanceCommand(const QString &Tail)
{
    // Only a settings file this command names is loaded: the one of the
    // program's own start stays loaded (reloading it would reload every
    // phrase file and drop the edits not saved yet).
    // The settings file the program was started with stays the one it
    // writes, whatever this start names.
    const QString inUse = fSettings.Context().ConfigFileArg;
    struct TKeepInUse {
        QString &Path;
        const QString InUse;
        ~TKeepInUse() { Path = InUse; }
    } keep{fCmd.ConfigPath, inUse};
    fCmd.ConfigPath.clear();
    const QString exportBefore = fCmd.ExportOnStart;
    for (const QString &arg : SplitInstanceArguments(Tail))
        ProcCommandLine(arg);
    // The settings file the program already reads and writes is nothing to
    // load: such a start (a menu entry that names the file) is a start like
    // any other, and one that asks for nothing else shows the window.
    if (!fCmd.ConfigPath.isEmpty() &&
        QFileInfo(fCmd.ConfigPath).absoluteFilePath() ==
            QFileInfo(SettingsFileToWrite(fSettings.Context())).absoluteFilePath()) {
        fCmd.ConfigPath.clear();
        const bool asksMore =
            fCmd.ShutdownRequested || !fCmd.OpenOnStart.isEmpty() ||
            !fCmd.ImportOnStart.isEmpty() || !fCmd.AddFilePhraseOnStart.isEmpty() ||
            !fCmd.EmbFileOnStart.isEmpty() || !fCmd.ExecPhraseOnStart.isEmpty() ||
            !fCmd.EditPhraseOnStart.isEmpty() || fCmd.ExportOnStart != exportBefore ||
            !fCmd.LoadMigOnStart.isEmpty() || !fCmd.ProtocolAct.isEmpty();
        if (!asksMore) {
            ShowProgramWindow();
            return;
        }
    }
    const auto take = [](QString &Field) {
        QString v = Field;
        Field.clear();
        return v;
    };
    if (!fCmd.OpenOnStart.isEmpty())
        FileCommands().OpenPhraseFile(take(fCmd.OpenOnStart));
    if (!fCmd.ImportOnStart.isEmpty())
        Sink().ImportFile(take(fCmd.ImportOnStart));
    if (!fCmd.AddFilePhraseOnStart.isEmpty())
        NewItems().AddHandedFile(take(fCmd.AddFilePhraseOnStart), false);
    if (!fCmd.EmbFileOnStart.isEmpty())
        NewItems().AddHandedFile(take(fCmd.EmbFileOnStart), true);
    if (!fCmd.ExecPhraseOnStart.isEmpty())
        Sink().ExecPhraseByID(take(fCmd.ExecPhraseOnStart));
    if (!fCmd.EditPhraseOnStart.isEmpty())
        EditPhraseByID(take(fCmd.EditPhraseOnStart));
    // The command stays until an export of it reports success.
    if (!fCmd.ExportOnStart.isEmpty() && DataTools().ExportCommand(fCmd.ExportOnStart))
        fCmd.ExportOnStart.clear();
    if (!fCmd.ConfigPath.isEmpty()) {
        const QString named = take(fCmd.ConfigPath);
        fCmd.ConfigPath = inUse;
        ReloadSettings(named);
    }
    if (!fCmd.LoadMigOnStart.isEmpty()) {
        const QString mig = take(fCmd.LoadMigOnStart);
        AskAndLoadMigrationFile(*this, mig);
    }
    if (!fCmd.ProtocolAct.isEmpty())
        fExpansion->ProcRemoteCommand(take(fCmd.ProtocolAct), TCommandSource::Link);
}

bool TqozMWnd4::SaveFileAs(const QByteArray &Data, const QString &Target, QString *Error)
{
    // A temporary file in the target folder replaces the target only once
    // it is complete.
    QSaveFile f(Target);
    if (!f.open(QIODevice::WriteOnly) || f.write(Data) != Data.size() || !f.commit()) {
        if (Error)
            *Error = f.errorString();
        return false;
    }
    return true;
}

} // namespace bvx
