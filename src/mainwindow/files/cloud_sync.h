#pragma once
// The shared-folder synchronisation of database files and the scan of the
// local cloud folders for shared phrase files: connecting a file to a hub
// (a new one or one to join), running a synchronisation with its progress
// notice and result, leaving it, the sync commands of the menus, and the
// found files offered (cloud_sync_commands.cpp, cloud_scan.cpp). The window
// owns it and hands it what it needs through the hooks below
// (cloud_sync_wiring.cpp); nothing here reaches the window itself.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QThread;
class QWidget;

namespace bvx
{

class TCustomQozData;
class TPhraseFilesWiring;
class TPhraseViews;
class TQozFile;
class TSettings;
class TSyncLogDlg;
class TSyncUsersDlg;
struct TCommandLine;

class TCloudSyncCommands : public QObject
{
    Q_OBJECT
public:
    TCloudSyncCommands(TSettings &Settings, const TCommandLine &Cmd);
    ~TCloudSyncCommands() override;

    // ------------------------------------------------------------ what the commands need
    // The trees (their current item and selection) and the phrase files;
    // null before start-up and after the end.
    std::function<TPhraseViews *()> Views;
    std::function<TPhraseFilesWiring *()> PhraseFiles;
    // The parent of the questions and pickers.
    std::function<QWidget *()> DialogParent;
    std::function<QAction *(const QString &Name)> NamedAction;
    std::function<void(const QString &Text, int MsgType)> Log;
    // A command whose window is not built here is handed on by name.
    std::function<void(const QString &Action)> Forward;
    // What the editor holds goes into its phrase.
    std::function<void()> SaveEdits;
    std::function<void()> SaveSettings;
    // The window's wait notice and its lock while a run works.
    std::function<void(const QString &Text, bool CanCancel, int Max)> StartWaitProgress;
    std::function<void()> StopWaitProgress;
    std::function<void(bool Enable)> EnableProgram;
    std::function<void()> UpdateMenuStatesFocused;
    std::function<void(int Mode)> SetStatusBarHintMode;
    std::function<void()> UpdateStatusBar;
    std::function<void(int BubbleHelp, int SwitchToTab)> OpenSettings;
    std::function<void(TCustomQozData *Item, int Kind)> ShowNodeHint;
    std::function<void(const QString &Text)> ShowMessage;
    // A notice on the status line (plain text).
    std::function<void(const QString &Text)> ShowStatusNotice;
    // The participant whose shared settings are in force (empty: none).
    std::function<void(const QString &GlobalUser)> SetGlobalConfigUser;
    std::function<void(const QString &Url)> OpenWebPage;
    std::function<bool(const QString &Path)> OpenLocalPhraseFile;
    // A joining file's own phrases come in as a folder of the active tree
    // (the items made).
    std::function<QList<TCustomQozData *>(const QString &Database, TQozFile *File)>
        ImportIntoFolder;
    // The window is shown; it comes to the front (Raise: above the others too).
    std::function<bool()> WindowVisible;
    std::function<void(bool Raise)> ActivateWindow;
    // A newly shared file: its sync buttons are pointed out with Text.
    std::function<void(const QString &Text)> PointOutSyncBar;
    std::function<bool()> Closing, NoSettings;
    // The window's answer hooks of the tests (empty: the user is asked).
    std::function<std::function<bool(const QString &Question)>()> AskUserHook;
    std::function<std::function<QString(int Kind)>()> PickFileHook;

    // Asks before a synchronisation step; replaced by tests.
    std::function<int(const QString &Caption, const QString &Text, const QStringList &Buttons)>
        AskSyncChoice;
    std::function<QString(const QString &Title, const QString &Start)> AskSyncFolder;
    std::function<QString(const QString &Title, const QString &Prompt, const QString &Default)>
        AskSyncName;
    // One of several shared files of Folder to join, FileName preselected;
    // empty: none. Replaced by tests; unless set an open dialog asks.
    std::function<QString(const QString &Folder, const QString &FileName)> ChooseHubFile;
    // The folders searched; the cloud services' local folders unless set.
    std::function<QStringList()> CloudScanRoots;

    // ------------------------------------------------------------ synchronisation
    // Connects the commands to the window's actions of the sync names.
    void CreateSyncActions();
    // Sets File up for synchronisation when it has no hub yet (HubPath, or
    // the user's choice), then runs one synchronisation.
    void SyncPhraseFile(TQozFile *File, const QString &HubPath, bool Silent, bool Keep,
                        bool FullReSync, bool Join);
    // Every file with a hub that is not loading or blocked; OnlyNew: only
    // those connected since their last run.
    void SyncAllFiles(bool OnlyNew);
    // The focused item's file leaves the synchronisation.
    void StopFileSync(bool Silent);
    // File leaves the synchronisation (Silent: without asking first).
    void StopSyncOf(TQozFile *File, bool Silent);
    // Ends File's synchronisation and connects it again to the same hub;
    // without a hub, sets it up.
    void ResetFileSync(TQozFile *File);
    void SyncCloudDBActExecute();
    // Connects the shown item's file through the iCloud Drive folder.
    void ScanCloudsActExecute();
    void SyncAllActExecute() { SyncAllFiles(false); }
    void StopSyncCloudActExecute() { StopFileSync(false); }
    // Marks the focused item with its subtree (a file: every item) as just
    // changed and synchronises, so that the run sends them to the others.
    void ForceSyncFolderActExecute();
    void SyncOptsActExecute() { OpenSettings(14, -1); }
    void SyncUsersActExecute();
    void SyncLogActExecute();
    // The users dialog of a shared file; false when it was not shown or the
    // user ended the synchronisation in it.
    bool DoSyncUsersDlg(TCustomQozData *File);
    // The sync log window of a shared file.
    void DoSyncLog(TCustomQozData *File, bool ShowLastSync);
    // The participants window while it is open; null otherwise.
    TSyncUsersDlg *SyncUsersWindow() const;
    // The one sync log window, once opened; null before.
    TSyncLogDlg *SyncLogWindow() const;
    // A file starts loading or goes away: the sync log window showing it closes.
    void CloseSyncLog(const TQozFile *File);
    // The file the sync notices refer to; a change clears the notice.
    void SetLastNotifiedFile(TCustomQozData *File);
    TCustomQozData *LastNotifiedFile() const { return fLastSyncFile; }
    // The last synchronisation of the last notified file failed.
    bool LastSyncFailed() const { return fLastSyncFailed; }
    // 0 none, 1 working, 2 error, 3 success.
    void SetSyncState(int Value);
    int SyncState() const { return fLastSyncResult; }
    // The counts of the last run's log of the last notified file.
    QString SyncSummaryText();

    // ------------------------------------------------------------ shared settings
    // Settings another participant of a shared file published (ConfigData,
    // a settings document; empty: that participant's file is missing): only
    // the shareable keys are taken, each checked for type and range; the log
    // and a status-line notice name GlobalUser, who is recorded as the one
    // whose settings are in force.
    void HubSetConfig(const QString &ConfigData, const QString &GlobalUser);
    // Publishes the shareable settings for the shared files whose
    // configuration master this participant is; true when one took them.
    bool PublishSharedSettings();

    // ------------------------------------------------------------ cloud scan
    // The scan of the local cloud folders for shared phrase files: one at a
    // time; an automatic one only with its switch.
    void StartDropBoxScan(bool Manual);
    bool DropBoxScanRunning() const { return !fDropBoxThread.isNull(); }
    // A scan still walking ends; what it finds is dropped (at shutdown).
    void EndDropBoxScan();
    // The found files the user has not seen yet: offered (true) or none left.
    bool DropBoxScanFound(const QStringList &Found, bool Manual);
    void DropBoxScanNotFound();
    // Points the current item's file at a cloud phrase index file the user picks.
    void OpenCloudFileActExecute();
    // Points File (nullptr: the current item's file) at another location;
    // Silent takes FileName as given. 0 done or told, 5 nothing to do, else
    // the file's error.
    int ChangeFileLocation(TQozFile *File, const QString &FileName, bool Silent);
    // Offers the found files not seen yet and opens the ticked ones; the
    // "do not show again" box only after an automatic scan.
    void DoCloudFound(bool Manual);
    const QString &NewCloudFiles() const { return fNewCloudFiles; }
    // The files offered last are not offered again by an automatic scan
    // (the user closed their notice).
    void KeepCloudFilesReported();

private:
    void DoLog(const QString &Text, int MsgType) const;
    TPhraseViews *PhraseViews() const { return Views ? Views() : nullptr; }
    TCustomQozData *CurrentData() const;
    bool IsClosing() const { return Closing && Closing(); }
    bool AskSyncYes(const QString &Caption, const QString &Text, int Icon);
    void DropBoxScanDone(const QStringList &Found, bool Manual);

    TSettings &fSettings;
    const TCommandLine &fCmd;
    TCustomQozData *fLastSyncFile = nullptr;
    bool fLastSyncFailed = false; // the last synchronisation of fLastSyncFile failed
    int fLastSyncResult = 0;
    QString fLastCloudFiles, fNewLastCloudFiles, fNewCloudFiles;
    QPointer<QThread> fDropBoxThread;
    QPointer<QObject> fSyncLogDlg;   // a TSyncLogDlg
    QPointer<QObject> fSyncUsersDlg; // a TSyncUsersDlg while it is open
};

} // namespace bvx
