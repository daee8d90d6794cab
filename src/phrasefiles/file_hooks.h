#pragma once
// What phrase files reach outside their own layer: the main window's message
// channel and boxes, the password dialog, the database store of kind-4 files,
// backups and merges, folders and program-wide switches. The main window
// installs them; until then the neutral answer noted beside each is used.

#include "foundation/http_options.h"
#include "phrasefiles/file_merge.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace bvx {

class TQozFile;
class TQozLevel;

// Messages of phrase files to the main window.
inline constexpr int WM_FILEERROR = 1114;       // wParam storage kind or 0, lParam file or 0
inline constexpr int WM_URLFILEEMPTY = 1117;    // a web file arrived empty
inline constexpr int WM_FILESELECT = 1118;      // lParam file: select its node
inline constexpr int WM_FILERECONNECTED = 1120; // no action

// The main window as a receiver of window messages.
class MainWindowChannel {
public:
    virtual ~MainWindowChannel() = default;
    virtual void PostMessage(int msg, qintptr wParam, qintptr lParam) = 0;
    // Returns when the receiver has handled the message.
    virtual void SendMessage(int msg, qintptr wParam, qintptr lParam) = 0;
};

// The password dialog.
enum TPasswordAnswer { paCancel = 0, paOK = 1, paNoPassword = 2 };
struct TPasswordRequest {
    QString Prompt;
    QString FileDesc;
    bool ShowWarning = false;     // a wrong password was typed before
    bool CanReset = false;        // offer to remove the password
    bool CanSave = false;         // offer to remember it
    bool ShowNoPassword = false;  // offer the no-password answer
    bool DoReset = false;         // in/out
    bool DoSave = false;          // in/out
    QString Password;             // out: the typed text
};

// Storage of database files (kind 4); implemented with the database files.
class DatabaseFileStore {
public:
    virtual ~DatabaseFileStore() = default;
    virtual bool LoadDatabaseFile(TQozFile *file) = 0;
    virtual bool SaveDatabaseFile(TQozFile *file) = 0;
    // Connection test of a location (connection-path text).
    virtual bool DatabaseAnswers(const QString &location) = 0;
};

struct PhraseFileServices {
    MainWindowChannel *window = nullptr;
    // Message boxes: caption, text, error icon. Without: logged only.
    std::function<void(const QString &caption, const QString &text)> ShowError;
    std::function<TPasswordAnswer(TPasswordRequest &)> AskPassword; // without: cancel
    // Before a file that never read or wrote its location overwrites a
    // non-empty file there; false keeps the file unwritten. Without: true.
    std::function<bool(TQozFile *)> OverwriteHook;
    std::function<bool(TQozFile *, bool async)> MakeBackup;  // without: nothing
    // A backup that failed: an error box with Retry and Cancel; true for
    // Retry. Without: Cancel (the failure is logged).
    std::function<bool(const QString &caption, const QString &text)> AskRetry;
    // Passed by the background copy of a database backup on its thread just
    // before it copies (a test holds the copy there). Without: nothing.
    std::function<void()> AsyncBackupGate;
    std::function<void(TQozFile *)> CheckMergeFile;          // without: nothing
    // The comparison window of a merge: shown the differences, the other
    // copy, the reference date and the open file's session start; it turns
    // the conflicts it shows into kept-both items and answers whether to
    // apply. Without: every difference is applied and conflicts keep both.
    std::function<bool(TFileCompareList &, TQozFile *other, const QDateTime &reference,
                       const QDateTime &session)>
        CompareDialogHook;
    // After a merge applied differences: the main window shows the node again.
    std::function<void(TQozFile *)> AfterMergeHook;
    // The shared configuration of a shared database (its text, empty when the
    // master's file is missing) and who published it. Without: nothing.
    std::function<void(TQozFile *, const QString &text, const QString &globalUser)>
        SharedConfig;
    DatabaseFileStore *database = nullptr;                   // without: kind 4 loads nothing
    // The user's secret store, for the remembered passwords of phrase files:
    // StoreSecret keeps (an empty secret removes) and answers whether it was
    // kept. Without them the passwords stay in the file list.
    std::function<bool(const QString &name, const QString &secret)> StoreSecret;
    std::function<QString(const QString &name)> LookupSecret;
    // Registers or unregisters a level's hotkey with the hotkey engine.
    std::function<void(TQozLevel *, quint16 key, bool add)> LevelHotkey;
    // The user data folder with a trailing "/"; empty: the application data location.
    QString DataFolder;
    // The folder that holds the backup folders (empty: no backups) and how
    // many backups a file keeps (0: none).
    QString BackupRoot;
    int BackupCount = 0;
    // Web downloads (through the program's proxy, ProgramProxy).
    QString UserAgent;
    QString CAFile; // certificate bundle for TLS; empty: the system store
    long ConnectTimeoutSeconds = 30;
    long LowSpeedSeconds = 60;
    // Pause after a wrong password (milliseconds).
    int WrongPasswordPause = 2000;
    // How long a blocked database file waits before it checks its server again.
    int ReloadIntervalMs = 60000;
    // Program-wide switches.
    bool StopAllSaving = false;           // the program's drive is being removed
    bool ExportRunning = false;           // an export writes a file
    bool ApplyingAnnouncedServer = false; // cache files are kept
    bool ReplacingOpenFiles = false;      // the main window replaces the open files
    bool OldSettingsConversion = false;   // the old file list still waits for conversion
    bool NoEdit = false;                  // program-wide edit lock
    bool NoSettings = false;              // program-wide configuration lock
    bool OptimizedDeleteRunning = false;  // many nodes are being deleted at once
    bool WaitThreadsTerminate = true;
};

PhraseFileServices &FileServices();

// The user data folder with a trailing "/".
QString UserDataFolder();

} // namespace bvx
