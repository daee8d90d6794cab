// The tray area of the main window, made with the window and handed what it
// needs of the program: the tray icon, the log, the expansion that learns
// what a click on a notice does and counts the typing, the settings.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"

#include "keyhook/qozkey.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/program_state.h"
#include "phrasefiles/main_file.h"

namespace bvx
{

void TqozMWnd4::CreateTray()
{
    fMainTray = std::make_unique<TMainTray>();
    // Made with the tray, wired with the window's bar (status_bar_wiring.cpp).
    fStatusBar = std::make_unique<TMainStatusBar>(this);
    TMainTray &t = *fMainTray;
    t.Icon = [this] { return fTray.get(); };
    t.WndBeforePopup = [this] { return quintptr(WndBeforePopup()); };
    t.Log = [this](const QString &Text, int MsgType) { DoLog(Text, MsgType); };
    t.NoticeShown = [this](int Kind) { fExpansion->BalloonKind = Kind; };
    t.RunText = [this](const QString &Text) {
        QString out;
        fExpansion->InsertPhrase(nullptr, 0, Text, -1, nullptr, QString(), false, false, QString(),
                                 QString(), false, false, out);
        return out;
    };
    t.SetMacroClick = [this](const QString &OnClick) {
        fExpansion->MacroNotificationClick = OnClick;
    };
    t.FirstStartShown = [this] {
        fSettings.SetValue(QStringLiteral("Dialogs"), QStringLiteral("FirstStart"), false);
    };
    t.Settings = &fSettings;
    t.StatusChanged = [this] { StatusBar().UpdateStatusBar(); };
    t.ExpansionCountsStats = [this](bool On) {
        if (fExpansion)
            fExpansion->fDoStats = On;
    };
    t.OpenMain = [this] { return OpenMain(); };
    t.DialogParent = [this]() -> QWidget * { return this; };
    t.CanConfigGlobal = [this] { return !fNoSettings; };
    t.CanResetStats = [this] { return fCmd.doCanResetStats; };
    t.DeleteDBStats = [this] { Forward(QStringLiteral("DeleteDBStats")); };
    t.Help = [this](const QString &Topic) { HelpKeyword(Topic); };
    t.AskUser = [this] { return AskUser; };
    t.MainFile = [this]() -> TMainFile * { return fPhraseFiles ? &fPhraseFiles->MainFile() : nullptr; };
    t.Pasting = [this] { return IsPasting(); };
    t.TmpDisabled = [this] { return fProgramState && fProgramState->isTmpDisabled(); };
    t.AppLoaded = [this] { return fAppLoaded; };
    t.Disabled = [this] { return fIsDisabled; };
    t.ElevatedFocused = [this] { return fElevatedAppFocused; };
    t.RDPFocused = [this] { return fRDPFocused; };
    t.TargetAppAllowed = [this] { return fTargetAppAllowed; };
    t.NoSettings = [this] { return fNoSettings; };
    t.AppExe = [this] { return fAppExe; };
    t.AppTitle = [this] { return fAppTitle; };
    t.ClearTargetApplication = [this] {
        fTargetAppAllowed = true;
        fAppExe.clear();
        fAppTitle.clear();
        UpdateTargetWindow();
    };
    t.HookRunning = [this] { return fHookThreadId != 0; };
    t.HookFunctionsActive = [](int Active) { SetHookFunctionsActive(Active); };
    t.NeedInstallUpdate = [this] { return fNeedInstallUpdate; };
    t.UpdateAvailable = [this] { return fUpdateAvailable; };
    t.UpdateCheckMode = [this] { return fUpdateStatusCheckMode; };
    t.IgnoredPhrase = [this]() -> TQozData * { return fExpansion ? fExpansion->Road().IgnoredPhrase : nullptr; };
    t.LastExecuted = [this] { return fLastExecuted; };
    t.NamedAction = [this](const QString &Name) { return NamedAction(Name); };
    t.PostFirstReady = [this] { PostToSelf(WM_FIRSTREADY); };
    t.CheckForUpdates = [this] { CheckForUpdates(); };
    t.StartCloudScan = [this](bool Manual) { StartDropBoxScan(Manual); };
    t.ResetFirstStartState = [this] {
        fCmd.doFirstStart = true;
        fFirstStartPending = true;
        fCmd.doFirstStartHint = false;
    };
    t.ClosePopups = [this] { ClosePopups(); };
    t.IconDblClick = [this] { TrayIconDblClick(); };
    t.IconMouseDown = [this](TMouseButton Button) { TrayIconMouseDown(Button); };
}

void TqozMWnd4::RefreshTrayIcon()
{
    Tray().UpdateTrayIcon();
}

} // namespace bvx
