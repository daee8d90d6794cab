#pragma once
// A phrase file: the root of one file's tree with its storage, content
// document, cache copy, passwords and global variables.

#include "phrasedata/file_services.h"
#include "phrasefiles/cloud_sync.h"
#include "phrasefiles/file_merge.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/node_id_index.h"
#include "phrasefiles/qzp_archive.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace bvx {

class EDBEngineError;
class TAnyDBData;
class TMainFile;
class TStatusThread;
class TTCPClientThread;

// Lowest program version that reads the archives written here.
inline constexpr const char *QzpMinReaderVersion = "16.0.103";
inline constexpr qint64 CurrentFormatVersion = 16000103;

// Storage kinds.
enum TQozFileType : int {
    ftLocal = 0,
    ftNetwork = 1,
    ftURL = 2,
    ftFTP = 3,
    ftSQL = 4,
    ftDropBox = 5,
};

// Why a file is blocked for writing (0: not blocked).
enum TBlockReason : int {
    brNone = 0,
    brNewerVersion = 1,
    brXMLError = 3,
    brWrongPassword = 4,
    brNotReadable = 5,
    brServerVersion1239 = 6,
    brServerVersion1240 = 7,
    brServerRefused = 8,
    brLoadFailed = 12,
    brNotLoaded = 13,
    brNoServerLocation = 15,
    brNoODBCDriver = 17,
    brCacheCopyExists = 18,
};
// Database open results as block reasons.
inline constexpr TBlockReason brClientOutdated = brNewerVersion;
inline constexpr TBlockReason brDatabaseOutdated = TBlockReason(2);
inline constexpr TBlockReason brDatabaseCheckFailed = brNotReadable;
inline constexpr TBlockReason brNotArchive = brNotReadable;
inline constexpr TBlockReason brEmptyNew = brNotLoaded;

// Network change answer.
enum TNetChangeState { ncsBAD = 0, ncsOK = 1, ncsWaiting = 2 };

class TQozFile : public TCustomQozFile {
public:
    TQozFile(TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
             const QString &nDesc, const QString &nOwner);
    ~TQozFile() override;

    // ------------------------------------------------------------ storage
    int QozFileType() const { return fFileType; }
    void SetQozFileType(int value);
    QString StoredLocalLocation() const { return fLocalLocation; }
    // The local location with environment references expanded.
    QString LocalLocation() const;
    QString ServerLocation() const { return fServerLocation; }
    QString URLLocation() const { return fURLLocation; }
    QString SQLLocation() const { return fSQLLocation; }
    void SetSQLLocation(const QString &v) { fSQLLocation = v; }
    // Sets a location directly, without the checks of SetLocation.
    void SetLocationPath(const QString &path) { fLocalLocation = path; }
    QString Location() const { return LocalLocation(); }
    // 1 set or unchanged, 0 not usable, 2 used by another open file.
    int SetLocation(const QString &newPath, int AFileType, bool Silent, bool UnBlockUI);
    // Why the last load or location change failed (a block reason).
    int LastFileError() const { return fLastFileError; }
    // Writes the file under APath and keeps working there: a local file is
    // written anew, a local SQLite database is copied and reopened at the
    // copy; false for every other kind and when the copy failed.
    bool SaveAs(const QString &APath);
    QString GetCurrentFile(bool getCache = true) const;
    // Names the file's node in the desktop document: its location by storage
    // kind, not a cache copy it may have been read from.
    QString CurrentLocation() const override { return GetCurrentFile(false); }
    bool HasFile() const { return !GetCurrentFile(true).isEmpty(); }
    bool IsNetwork() const { return fFileType == ftNetwork; }
    bool IsURL() const { return fFileType == ftURL; }
    bool IsQZP() const { return fFileType == ftLocal && !IsMobileFile(); }
    bool IsMobileFile() const override;
    bool IsMainFile() const;
    bool IsLocalSQLite() const;

    virtual bool LoadFile(bool unblockUI = false);
    virtual bool LoadLocalFile();
    virtual bool LoadURLFile();
    virtual bool SaveFile();
    virtual bool SaveLocalFile();
    bool SaveMobileFile();
    bool Refresh(bool unblockUI);
    void CancelChanges();

    // Web downloads: the received content and a failed download.
    bool LoadFromURLStream(const QByteArray &data, bool fileReadOnly);
    void DoURLError(const QString &message);

    // Cache copy
    QString CachePath() const;
    bool LoadCacheFile();
    void SaveCacheFile();
    void DeleteCacheFile();
    void TempLoadCache();
    bool CacheLoaded() const { return fCacheLoaded; }
    void SetCacheLoaded(bool value);
    bool TempCacheLoaded() const { return fTempCacheLoaded; }

    // ------------------------------------------------------------ document
    QString GenHeaderXML(bool mobileCache = false) const;
    QString GenFooterXML() const { return QStringLiteral("</phrases>\r\n"); }
    QString GenFileNode();
    QString GenXMLNode(bool includePermissions) override;
    QByteArray GenerateDocument();
    QByteArray GenerateMobileDocument(bool cacheForm);
    QStringList ArchiveComment() const;
    QByteArray SaveToArchiveBytes();
    // The file into bytes: archive, or the short mobile form; false on errors.
    bool WriteToStream(QByteArray &out);
    // Reads archive bytes into the tree; false when blocked or not read.
    // Throws EQozFileError (text 2854) when the bytes are no archive and
    // EQozPassError on a refused password.
    bool LoadFromArchiveBytes(const QByteArray &bytes, bool untrusted);
    void ReadDocument(const QByteArray &document);
    static int GetMaxHeaderLength();

    // ------------------------------------------------------------ merging copies
    // Merges another copy of this file into it: without SecondFile the copy
    // on disk (AFileDate, when valid, is its known last-write time), else the
    // file SecondFile. Internal stage 0 only compares and keeps the result,
    // stage 1 applies the kept result. True when differences were applied
    // (stage 0: found).
    bool CheckMergeFile(const QDateTime &AFileDate = QDateTime(), const QString &SecondFile = QString(),
                        bool Internal = false, int InternalStage = 0);
    // The two steps of a restore: the differences to SecondFile (null when
    // nothing could be compared), then applying them, or closing the
    // comparison without applying.
    TFileCompareList *GetFileChanges(const QString &SecondFile);
    bool ApplyFileChanges();
    void CloseFileCompare();
    // The other copy of a comparison kept by GetFileChanges (null: none).
    TQozFile *FileCompareCopy() const { return fInternalMergeFile.get(); }

    // ------------------------------------------------------------ state
    int BlockReason() const { return fBlockReason; }
    bool SetBlockReason(int reason);
    bool Modified() const { return fModified; }
    bool CanCache() const { return fCanCache; }
    void SetCanCache(bool v);
    bool DoUDP() const { return fDoUDP; }
    void SetDoUDP(bool v) { fDoUDP = v; }
    bool LocationChanged() const { return fLocationChanged; }
    void SetLocationChanged(bool v);
    bool ReadOnlyFlag() const { return fReadOnly; }
    void SetReadOnly(bool v);
    bool IsBusy() const { return fBusy; }
    void SetBusy(bool v);
    bool CanWrite() const { return fCanWrite; }
    void SetCanWrite(bool v);
    bool CanConfig() const;
    void SetCanConfig(bool v);
    bool CanConfigLocal() const { return !(IsNetwork() && !fCanConfig); }
    bool Connected() const { return fConnected; }
    bool FullyConnected() const { return fFullyConnected; }
    bool IsSaving() const { return fSaving; }
    bool Loading() const { return fLoading; }
    bool RealLoading() const { return fRealLoading; }
    bool VersionRefused() const { return fVersionRefused; }
    void SetVersionRefused(bool v) { fVersionRefused = v; }
    QString FileGUID() { return GetFileGUID(); }
    QString ImportGUID() const { return fImportGUID; }
    QString ExtraVersionXML() const { return fExtraVersionXML; }
    QString LastEditDeviceName() const { return fLastEditDeviceName; }
    QString LastEditUser() const { return fLastEditUser; }
    QDateTime LastFileDate() const { return fLastFileDate; }
    qint64 LastFileSize() const { return fLastFileSize; }
    int NextID() const { return fNextID; }
    int NextVID() const { return fNextVID; }
    QString LastXMLError() const { return fLastXMLError; }
    // The last file whose content could not be read (its error text in
    // LastXMLError), told to the main window with WM_FILEERROR; null when
    // none failed or that file is gone.
    static TQozFile *LastFailedFile();
    static void SetLastFailedFile(TQozFile *File);
    bool FileCheckCompleted() const { return fFileCheckCompleted; }

    bool SkipSave = false;
    bool MarkedForFileDelete = false;
    bool MarkedForBackupDelete = false;
    bool UDPTemporaryDisabled = false;
    bool AskForPassword = false;
    bool AskIfOnStart = false;
    bool AskForPwdIfNotSame = false;
    bool WaitSend = false;
    TNetChangeState CanChangeOK = ncsBAD;
    QString LastConnectedServer;
    // Server of the network client's connection; reports of another one are stale.
    QString ConnectionServer;

    // ------------------------------------------------------------ passwords
    bool CheckPwdOnLoad() const { return fPwdOnLoad; }
    bool CheckPwdOnOpen() const { return fPwdOnOpen; }
    bool CheckPwdOnView() const { return fPwdOnView; }
    bool PasswordProtected() const { return fPwdOnLoad || fPwdOnOpen || fPwdOnView; }
    bool CanView() const { return fCanView; }
    QString SavedLoadPassword() const { return fSavedLoadPwd; }
    QString SavedViewPassword() const { return fSavedPwd; }
    QString Password() const; // remembered load password in plain text
    bool PassEnabled() const;
    // Stored form of a password: scrambled with the built-in key, Base64.
    static QString StoredPasswordForm(const QString &plain);
    static QString PlainPassword(const QString &stored);
    // The remembered passwords kept in the user's secret store, by the
    // file's GUID; called once the file list has been read.
    void LoadRememberedPasswords();
    QString RememberedPasswordName(const char *tag);
    QString RememberedPasswordElement(const char *tag, const QString &stored);
    void CheckLoadPassword(TQzpArchive &zip);
    bool DoCheckPassWord(TQzpArchive &zip, const QString &prompt, const QString &desc, bool canReset,
                         bool canSave, bool &doReset, bool &doSave, QString &newPwd);
    bool DoCheckPassWord(const QString &storedPwd, const QString &prompt, const QString &desc,
                         bool canReset, bool canSave, bool &doReset, bool &doSave, QString &newPwd);
    bool DoCheckPassWordOld(TQzpArchive &zip, const QString &prompt, const QString &desc);
    bool ReadPwdDocument(TQzpArchive &zip);
    bool ProcPWDRead(TQzpArchive *zip, bool forceCheck, const QString &prompt, bool canReset,
                     bool canSave, bool forceSave);
    // Sets the password with its switches (load, open, view) or, empty,
    // removes it; a database is encrypted with it while the load switch is on.
    bool ProcPWDWrite(const QString &password, bool onStart, bool onOpen, bool onView, bool doSave);
    // Writes a decrypted copy of the local database next to it ("_plain.qozdb", mode 0600).
    bool DecryptDB();
    bool IsEncrypted() const;
    bool SkipSQLLock() const override { return fSkipSQLLock; }
    // Deleting many nodes at once: the ids added as skips survive the delete
    // of the rows that meet a condition.
    void StartOptimizedDelete() override;
    void AddOptimizedDeleteSkip(const QString &id);
    // Condition values are bound through Params.
    int ExecOptimizedDelete(const QString &pidStr, const QHash<QString, QVariant> &Params = {});
    void EndOptimizedDelete() override;
    void SetSkipSQLLock(bool v);

    // ------------------------------------------------------------ backups
    // The file's backup folder below the backup root (FileServices), one per
    // file named by its name and location; empty without a main file or root.
    // Fallback: the same folder below the user data folder, where backups go
    // while a configured folder on a remote drive cannot be reached.
    QString GetBackupPath(bool Fallback = false) const;
    // The full path of a new backup: the folder, the date and time, the kind's
    // extension and ".bak".
    QString GetBackupFileName(bool Fallback = false) const;
    // Moves the backups kept in the fallback folder into the file's backup
    // folder and removes the fallback folder; false, with a message, when one
    // could not be moved.
    bool MigrateBackups();
    // The file's backups, newest first.
    QStringList ListBackups() const;
    // The automatic backup: prunes the folder to the backup count and writes
    // the new backup; false when it could not be written (after the user
    // gave up retrying). Async: a database is copied on a background thread.
    bool MakeBackup(bool Async = false);
    // Copies the SQLite database to BackupPath on a background thread; the
    // file's connection stays closed until the copy ends and is reopened on
    // the main thread. A copy still running after 200 ms skips this one.
    // True unless the copy could not be started.
    bool BackupSQLAsync(const QString &BackupPath);
    // A background copy runs (the file's connection is closed meanwhile).
    bool AsyncBackupRunning() const;
    // Removes what backups cut short by a sudden end left in the backup folders.
    void RemoveBackupLeftovers();
    // Writes a complete copy of the SQLite database to BackupPath (replaced
    // only once the copy is whole); with DoEncrypt under the load password.
    bool BackupSQL(const QString &BackupPath, bool DoEncrypt);
    // Backs up the current state before a restore (modified databases only).
    bool BackupBeforeRestore();
    // Replaces the SQLite database with the backup at BackupPath; the file
    // leaves its synchronisation. The database is untouched when the backup
    // cannot be read. With ReLoad the file loads again in either case.
    bool RestoreSQL(const QString &BackupPath, bool ReLoad);
    // A local file from the backup of that name (or path) in its folder.
    bool RestoreBackupFile(const QString &AFile);
    // Compacts the SQLite database; CleanUpOrphanedItems first removes the
    // rows of items whose folder is gone and the rows of items that are gone.
    // AError receives the reason of a failure.
    bool OptimizeSQL(QString &AError, bool CleanUpOrphanedItems);
    // Deletes the current user's usage statistics of a database file and
    // clears the counts of its items; throws on a failing statement.
    void ResetStats();
    // Those removals; how many items went.
    int PurgeOrphanedRows();
    // The reason of the last failed backup or restore.
    QString LastBackupError() const { return fLastBackupError; }

    // ------------------------------------------------------------ variables
    TGlobalVariable *GetVar(const QString &name) const;
    TGlobalVariable *NewVar(const QString &name);
    TGlobalVariable *NewVarIndex(const QString &name, int &index);
    // With addSQL a new variable is written to the database first; when that
    // fails nothing is added.
    TGlobalVariable *GetOrAddVar(const QString &name, TCustomQozData *user, bool addSQL = false);
    TGlobalVariable *GetVariable(int index) const;
    TGlobalVariable *GetVariableByID(int id) const { return fVIDs.value(id); }
    int VariableCount() const { return int(fVars.size()); }
    // 0 deleted, 1 its row is locked by another user, 2 database error, 3 not
    // there or a phrase that uses it may not be changed.
    int DeleteVar(const QString &name, bool onlyFromMemory = false);
    int DeleteVar(TGlobalVariable *v);
    // The variables the nodes of the list (and the nodes inside them) use,
    // each followed depth first by those it uses, each once.
    QString SaveGlobalVarsForData(const std::vector<TCustomQozData *> &nodes);
    // Variables of databases of the old schema and their links.
    void LoadSQLVariables();
    void LoadSQLVariablePhraseLinks();
    void LoadSQLVariableVarLinks();
    // Databases of the later schemas keep the variables in a table of their
    // own ("globalvariables", one row per name), made when the first one is
    // stored; readers that do not know it pass it by.
    bool KeepsVariableTable() const;
    void LoadTableVariables();
    // Writes (or, when missing from the file, deletes) the variable's row in
    // that table; false after a database error, which is logged.
    bool SaveVariableRow(TGlobalVariable *v);
    bool DeleteVariableRow(const QString &name);
    // Stores one variable where the file keeps it: its own row in a
    // database, the whole document for the other kinds of file.
    bool SaveVariable(TGlobalVariable *v);
    // The file's global variables become phrases of a new folder before the
    // trash (hidden from pop-up menus); references to them in the file's
    // phrases become embed macros of those phrases; then the variables go.
    // True when there were variables to convert.
    bool ConvertVariablesToPhrases();
    // Fired before a variable is freed by DeleteVar.
    std::function<void(TGlobalVariable *)> OnFreeVariable;
    void ClearVariables();
    int NewVariableID(TGlobalVariable *v);
    void RegisterVID(int id, TGlobalVariable *v);
    void UnregisterVID(int id, TGlobalVariable *v);
    void RenameVar(TGlobalVariable *v, const QString &newName);
    bool VarsChanged() const { return fVarsChanged; }
    void SetVarsChanged(bool v);
    void BeginUpdateVars() { ++fVarsUpdateCount; }
    void EndUpdateVars();
    QString SaveGlobalVars();
    bool HasVariable(const QString &name) const override { return GetVar(name) != nullptr; }
    void OnFileTag(XMLTag &tag) override;
    void OnFileDataTag(const QString &tagName, const QString &tagText) override;
    void OnDataTagVarImport() override;
    // At the end of an imported "variables" element: the references of the
    // imported variables follow the names the import gave.
    void ApplyImportVarRenames();
    bool VarNamesChanged() const { return fVarNamesChanged; }
    bool VarNamesDuplicate() const { return fVarNamesDuplicate; }

    // ------------------------------------------------------------ threads
    // Queues a status report of the network client (any thread).
    void DoStatus(int statusID, qintptr wParam, const QString &server, qintptr lParam);
    // Handles a status report on the main thread.
    void DoStatusMsg(int statusID, qintptr wParam, qintptr lParam);
    void StartFileCheck();
    void ProceedFileCheck(bool exists, const QDateTime &fileDate);
    void DoFileCheckError(const QString &message);
    void FreeResources();
    void LogMessage(const QString &m, int errNum);
    // Receiver on the main thread of the calls of the file's threads.
    QObject *ThreadContext() const { return fContext.get(); }

    // ------------------------------------------------------------ network server (kind 1)
    // Starts the client of the file's server location (a session already
    // working with that server is kept); without a location the file stays
    // blocked (reason 15).
    void CreateNetworkConnection();
    void EndNetworkConnection();
    TTCPClientThread *Connection() const { return fConnection.get(); }
    // Queues a command for the server ("UPDATEFILE", "GETFILE RELOAD", ...).
    void SendNetworkCommand(const QString &Command);
    // The usage statistics line "STATS count value".
    void SendNetworkStats(int Count, double Value);
    QString QueuedCommands() const { return fCommands; }
    // The client takes the queued commands (main thread); the queue empties.
    QString GetCommands();
    // A file the server sent; the answer is whether the next round must ask
    // for the whole file again (the file was busy). What is empty or no
    // phrase file is not loaded: tree, cache copy and state stay.
    bool LoadFromStream(const QByteArray &Bytes, const QString &Server);
    // The file as it goes to the server; false when it could not be written.
    bool GetXML(QByteArray &Out);
    // The password the server wants: Manual asks the user, else the stored
    // one is used when there is one. False without a password.
    bool GetNetworkPassword(bool Manual, QString &Password);
    // The server took the stored password: the file keeps it.
    void KeepNetworkPassword(const QString &Password);
    void NetworkPasswordAccepted();
    // Whether the user is asked for the first time since the file connected
    // (the question clears it).
    bool GetFirstPassword();
    bool FirstPassword() const { return fFirstPassword; }
    void SetBusyUser(const QString &User);
    QString BusyUser() const { return fBusyUser; }
    // The server asked for usage statistics.
    bool ServerWantsStats() const { return fServerWantsStats; }
    // A status of the client thread for this file's server (main thread);
    // reports of an older connection are dropped.
    void DoNetworkStatus(int StatusID, qintptr W, const QString &Server, qintptr L);
    // Follows the connection state: a lost server leaves the file working
    // from its cache copy, blocked for writing.
    void SetConnected(bool Value);
    // Between the server and the cache copy, at the user's request.
    void ToggleOffline();

    // ------------------------------------------------------------ shared-folder sync
    // A local database shared through a folder: the hub file (a whole copy),
    // a users database, one user file per participant and change files.
    // The hub's path; empty while the file is not synchronised.
    QString SyncPath() const { return fSyncPath; }
    void SetSyncPath(const QString &Value);
    bool HasSyncFolder() const override { return !fSyncPath.isEmpty(); }
    // Where the file was before joining a hub moved it; empty otherwise.
    QString PathBeforeSync() const { return fPathBeforeSync; }
    void SetPathBeforeSync(const QString &Value) { fPathBeforeSync = Value; }
    bool NewSyncConnect() const { return fNewSyncConnect; }
    void SetNewSyncConnect(bool Value) { fNewSyncConnect = Value; }
    bool NeedSyncRefresh() const { return fNeedSyncRefresh; }
    QDateTime LastSyncDate() const { return fLastSyncDate; }
    qint64 LastSyncLogStartID() const { return fLastSyncLogStartID; }
    qint64 CHID() const { return fCHID; }
    QString ConfigUUID() const { return fConfigUUID; }
    // One synchronisation run; true when it ended without error. ErrStr
    // holds the run's messages (one a line); ErrVer the database version of
    // a hub or change file written by a newer program.
    bool SyncWithCloudDB(bool SyncConnect, bool FullReSync, int &ErrorCount, QString &ErrStr,
                         int &ErrVer, bool &HasOutdatedClients);
    // Leaves the synchronisation: own user file and users row go, the sync
    // tables are emptied.
    void StopCloudSync();
    // "computer\user" and the program version as a number: how this
    // participant names itself in its user file.
    QString ClientIdentity();
    static int ClientVersionNumber();
    bool HasSyncLog();

    // Participants of the shared database (the folder's user files and its
    // users database). Each reports one participant; false when the file is
    // not shared, no callback is given or there is no users database.
    bool ListSyncUsers(const std::function<void(const TSyncUserData &)> &Callback);
    // The participant id of a user file of this database (8 characters after
    // "<name>_"); false for a file of another database.
    bool ParseUsrFileName(const QString &UsrFileName, QString &AUUID) const;
    // Makes AUUID the sync master (its configuration bit kept); true when it
    // then is the first master row.
    bool SetSyncMaster(const QString &AUUID);
    // Makes AUUID the configuration master; an empty AUUID removes it (and the
    // previous master's shared configuration). True when the users database opened.
    bool SetSyncConfig(const QString &AUUID);
    // Removes a participant: its user file, its users row and its shared
    // configuration. False when the user file stays.
    bool ForceUnLinkUser(const QString &AUUID);
    // Publishes the settings file AFileName as the shared configuration when
    // this participant is the configuration master.
    bool SaveSyncConfig(const QString &AFileName);
    // Hands the configuration master's shared configuration to the
    // program's handler; false when this participant publishes or none is there.
    bool LoadSyncConfig();
    // A free path for the local copy of a newly joined shared database in the
    // user data folder: sync.qozdb, sync2.qozdb, ...
    static QString GenerateLocalSyncFilePath();
    // A local archive file inside a cloud drive's folder.
    bool IsCloudFile() const;
    // Writes a change file with what changed since Since (none when nothing
    // did); OutFile is its path.
    bool ExportSyncChanges(TDBQuery &Query, const QString &DBName, const QString &SyncFolder,
                           QString &OutFile, bool WriteLog, const QDateTime &SyncDate,
                           const QDateTime &Since, const QString &SyncUUID);
    // Applies one change file through Query (this database or the hub); true
    // when anything was taken over.
    bool ImportSyncChanges(TDBQuery &Query, const QString &FileName, const QString &SyncFolder,
                           bool CopySynced, bool RecordApplied, bool &ImportError, int &Version,
                           const QDateTime &SyncDate, const QString &WriterName,
                           const QString &Writer, const QString &SyncUUID);
    void WriteSyncUsrData(const QString &UsrFilePath);

    // ------------------------------------------------------------ databases (kind 4)
    // The file's database module: made by every load, freed by the next load
    // or with the file; null for files of other kinds.
    std::unique_ptr<TAnyDBData> DBData;
    TAnyDBData *AnyDBData() const { return DBData.get(); }
    // Loads the whole tree from the database of Location (empty: SQLLocation).
    bool LoadSQLFile(bool unblockUI, const QString &location);
    // Closes and frees the database module.
    void ReleaseDatabase();
    // Connects (or disconnects) the module's error and lost-connection handlers.
    void BindDatabaseHandlers(bool bind);
    // The file row: LoadSQL reads it (false when there is none), SaveSQL writes it.
    bool LoadSQL() override;
    void SaveSQL() override;
    // Conditions on rows of "data" for what the current user may read, may not
    // write and may not read. ownerField and dataDBName name columns and
    // aliases of the calling statement.
    QString SQLPermissionString(const QString &ownerField, bool includePrivateFolders) const;
    QString SQLNoPermissionString(const QString &ownerField, const QString &dataDBName) const;
    QString SQLNoReadPermissionString(const QString &ownerField, const QString &dataDBName) const;
    int SQLTotalFolderCount();
    int SQLTotalPhraseCount();
    // The schema version of the SQLite database at path; 0 when it does not open.
    int GetDBVersion(const QString &path);
    // Fills the temporary table usrworkgroups with the ids of the user's groups.
    void PrepareUserWorkgroups(bool batched);
    // Reads the file's content levels into the main file's list.
    bool LoadSQLLevels();
    // "aes-ecb-256:" and the connection's password; empty without a database.
    QString DBPwd() const;
    QString LastDBError() const;
    // The password callback of the database module: asks for the password of
    // an encrypted database.
    bool DBPasswordCallback(const QString &fileName, QString &pwd, int &result);
    // Change brackets: nested brackets only count; the outermost end commits
    // the database's transactions. AcceptChanges writes what changed.
    // A network file that may be written asks its server for the right to
    // change it ("TRYFILEMOD", answered within 4 s); the outermost end gives
    // the right back ("ENDFILEMOD").
    bool BeginChanges(bool shouldReloadIfChanged);
    void EndChanges();
    bool AcceptChanges(bool doSync, bool doBackup);
    int ChangeCount() const { return fChangeCount; }
    // Another user changed rows since the last load or bracket start; a
    // failing query answers false and, with error, says why.
    bool DatabaseChangedElsewhere(QString *error = nullptr);
    // Whether others changed the file since it was read: a database by its
    // rows, a local file by its time on disk, other kinds always.
    bool CheckNeedUpdate();
    // Around work on the database file itself (a migration replaces it): the
    // connection closes without its handlers and opens again with them.
    void StartDBFileOperations();
    void StopDBFileOperations();
    // Handlers of the database module: an engine error and a lost connection
    // (the reconnect runs later on the main thread); the reload timer retries
    // a blocked file every minute.
    void DatabaseError(const EDBEngineError &error);
    void ConnectionLost();
    bool Reconnect();
    void StartReloadTimer();
    // Stops and frees the timer (logged); nothing without one.
    void StopReloadTimer();
    bool ReloadTimerActive() const;
    int ReloadTimerInterval() const;
    void OnReloadTimer();
    QDateTime LastChanged() const { return fLastChanged; }
    bool SQLModified() const { return fSQLModified; }
    qint64 UID() const { return fUID; }
    qint64 DID() const { return fDID; }
    qint64 LocalUID() const { return fLocalUID; }
    qint64 AllUID() const { return fAllUID; }
    qint64 AllDID() const { return fAllDID; }
    qint64 AllWID() const { return fAllWID; }
    int ChildLoadDepth() const { return fChildLoads; }
    // Content levels of the database.
    TQozLevel *AddNewGlobalLevel(const QString &desc);
    bool DeleteGlobalLevel(int lid);
    // A level found by name (ignoring case and outer blanks) or made, and
    // linked to this file; the level's id, 1 when that fails. Databases
    // of the old schema only (their table folderlevels).
    int AddGlobalLevel(const QString &name, const QString &abbr, quint16 hotkey);
    // Levels arriving with an imported phrase file: the n-th imported level
    // above 1 becomes this file's n-th level (made when missing); the
    // elements in between fill the imported nodes' texts of that level.
    void StartLevelImport() override;
    void OnLevelDataTag(const QString &tagName, const QString &tagText) override;
    void StopLevelImport();
    bool InLevelImport() const { return fLevelImport; }
    // Private folders (tag 11): one per user at the top of a shared database,
    // read and written by its owner alone.
    void SetPrivateFoldersActive(bool v);
    TCustomQozFolder *PrivateFolder() const;
    void ProcPrivateFolder();
    void DeleteEmptyPrivateFolders();
    void UpdatePrivateFolders();

    TDBQuery *Query() const override;
    TDBQuery *Query2() const override;
    TDBQuery *LockQuery() const override;
    TDBTransaction *LockTransaction() const override;
    QString ConnectionGUID() const override { return fConnectionGUID; }
    bool SQLConnected() const override;
    qint64 UserUID() const override { return fUID; }
    bool LoadedFromCache() const override { return fCacheLoaded; }
    void BeginLoadChildren() override { ++fChildLoads; }
    void EndLoadChildren() override { if (fChildLoads > 0) --fChildLoads; }
    QString FolderReadCondition() const override;
    int DBDriverType() const override;

    // ------------------------------------------------------------ TCustomQozFile
    int FileType() const override { return fFileType; }
    bool LoadingFromFile() const override { return fLoading; }
    bool IsFileClearing() const override { return fClearing || IsClearing(); }
    int CurPhraseLevel() const override { return fCurLevel; }
    // Switching the level re-reads descriptions, tags and eager content.
    void SetCurPhraseLevel(int v);
    bool PrivateFoldersActive() const override { return fPrivateFolders; }
    int SQLDBVersion() const override;
    qint64 FileVersion() const override { return fFileVersion; }
    void SetFileVersion(qint64 v) override { fFileVersion = v; }
    int ExecLevelID() const override { return fExecLevel; }
    void SetExecLevelID(int v) override { fExecLevel = v; }
    int NewID(TCustomQozData *node) override;
    QString NewUUID(TCustomQozData *node) override;
    void RegisterID(int id, TCustomQozData *node) override;
    void UnregisterID(int id, TCustomQozData *node) override;
    void RegisterUID(const QString &uuid, TCustomQozData *node) override;
    void UnregisterUID(const QString &uuid, TCustomQozData *node) override;
    TCustomQozData *GetDataByID(const QString &key) override;
    TCustomQozData *GetDataByID(int id) const { return fIDs.Value(id); }
    TCustomQozData *GetDataByUID(const QString &uuid);
    // Old integer ids of imported nodes, for the imported levels' content.
    void AddImportID(int id, TCustomQozData *node) override;
    void ClearImportIDs() override;
    void AddImportUID(const QString &uuid, TCustomQozData *node) override
    {
        if (fImportMaps && node && !uuid.isEmpty())
            fImportUIDs[uuid] = node;
    }
    // Imports that keep their references: between StartImport(true) and
    // StopImport the old ids, UUIDs and variable ids of the read items are
    // kept; StopImport points links and macros of the imported items at the
    // new items and forgets them.
    void StartImport(bool NeedConvertIDs) override;
    void AddImportVID(int OldVID, TGlobalVariable *Variable);
    void StopImport() override;
    // References "<ImportGUID>|<id>" in Text become the new item's unique
    // path (an id not imported: removed; not a number: left).
    bool RemapImportGUIDRefs(QString &Text) const;
    // UUIDs after the id parameters of macros that name phrases become the
    // new item's unique path (UUIDs not imported are left).
    bool RemapImportUIDRefs(QString &Text) const;
    // The same for "-id " of "insert" macros, looked up among this file's items.
    bool RemapInsertIdRefs(QString &Text);
    void SetImportGUID(const QString &guid) override { fImportGUID = guid; }
    QString GetFileGUID() override;
    QString GetExportGUID() override;
    int GetFileIndex() const override;
    bool GetReadOnly(bool includeBusy) const override;
    bool GetBlockWrite() const override { return fBlockReason != brNone; }
    void SetBlockWrite(bool reason) override;
    bool GetContentVisible() const override { return !(fPwdOnView && !fCanView); }
    void SetModified(bool value) override;
    FileArchive *Archive() override { return fArchive; }
    void ProcTrashFolder(bool removeDups) override;
    QString GetUniqueDataPath() override { return GetFileGUID(); }
    QString GetDataPath(const QString &delimiter, bool addHintText) override;
    qint64 Size() override;
    void Clear(bool full = true) override;
    int Delete(bool onlyFromMemory) override;

    void OnTag(XMLTag &tag) override;
    void OnDataTag(const QString &tagName, const QString &tagText) override;

protected:
    // Constructor of derived kinds (special files).
    TQozFile(TQozDataType kind, TCustomQozData *pMain, TCustomQozData *pFile, TCustomQozData *pData,
             const QString &nDesc, const QString &nOwner);
    virtual void SetLoading(bool loading);
    void UnLoadCurrentFile();
    TMainFile *Main() const;
    bool IsSpecialFile() const { return DataType() == dtExtendedFile; }
    void DoFileWriteChanged();
    void ResetPasswordPrompts();
    void ClearPasswords();
    QString DescriptionFromLocation() const;
    // Reads an archive or a bare document from bytes; sets block reasons and
    // reports, never throws. Returns true on a successful read.
    bool ReadStorageBytes(const QByteArray &bytes, bool untrusted, bool reportMessage,
                          qintptr messageLParam);
    void ShowErrorBox(const char *code, const QString &text);
    void ParseBareDocument(const QByteArray &bytes);
    void ApplyStatusReport(int statusID, qintptr wParam, qintptr lParam);
    // A special file stops clearing itself once a password protects it.
    virtual void ClearOnExitOff() {}
    // The load-time password check of a database file (after its file row).
    void CheckDatabaseLoadPassword();
    // The stored password of the file row (view password), in stored form.
    QString EncryptedViewPassword();

    int fFileType = ftLocal;
    QString fLocalLocation, fServerLocation, fURLLocation, fSQLLocation;
    bool fLoading = false;
    bool fRealLoading = false;
    bool fLoadInProgress = false;
    bool fClearing = false;
    bool fSaving = false;
    bool fReadOnly = false;
    bool fBusy = false;
    bool fCanWrite = true;
    bool fCanConfig = true;
    bool fConnected = false;
    bool fFullyConnected = false;
    bool fModified = false;
    bool fCanCache = true;
    bool fCacheLoaded = false;
    bool fTempCacheLoaded = false;
    bool fDoUDP = true;
    bool fLocationChanged = true;
    bool fVersionRefused = false;
    bool fInVersionInfo = false;
    bool fFileCheckCompleted = true;
    bool fSaveFailed = false; // the last local save failed: the cache copy holds the content
    int fBlockReason = brNone;
    int fLastFileError = brNone;
    int fCurLevel = 1;
    int fExecLevel = -1;
    int fNextID = 2;
    int fNextVID = 2;
    qint64 fFileVersion = CurrentFormatVersion;
    qint64 fLastFileSize = 0;
    QString fFileGUID, fExportGUID, fImportGUID, fExtraVersionXML;
    QString fLastEditDeviceName, fLastEditDeviceType, fLastEditUser;
    QString fLastXMLError;
    QDateTime fLastFileDate;
    QDateTime fLastEditDate;
    QDateTime fLastSessionDate = QDateTime::currentDateTimeUtc();
    QDateTime fPwdDate;
    // Lookups by id and UUID stay flat as files grow (no order is needed).
    TNodeIDIndex fIDs;
    QHash<QString, TCustomQozData *> fUIDs;
    TQzpArchive *fArchive = nullptr; // only while a reader or writer runs

    // Passwords
    bool fPwdOnLoad = false, fPwdOnOpen = false, fPwdOnView = false, fCanView = false;
    bool fFirstPassword = true;
    bool LastWrong = false;
    QString fSavedPwd, fSavedLoadPwd;
    // The local database opened without a password the last time (kept in
    // the file's list entry): a key it refuses at start means a damaged file,
    // not a password to ask for.
    bool fOpenedUnlocked = false;

    // Level import
    bool fLevelImport = false;
    int fImportLevelNum = 0;
    int fPrevImportLID = 1;
    TQozLevel *fNewImportLevel = nullptr;
    TCustomQozData *fCurLevelData = nullptr;
    std::map<int, TCustomQozData *> fImportIDs;
    std::map<QString, TCustomQozData *> fImportUIDs;
    std::map<int, int> fImportVIDs; // old variable id -> new one
    bool fImportMaps = false;       // between StartImport(true) and StopImport

    int DeleteVarChecked(TGlobalVariable *v, bool withRow);
    void FreeVariable(TGlobalVariable *v);
    // Whether the database has the variables table; with create it is made.
    bool VariableTableReady(bool create);
    int fVariableTable = 0; // 0 not asked yet, 1 missing, 2 there

    // Variables, sorted by case-folded name
    std::vector<std::unique_ptr<TGlobalVariable>> fVars;
    QMap<int, TGlobalVariable *> fVIDs;
    std::unique_ptr<TGlobalVariable> fCurVar;
    bool fVarsChanged = false;
    bool fClearingVars = false;
    int fVarsUpdateCount = 0;
    // Import state: (old name, new name) pairs and the imported variables.
    std::vector<std::pair<QString, QString>> fImportVars;
    std::vector<TGlobalVariable *> fImportVarList;
    bool fVarNamesChanged = false;
    bool fVarNamesDuplicate = false;

    std::unique_ptr<TStatusThread> fStatusThread;
    std::unique_ptr<QObject> fContext; // receives calls of the file's threads

    // Databases
    QString fConnectionGUID;
    QDateTime fLastChanged;
    QDateTime fLastSyncDate;
    bool fSQLModified = false;
    int fChildLoads = 0;
    qint64 fUID = -1, fDID = -1, fLocalUID = -1, fAllUID = -1, fAllDID = -1, fAllWID = -1;
    qint64 fCHID = 0, fHUBCHID = 0;
    QString fSyncPath, fPathBeforeSync, fConfigUUID;
    // The background copy of BackupSQLAsync: its event and thread, shared
    // with the thread so that the file may go first.
    struct TAsyncBackup;
    std::shared_ptr<TAsyncBackup> fAsyncBackup;
    void AsyncBackupEnded(bool Ok, const QString &Error, const QString &BackupPath);
    // Waits for a background copy and forgets it (the file goes).
    void EndAsyncBackup();
    bool fNeedSyncRefresh = false, fNewSyncConnect = false;
    qint64 fLastSyncLogStartID = 0;
    int fChangeCount = 0;
    bool fSkipSQLLock = false;
    QString fLastBackupError;
    bool fPrivateFolders = false, fPrivateFoldersSet = false;
    int fOptimizedDeletes = 0;
    bool fReconnecting = false;
    std::unique_ptr<QTimer> fReloadTimer;

    // Network server
    bool FileBusyForNetwork() const;
    // The server's answer to a change request; false when it refused, did
    // not answer in time or the file is not connected.
    bool AskServerToChange();
    bool WriteNetworkCache(const QByteArray &Bytes);
    std::unique_ptr<TTCPClientThread> fConnection;
    QString fCommands;
    QString fBusyUser;
    bool fServerWantsStats = false;
    QByteArray fPendingUpload; // packed by the last save, until the client takes it

    // A comparison kept between GetFileChanges and its end.
    std::unique_ptr<TQozFile> fInternalMergeFile;
    std::unique_ptr<TFileCompareList> fInternalMergeList;
    bool fMergeCopy = false; // read only to be compared with the open file

    friend class TGlobalVariable;
    friend class TFileCheckThread;
    friend class TFileMerger;
};

// Registers kind 2 with the node factory.
void RegisterPhraseFileKind();

// Mobile files: ".qza", ".qzi" and their ".bak" copies.
bool IsMobilePath(const QString &path);

} // namespace bvx
