#pragma once
// The phrase-file commands of the main window: phrase files made, opened,
// pointed elsewhere, saved and closed (open_files.cpp), a file named from
// outside (open_phrase_file.cpp), backups and compaction (file_backups.cpp),
// the levels window (levels_window.cpp), the debug tools' formatting scan
// (formatting_scan.cpp), the network server of a file and the search for
// servers (frame/outside_requests.cpp), and the checks that guard these
// commands (ribbon/small_commands.cpp).

#include "mainwindow/frame/outside_requests.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace bvx
{

class TqozMWnd4;
class TCustomQozData;
class TCustomQozFile;
class TQozFile;
class TQozPhrase;
class TLevelsDlg;
class TNetworkDiscovery;
class TNetworkFileEvents;
class TSQLPathDlg;

// What the debug tools' scan of the phrase files found: one line per
// finding, the phrases whose formatted text is saved beside them.
struct TFormattingScan {
    QStringList Lines;
    QList<TQozPhrase *> Phrases;
    int Critical = 0;
    bool Cancelled = false;
};

// Opens "Save as" for the current item's file (posted when a file must not
// replace what lies at its place).
inline constexpr uint32_t WM_SAVEASCURRENT = 0x5F8;

class TFileCommands : public QObject
{
public:
    explicit TFileCommands(TqozMWnd4 &Window);
    ~TFileCommands() override;

    // A phrase file named from outside: opened beside the others or as the
    // new place of one of them, as the user chooses.
    void OpenPhraseFile(const QString &Path);
    // The network server of a phrase file (null: the current item's file):
    // an empty Server asks with the server choice, "auto" looks for the
    // file's server again. 0 done, 5 failed.
    int SetFileServer(TQozFile *File, const QString &Server);
    // The server choice of SetFileServer; tests install their own.
    std::function<QString(const QString &Server, bool Auto)> ChooseFileServer;
    // Answers of the search for servers on the local network: a phrase
    // server, a database server ("kind|database|…|statistics database").
    void DoUDPServerFound(const QString &NewServer);
    void DoUDPSQLFound(const QString &NewServer);
    TServerDiscovery &Discovery() { return fDiscovery; }
    // Network phrase files (files/network_commands.cpp): "New network file"
    // adds a file of a server (Server empty: the server choice asks, "auto":
    // the file waits for a server found on the network); "Connect to server"
    // points the current item's file at another server.
    TQozFile *AddNetworkPhraseFile(const QString &Server);
    void NewNetworkFileActExecute();
    void OpenNetworkFileActExecute();
    // The window's answers to the network files' events, and the search for
    // servers on the local network (made by InstallFileEvents).
    TNetworkFileEvents &NetworkEvents() const { return *fNetworkEvents; }
    TNetworkDiscovery &UDPScan() const { return *fUDPScan; }
    // Takes the discovery settings and starts the search when it is on.
    void InitUDPScan();
    // The search again with the settings as they are now.
    void RestartUDPScan();
    // The window goes: the network answers reach it no more.
    void ReleaseNetworkEvents();
    // Whether the search keeps running, from the open files and settings.
    void ReevaluateDiscovery();
    // The scan of the debug tools (formatting_scan.cpp): formatted texts
    // that do not load, references to phrases that are gone; the results go
    // to "Scan Results" in a folder the user chooses.
    TFormattingScan ScanPhrases(bool Formatting, bool Links);
    static bool WriteScanResults(const TFormattingScan &Scan, const QString &Folder,
                                 QString &ErrorsFile);
    void ScanRVFBtnClick();
    // The folder of the results and the wait window's Cancel; tests install their own.
    std::function<QString(const QString &Start)> ChooseScanFolder;
    std::function<bool()> ScanCanceled;
    // Opens the phrase database at a location ("kind|database") as a further file.
    bool OpenSQLPhraseFile(const QString &Location);
    // Checks that guard commands (small_commands.cpp). A backup folder on a
    // local disk short of space shows status notice 8.
    void CheckBackupDiskSpace();
    // Opens the folder that holds the backup folder in the file manager.
    void DoBackupFreeSpace();
    // A phrase file above 200 MiB: a warning box.
    void CheckFileSizeWarning(TCustomQozFile *File);
    // Whether a file at Path (Kind 0 local, 1 network, 2 online, 4 database)
    // may be opened or created: portable mode keeps local files on the
    // program's drive, an open file is not opened twice, and a missing local
    // file is created only when the user says so (AskCreate).
    bool CheckFileCanOpen(const QString &Path, int Kind, bool AskCreate);
    // Another keyboard tool runs (its window class, or the target program
    // made by the maker of the "ConflictingToolMaker" setting).
    bool CheckConflictingTools();
    // Backups and compaction of phrase files (file_backups.cpp). "Restore
    // Backup" lists the backups of the current item's file (the main phrase
    // file when nothing is selected); Latest restores the newest at once.
    void CreateBackupActions();
    void BackupActExecute();
    void RestoreActExecute();
    void RestoreBackupActExecute();
    bool RestoreFileBackup(TCustomQozFile *File, bool Latest);
    void OptimizeActExecute();
    bool OptimizeFile(TCustomQozFile *File, qint64 &Gain, QString &AError);
    // OptimizeFile for the shown item's file; ASize: the file's size afterwards.
    bool OptimizeCurrentFile(qint64 &ASize, QString &AError);
    // The backup list's choice (tests answer it): the path to restore, empty
    // to cancel; the list may delete backups meanwhile.
    std::function<QString(TCustomQozFile *File, const QStringList &Backups)> ChooseBackup;
    // The path a backup or restore command asks for (empty: cancelled).
    std::function<QString(const QString &Caption, const QString &Default)> AskBackupPath;

    // Phrase files made, opened, re-pointed, saved and closed (files/open_files.cpp).
    void CreateFileActions();
    void NewLocalFileActExecute();
    void OpenLocalFileActExecute();
    void NewSQLFileActExecute();
    void OpenSQLFileActExecute();
    void NewURLFileActExecute();
    void OpenURLFileActExecute();
    void NewAndroidFileActExecute();
    void OpenAndroidFileActExecute();
    void SaveActExecute();
    void SaveAsActExecute();
    void DelFileActExecute();
    // Adds a local file or ".qozdb" database after After (null: the last
    // file); asks for the path when FileName is empty. The new node or null.
    TQozFile *OpenLocalPhraseFileEx(const QString &InitialDir, const QString &FileName,
                                    TCustomQozData *After, bool Silent);
    // Points File (null: the current item's) at another local file or
    // database: 0 done, 5 cancelled or refused, else the file's error.
    int ChangeFileLocation(const QString &InitialDir, const QString &FileName, TQozFile *File,
                           bool Silent);
    TQozFile *AddSQLPhraseFile(const QString &Location, bool Silent);
    int ChangeSQLFileLocation(TQozFile *File, const QString &Location);
    // The file dialogs of these commands (Save: a save dialog); tests answer
    // them here. The chosen path, or empty.
    std::function<QString(bool Save, const QString &Title, const QString &Folder,
                          const QString &Filter)>
        AskFilePath;
    // "Content levels": the levels window of the current item's database
    // (trees/levels_window.cpp), made once and kept.
    void ManageLevelsActExecute();
    TLevelsDlg *LevelsDialog() const { return fLevelsDlg; }
    // The load and save counters and notices of the phrase files, made for
    // the window once the files are wired (files/file_events.h).
    void InstallFileEvents();
    // The connection-path dialog of the database commands (tests answer it).
    std::function<QString(const QString &Preset)> AskSQLPath;
    // The dialog's "Load configuration": the connection path of the phrase
    // file in a settings file the user picks. False, the dialog as it was,
    // when the user cancels or the file names none (a message says so).
    bool LoadSQLPathFromConfigFile(TSQLPathDlg &Dlg);
    // The notice of a database added from a server, once it has loaded,
    // unless it is blocked for writing; shown once.
    void ProcPendingFileNotice();
    TQozFile *SQLServerAdded() const { return fSQLServerAdded; }
    // Asked before a phrase file that never read its place replaces a file
    // there: No lets it write; Yes keeps the file there, shows the phrase
    // file's node and opens "Save as" for it. Whether the file may write.
    bool ConfirmOverwriteUnloadedFile(TQozFile *File);
    void SetSQLServerAdded(TQozFile *File) { fSQLServerAdded = File; }
    // The one-line input of a web address (tests answer it).
    std::function<QString(const QString &Default)> AskWebAddress;
    // WM_FILEERROR: a phrase file could not be read. WParam is its storage
    // kind (0 local: offer its newest backup), LParam the file or 0 for the
    // last file that failed.
    void WMFileError(uintptr_t WParam, intptr_t LParam);

private:
    TqozMWnd4 &W;
    TServerDiscovery fDiscovery;
    std::unique_ptr<TNetworkFileEvents> fNetworkEvents;
    std::unique_ptr<TNetworkDiscovery> fUDPScan;
    void InstallNetworkEvents();
    void InstallServerCheck();
    TLevelsDlg *fLevelsDlg = nullptr;
    TQozFile *fSQLServerAdded = nullptr;
    bool fOverwriteHookSet = false;
};

} // namespace bvx
