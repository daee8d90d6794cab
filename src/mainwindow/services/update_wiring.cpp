// The update check in the running program: when a check is due, the
// messages of the check and the download, and the choice of an offer.
#include "mainwindow/services/main_updates.h"

#include "mainwindow/frame/command_line.h"
#include "mainwindow/frame/paths.h"
#include "mainwindow/tray/main_tray.h"

#include "foundation/date_utils.h"
#include "foundation/logger.h"
#include "foundation/system_versions.h"
#include "foundation/web_links.h"
#include "integrations/update_check.h"
#include "mainwindow/services/update_config_dialog.h"
#include "platform/desktop/launcher.h"
#include "platform/ipc/message_numbers.h"
#include "settings/settings.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace bvx
{

namespace
{

const QString kGeneral = QStringLiteral("General");

TDateTime NowLocal() { return DateTimeFromQt(QDateTime::currentDateTime()); }

} // namespace

TMainUpdates::TMainUpdates(TSettings &Settings, const TProgramPaths &Paths, const TCommandLine &Cmd)
    : fSettings(Settings), fPaths(Paths), fCmd(Cmd)
{
}

TMainUpdates::~TMainUpdates() = default;

void TMainUpdates::DoLog(const QString &Text, int MsgType) const
{
    if (Log)
        Log(Text, MsgType);
}

void TMainUpdates::EndCheck()
{
    fUpdateThread.reset();
}

bool TMainUpdates::UpdatesEnabled() const
{
    return !fCmd.doNoUpdateNag && !fSettings.Bool(QStringLiteral("Dialogs"), QStringLiteral("NoUpdates"));
}

bool TMainUpdates::GetUpdatesEnabled() const
{
    return UpdatesEnabled() && fSettings.Int(kGeneral, QStringLiteral("CheckUpdates")) > 0;
}

void TMainUpdates::ApplyUpdateEnvironment()
{
    TUpdateEnvironment &env = UpdateEnvironment();
    env.UpdateFolder = fPaths.UpdateFolder;
    env.UserDataFolder = fPaths.UserDataFolder;
    env.ProgramFolder = fPaths.ProgramFolder;
    env.Thumbprints = fSettings.Str(kGeneral, QStringLiteral("SetupThumbprints"))
                          .split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    env.Publisher = fSettings.Str(kGeneral, QStringLiteral("Publisher"));
    env.Trust.CAFile = fSettings.Str(kGeneral, QStringLiteral("SetupCAFile"));
    env.Trust.CRLFile = fSettings.Str(kGeneral, QStringLiteral("SetupCRLFile"));
    env.BetaBuild = fCmd.BetaBuild;
    env.LanguageId = AppLanguage().CurLanguageID();
    env.VersionText = QCoreApplication::applicationVersion();
    env.OpenPage = [](const QString &URL) { desktop::OpenWithDesktop(URL); };
    env.Log = [](const QString &Text, int MsgType) { bvx::Log.Add(Text, true, MsgType); };
    TUpdateState &st = UpdateState();
    for (int k = kUpdateKindFirst; k <= kUpdateKindLast; ++k)
        st.SkippedOf(k) = fSettings.Int(kGeneral, QStringLiteral("SkipUpdateVer%1").arg(k));
    st.LastInstallCRC = fSettings.Str(kGeneral, QStringLiteral("LastInstallCRC")).toULongLong();
}

void TMainUpdates::StoreUpdateState()
{
    const TUpdateState &st = UpdateState();
    for (int k = kUpdateKindFirst; k <= kUpdateKindLast; ++k)
        fSettings.SetValue(kGeneral, QStringLiteral("SkipUpdateVer%1").arg(k), st.Skipped[TUpdateState::Index(k)]);
    fSettings.SetValue(kGeneral, QStringLiteral("LastInstallCRC"), QString::number(st.LastInstallCRC));
}

void TMainUpdates::CheckForUpdates()
{
    DoLog(QStringLiteral("CheckForUpdates -> Is needed?"), 0);
    const int current = ProgramVersionNumber();
    const QString hidden = QStringLiteral("Hidden");
    int oldVersion = fSettings.Int(hidden, QStringLiteral("oldVersion"));
    // A setup left in the update folder: an installation that did not make
    // the program newer waits to be tried again; after one that did, the
    // setup goes.
    const QDir folder(fPaths.UpdateFolder);
    const QStringList left =
        fPaths.UpdateFolder.isEmpty()
            ? QStringList()
            : folder.entryList({QStringLiteral("BrevantixSetup*")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : left) {
        if (oldVersion >= current) {
            if (fUpdateInstallState == 4) {
                Tray().ShowBubble(
                    AppTextOr(4475, "The update could not be installed. Click here to try again."),
                    35, false);
            } else {
                fKeepUpdateFolder = true;
                Tray().ShowBubble(
                    AppTextOr(4472, "An update is ready to install. Click here to install it."), 32,
                    false);
            }
            SetUpdateState(true, UpdateAvailable());
            UpdateTrayMenu();
            return;
        }
        UpdateState().LastInstallCRC = 0;
        fSettings.SetValue(kGeneral, QStringLiteral("LastInstallCRC"), QStringLiteral("0"));
        if (!QFile::remove(folder.filePath(name)))
            DoLog(QStringLiteral("The setup %1 could not be deleted\r\nErrorCode: #4").arg(name), 8);
        Tray().ShowBubble(
            AppTextOr(4474, "The program was updated. Click here to see what is new."), 34, false);
    }
    if (oldVersion != 0 && oldVersion < current) {
        oldVersion = 0;
        fSettings.SetValue(hidden, QStringLiteral("oldVersion"), 0);
        UpdateCaption();
    }
    if (!UpdatesEnabled() || fCmd.NoSettings)
        return;
    const int channel = fSettings.Int(kGeneral, QStringLiteral("CheckUpdates"));
    if (channel <= 0)
        return;
    const TDateTime now = NowLocal();
    // Due on the day it names or before.
    if (std::floor(fSettings.Float(kGeneral, QStringLiteral("NextUpdate"))) <= std::floor(now)) {
        GetUpdates(true, false, false);
        return;
    }
    if (oldVersion == current) {
        // An installation was started at this version: the saved reply tells
        // what is offered.
        GetUpdates(true, false, true);
        return;
    }
    if (now - fSettings.Float(kGeneral, QStringLiteral("LastUpdateSuccess")) > 180.0) {
        ShowCheckNotice(AppTextOr(3511, "The program has not looked for updates for a long time. "
                                        "<a href=\"update\">Check now</a>"));
    }
}

void TMainUpdates::UpdatesActExecute()
{
    if (!UpdatesEnabled()) {
        ShowMessageBox(DialogParent(),
                       AppTextOr(2487, "Updates are switched off in this installation."),
                       AppTextOr(837, "Information"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const bool local = fSettings.Int(QStringLiteral("Hidden"), QStringLiteral("oldVersion")) == ProgramVersionNumber();
    GetUpdates(false, true, local);
}

void TMainUpdates::DoUpdateNag()
{
    TUpdateConfigDlg dlg(DialogParent());
    AppLanguage().Translate(&dlg);
    dlg.UpdatesCombo->setCurrentIndex(1);
    dlg.BetaCheck->setChecked(fCmd.BetaBuild);
    dlg.SilentUpdateCheck->setChecked(false);
    if (RunModal(dlg) != mrOk)
        return;
    int channel = std::clamp(dlg.UpdatesCombo->currentIndex(), -1, 4);
    bool beta = dlg.BetaCheck->isChecked();
    // The last entry is the experimental channel with beta versions.
    if (channel == 4) {
        channel = 3;
        beta = true;
    }
    if (fCmd.BetaBuild) {
        if (channel == 0) {
            channel = 1;
            ShowMessageBox(DialogParent(),
                           AppTextOr(4486, "A beta version always looks for updates."),
                           AppTextOr(837, "Information"), MB_OK | MB_ICONINFORMATION);
        }
        beta = true;
    }
    fSettings.SetValue(kGeneral, QStringLiteral("CheckUpdates"), channel);
    fSettings.SetValue(kGeneral, QStringLiteral("CheckBetaUpdates"), beta);
    fSettings.SetValue(kGeneral, QStringLiteral("SilentUpdates"), dlg.SilentUpdateCheck->isChecked());
    if (channel <= 0)
        fSettings.SetValue(kGeneral, QStringLiteral("LastUpdateSuccess"), NowLocal());
    else
        UpdatesActExecute();
}

bool TMainUpdates::UpdateNagDue() const
{
    return UpdatesEnabled() && fSettings.Int(kGeneral, QStringLiteral("CheckUpdates")) == 0 &&
           NowLocal() - fSettings.Float(kGeneral, QStringLiteral("LastUpdateSuccess")) > 180.0;
}

bool TMainUpdates::GetUpdates(bool isAuto, bool doMsg, bool Local)
{
    Q_UNUSED(doMsg);
    if (!UpdatesEnabled())
        return false;
    if (fUpdateThread && !fUpdateThread->Finished())
        return false; // one check at a time
    fUpdateThread.reset();
    ApplyUpdateEnvironment();
    const QString version = QCoreApplication::applicationVersion();
    QString request;
    if (Local) {
        request = fPaths.UserDataFolder + QStringLiteral("updates.xml");
    } else {
        fSettings.SetValue(kGeneral, QStringLiteral("LastUpdate"), NowLocal());
        fSettings.SetValue(kGeneral, QStringLiteral("NextUpdate"), NowLocal() + 7.0);
        DoLog(QStringLiteral("Connecting to Update Server"), 0);
        QUrl url(fSettings.Str(kGeneral, QStringLiteral("UpdateRoot")));
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("version"), version);
        query.addQueryItem(QStringLiteral("lang"), QString::number(AppLanguage().CurLanguageID()));
        query.addQueryItem(QStringLiteral("type"), QStringLiteral("deb"));
        url.setQuery(query);
        request = url.toString(QUrl::FullyEncoded);
    }
    const int mode = qMin(fSettings.Int(kGeneral, QStringLiteral("CheckUpdates")), 3);
    fUpdateThread = std::make_unique<TUpdateThread>(
        Handle(), nullptr, isAuto, fSettings.Bool(kGeneral, QStringLiteral("CheckBetaUpdates")),
        mode, version, request);
    return true;
}

void TMainUpdates::UpdateCheckDone(bool Success, int Interval)
{
    if (Success) {
        fSettings.SetValue(kGeneral, QStringLiteral("LastUpdateSuccess"), NowLocal());
        if (Interval >= 1 && Interval <= 98)
            fSettings.SetValue(kGeneral, QStringLiteral("NextUpdate"), NowLocal() + Interval);
        else if (Interval == 99)
            fSettings.SetValue(kGeneral, QStringLiteral("CheckUpdates"), 0);
        else
            fSettings.SetValue(kGeneral, QStringLiteral("NextUpdate"), NowLocal() + 7.0);
        DoLog(QStringLiteral("Update: Successfull"), 0);
    } else {
        fSettings.SetValue(kGeneral, QStringLiteral("NextUpdate"), NowLocal() + 900.0 / 86400.0);
        DoLog(QStringLiteral("Update: Failed"), 8);
    }
    if (SettingsCheckEnded)
        SettingsCheckEnded(-1);
}

void TMainUpdates::DoUpdatesFound(bool Manual)
{
    ApplyUpdateEnvironment();
    const bool silent = !Manual && fSettings.Bool(kGeneral, QStringLiteral("SilentUpdates"));
    ProcUpdatesFound(Handle(), ProgramVersionNumber(), silent, Manual,
                     fSettings.Bool(kGeneral, QStringLiteral("UpdateOpenPage")));
    StoreUpdateState();
}

// The update entry of the notification-area menu: a downloaded update is
// installed, else a found one is offered (or checked again when the status
// asks for a check first).
void TMainUpdates::UpdatePendingItemClick()
{
    DoLog(QStringLiteral("Tray menu: update entry (waiting %1, available %2)")
              .arg(int(NeedInstallUpdate()))
              .arg(int(UpdateAvailable())),
          3);
    if (NeedInstallUpdate()) {
        DoInstallUpdate(QString(), false);
    } else if (UpdateAvailable()) {
        if (!StatusCheckMode())
            DoUpdatesFound(true);
        else
            UpdatesActExecute();
    }
}

void TMainUpdates::UpdateBalloonClick(int Kind)
{
    DoLog(QStringLiteral("Balloon click: %1").arg(Kind), 3);
    if (Kind == 31) {
        DoUpdatesFound(true);
    } else if (Kind == 32) {
        DoInstallUpdate(QString(), false);
    } else if (Kind == 33) {
        StartUpdateDownload(Handle(), true);
    } else if (Kind == 34) {
        ApplyUpdateEnvironment();
        const TUpdateEnvironment &env = UpdateEnvironment();
        if (env.OpenPage)
            env.OpenPage(GetVersionHistoryURL(env.LanguageId, env.BetaBuild));
    } else if (Kind == 35) {
        // Try the same setup again.
        UpdateState().LastInstallCRC = 0;
        fSettings.SetValue(kGeneral, QStringLiteral("LastInstallCRC"), QStringLiteral("0"));
        DoInstallUpdate(QString(), false);
    }
}

bool TMainUpdates::UpdateMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    switch (Msg) {
    case WM_UPDATECHECKDONE:
        UpdateCheckDone(WParam != 0, int(LParam));
        if (fUpdateThread && fUpdateThread->Finished())
            fUpdateThread.reset();
        break;
    case WM_UPDATESFOUND: {
        fSettings.SetValue(kGeneral, QStringLiteral("upSvcVersion"), int(WParam));
        SetUpdateState(NeedInstallUpdate(), true);
        const TUpdateState &st = UpdateState();
        DoLog(QStringLiteral("Update found: %1").arg(IntToVersion(st.SelectedKind >= kUpdateKindFirst
                                                                  ? st.Version[TUpdateState::Index(st.SelectedKind)]
                                                                  : st.HighestOffered())),
              0);
        if (LParam == 0)
            DoUpdatesFound(true);
        else if (fSettings.Bool(kGeneral, QStringLiteral("SilentUpdates")))
            DoUpdatesFound(false);
        else
            Tray().ShowBubble(AppTextOr(4470, "Updates are available. Click here to see them."), 31,
                              false);
        break;
    }
    case WM_NOUPDATEFOUND:
        DoLog(QStringLiteral("No update found"), 0);
        Tray().ShowBubble(tr("You have the latest version."), 0, true);
        break;
    case WM_UPDATEDOWNLOADING:
        fUpdateDownloading = true;
        StoreUpdateState();
        DoLog(QStringLiteral("Downloading update %1").arg(IntToVersion(int(LParam))), 0);
        break;
    case WM_UPDATEVERIFIED:
        fUpdateDownloading = false;
        fUpdateInstallState = 2;
        SetUpdateState(true, true);
        DoLog(QStringLiteral("Update verified: %1").arg(UpdateState().DownloadedFile), 0);
        // The version the setup was fetched at: the next start tells by it
        // whether an installation made the program newer.
        fSettings.SetValue(QStringLiteral("Hidden"), QStringLiteral("oldVersion"), ProgramVersionNumber());
        UpdateCaption();
        if (UpdateState().SilentInstallChosen) {
            DoInstallUpdate(QString(), true);
        } else {
            fKeepUpdateFolder = true;
            Tray().ShowBubble(
                AppTextOr(4472, "An update is ready to install. Click here to install it."), 32,
                false);
        }
        break;
    case WM_UPDATEERROR: {
        // A download reports whether the user started it, a check whether it is silent.
        const bool download = fUpdateDownloading;
        const bool tell = download ? WParam != 0 : WParam == 0;
        fUpdateDownloading = false;
        // An open settings window tells the user itself (with the download
        // page offered when the server was not reached).
        const bool inSettings = (tell || LParam == 2) && SettingsCheckEnded &&
                                SettingsCheckEnded(LParam == 2 ? 2 : LParam == 1 ? 1 : 0);
        if (LParam == 2) {
            DoLog(QStringLiteral("Installation file is not genuine"), 8);
            if (!inSettings)
                Tray().ShowBubble(tr("The downloaded update is not genuine and was deleted."),
                                  33, true);
        } else {
            DoLog(download ? QStringLiteral("Update download failed") : QStringLiteral("Update server not reached"), 8);
            if (tell && !inSettings)
                Tray().ShowBubble(tr("The update server cannot be reached."), 0, true);
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace bvx
