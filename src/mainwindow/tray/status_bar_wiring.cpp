// The status bar of the main window, handed what it needs of the program:
// the settings, the views and editor, the files the notices name, and what
// the notices' clicks and links open.
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_language.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"

namespace bvx
{

// Fills the fields of the status bar object with pointers, values and lambdas, then calls its
// Create. The lambdas capture this, so the window must outlive every call the bar makes through
// them. They read window fields and ask the accessors at the moment of the call, so later changes
// show without new wiring. Settings, Views and Typing are instead taken once, here, so fStatusBar,
// fPhraseViews and the tray object must be in place before this runs.
void TqozMWnd4::CreateStatusBar()
{
    TMainStatusBar &b = *fStatusBar;
    b.Settings = &fSettings;
    b.Views = fPhraseViews;
    b.Typing = &Tray().TypingStats();
    b.Log = [this](const QString &Text, int MsgType) { DoLog(Text, MsgType); };
    b.EditorFrames = [this] { return fEditorFrames; };
    b.FontBar = [this] { return Detail().FontBarGroup(); };
    b.NamedAction = [this](const QString &Name) { return NamedAction(Name); };
    b.UserDataFolder = [this] { return fPaths.UserDataFolder; };
    // fPhraseFiles may still be unset when the bar asks, so a null main file is a valid answer.
    // The test runs at each call, so the answer changes as soon as the phrase files exist.
    b.MainFile = [this]() -> TMainFile * {
        return fPhraseFiles ? &fPhraseFiles->MainFile() : nullptr;
    };
    b.Closing = [this] { return fClosing; };
    b.TrayMenuChanged = [this] { Tray().UpdateTrayMenu(); };
    b.MenuStatesChanged = [this] { ActionStates().UpdateMenuStatesFocused(); };
    b.CurLevelFile = [this] { return TreeCommands().CurLevelFile(); };
    b.LastSyncFile = [this] { return CloudSync().LastNotifiedFile(); };
    b.LastSyncFailed = [this] { return CloudSync().LastSyncFailed(); };
    b.SyncSummary = [this] { return CloudSync().SyncSummaryText(); };
    b.UpdateCheckMode = [this] { return fUpdateStatusCheckMode; };
    b.SetUpdateCheckMode = [this](bool On) { fUpdateStatusCheckMode = On; };
    b.UpdateStatusText = [this] { return fUpdateStatusText; };
    // Clears the flag in memory and the stored setting together, so the running window and the
    // saved settings agree.
    b.FirstStartHintClosed = [this] {
        fCmd.doFirstStartHint = false;
        fSettings.SetValue(QStringLiteral("General"), QStringLiteral("FirstStartHint"), false);
    };
    b.PostNoticeDismissed = [this] { PostToSelf(WM_NOTICEDISMISSED); };
    b.UpdateNoticeDismissed = [this] {
        // The next check comes a week later.
        const QDateTime now = QDateTime::currentDateTime();
        // Both times come from one reading of the clock, so the next check lies exactly 168 * 3600
        // = 604800 seconds after the recorded last one.
        fNextUpdateCheck = now.addSecs(168 * 3600);
        fLastUpdateCheck = now;
    };
    b.CloudNoticeDismissed = [this] { CloudSync().KeepCloudFilesReported(); };
    b.CloudFound = [this] { CloudSync().DoCloudFound(false); };
    b.Refresh = [this] { TreeCommands().RefreshActExecute(); };
    b.BackupFreeSpace = [this] { FileCommands().DoBackupFreeSpace(); };
    b.FirstStartWizard = [this] { Dialogs().ShowFirstStartWizard(); };
    b.CheckUpdates = [this] { Updates().UpdatesActExecute(); };
    b.Stats = [this] { Tray().StatsActExecute(); };
    b.ApplyLanguage = [this] { Language().ApplyLanguage(); };
    b.UpdatesFound = [this](bool Manual) { Updates().DoUpdatesFound(Manual); };
    b.Help = [this](const QString &Topic) { HelpKeyword(Topic); };
    b.SyncLog = [this](TCustomQozData *File) { CloudSync().DoSyncLog(File, true); };
    b.SyncUsers = [this](TCustomQozData *File) { CloudSync().DoSyncUsersDlg(File); };
    b.DataOfLink = [this](const QString &Anchor) { return PopupCommands().DataOfLink(Anchor); };
    // Create stays last, so every field above is set before it can use one; a new callback belongs
    // above this line.
    b.Create();
}

} // namespace bvx
