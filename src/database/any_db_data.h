#pragma once
// The data module: one main connection and one administrative side
// connection with their transactions, queries and script runners, through
// which every phrase, statistics, users and changes database is created,
// opened, checked and queried.

#include "database/db_connection.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace bvx {

class TAnyDBData;

// Asks for another database password: (file, var password, var result code);
// True asks for another attempt with the password it left in APwd.
using DBPwdCallbackProc = std::function<bool(const QString &AFileName, QString &APwd, int &E)>;

// Schema versions written by this program.
constexpr int PhraseDBVersionServer = 18000029;
constexpr int PhraseDBVersionSQLite = 18000044;
constexpr int StatsDBVersion = 16000086;
constexpr int ChangesDBVersion = 18000044;
constexpr int UsersDBVersion = 18000021;

// Script text of a resource ("CREATEDB2", …); false when there is none.
bool LoadSQLScriptResource(const QString &ResName, QStringList &List);

class TAnyDBData {
public:
    TAnyDBData();
    ~TAnyDBData();
    TAnyDBData(const TAnyDBData &) = delete;
    TAnyDBData &operator=(const TAnyDBData &) = delete;

    // Parts of the module.
    TDBConnection Database;
    TDBTransaction Transaction{&Database};
    TDBTransaction Transaction2{&Database};
    TDBTransaction Transaction4{&Database};
    TDBTransaction LockTransaction{&Database};
    TDBQuery Query{&Database, &Transaction};
    TDBQuery Query2{&Database, &Transaction2};
    TDBQuery Query4{&Database, &Transaction4};
    TDBQuery LockQuery{&Database, &LockTransaction};
    TDBScript Script{&Database};
    TDBScript Script2{&Database};
    TDBConnection Database2;
    TDBTransaction Transaction3{&Database2};
    TDBQuery Query3{&Database2, &Transaction3};

    // Properties.
    QString LastDBError;
    TDBErrorKind LastDBErrorKind = TDBErrorKind::Other;
    qint64 LastDBErrorCode = 0;
    int DBVersion = 0;
    TDriverType DBDriverType = dtMSSQL;
    bool IsReadOnly = false;
    bool IsFirstUser = false;
    bool IsEncrypted = false;
    bool IsCloudServer = false;
    // Minutes that a Firebird server's local time is ahead of UTC (measured at
    // open, rounded to 15 minutes); 0 on other servers.
    int ServerTimeOffsetMinutes = 0;
    QString MSSQLDriverName;
    QStringList OSAuthUserList;

    std::function<void(TAnyDBData &, std::unique_ptr<EDBEngineError> &)> OnDBError;
    std::function<void(TAnyDBData &, const QString &Msg, bool IsError)> OnLog;
    std::function<void(TAnyDBData &, const QString &EventName)> OnEventAlert;
    std::function<void(TAnyDBData &, int Count)> OnWorkBegin;
    std::function<void(TAnyDBData &, int Progress)> OnWorkProgress;
    std::function<void(TAnyDBData &, int AValueType)> ExtValuesCallback;

    // Creation of phrase databases: 0 created, 2 failed, 7 exists already.
    int CreatePhrasesDatabase(const QString &APath, int AVer, const QString &EncPwd, bool CreateLevels,
                              TDriverType DriverType, bool osAuth, const QString &Pwd, const QString &UsrName);
    int CreatePhrasesDatabaseFB(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                const QString &UsrName);
    int CreatePhrasesDatabaseMS(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                const QString &UsrName);
    int CreatePhrasesDatabaseSQLite(const QString &Path, const QString &EncPwd);
    int CreatePhrasesDatabaseMySQL(const QString &Host, const QString &Path, const QString &Pwd,
                                   const QString &UsrName);

    int CreateStatsDatabase(const QString &APath, int AVer, TDriverType DriverType, bool osAuth,
                            const QString &Pwd, const QString &UsrName);
    int CreateStatsDatabaseFB(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                              const QString &UsrName);
    int CreateStatsDatabaseMS(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                              const QString &UsrName);
    int CreateStatsDatabaseSQLite(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                  const QString &UsrName);
    int CreateChangesDatabase(const QString &Path, const QString &EncPwd);
    int CreateUsersDatabase(const QString &Path);

    // Version checks; they throw EQozSQLOutdated / EQozSQLUpdateNeeded.
    void ProcVersionChangesPhrases(int AVer, bool CanUpdate, TDriverType DriverType);
    void ProcVersionChangesStats(int AVer, bool CanUpdate, TDriverType DriverType);
    // Reads the schema version into DBVersion; true when it is AVer, throws
    // when the database is newer than this client.
    bool CheckOptionsVersion(int AVer);
    void ProcVersionChangesUsers(bool CanUpdate);

    void ActivateSQLiteFuncs();

    // Attaches the encrypted SQLite file Path to this module's open SQLite
    // connection as the schema Alias (a fixed lower-case name of the
    // caller), keyed the way this module opens its own files, with EncPwd
    // as the file's password. Path and key are bound, never written into
    // the statement. False when the key does not read the file (a wrong
    // password, a damaged file): nothing stays attached, LastDBError says why.
    bool AttachSQLiteDatabase(const QString &Path, const QString &Alias, const QString &EncPwd);
    // Releases an attached schema; a commit of the open transaction first
    // (SQLite cannot detach inside one). Quiet when Alias is not attached.
    void DetachSQLiteDatabase(const QString &Alias);

    // Upgrade conversions of MS SQL phrase databases (any_db_data_upgrade.cpp).
    bool ConvertPhrases16();
    bool ConvertMSEnc();

    // Server users and rights (any_db_data_users.cpp).
    bool CreateUser(const QString &SysUsr, const QString &SysPwd, const QString &UsrName, const QString &Pwd,
                    const QString &AServer, bool osAuth, bool IsAdmin, TDriverType DriverType);
    bool CreateUserFB(const QString &SysUsr, const QString &SysPwd, const QString &UsrName, const QString &Pwd,
                      const QString &Host, bool osAuth, bool IsAdmin);
    bool CreateUserMS(const QString &SysUsr, const QString &SysPwd, const QString &UsrName, const QString &Pwd,
                      const QString &AServer, bool FromLogin, bool IsAdmin);
    bool CreateUserMySQL(const QString &SysUsr, const QString &SysPwd, const QString &UsrName, const QString &Pwd,
                         const QString &AServer, bool IsAdmin);
    bool DeleteDBUser(const QString &SysPwd, const QString &UsrName, const QString &AServer, bool osAuth,
                      TDriverType DriverType);
    bool DeleteUserFB(const QString &SysPwd, const QString &UsrName, const QString &AServer);
    bool DeleteUserMS(const QString &SysPwd, const QString &UsrName, const QString &AServer, bool osAuth);
    bool DeleteUserMySQL(const QString &SysPwd, const QString &UsrName, const QString &AServer);
    bool GrantAccessToUser(const QString &DBPath, const QString &AdminName, const QString &AdminPwd,
                           const QString &UsrName, bool IsAdmin, bool osAuth, TDriverType DriverType);
    bool GrantAccessToUserFB(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin);
    bool GrantAccessToUserMS(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin);
    bool GrantAccessToUserMySQL(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin);
    bool RevokeAccessFromUser(const QString &DBPath, const QString &AdminName, const QString &AdminPwd,
                              const QString &UsrName, bool IsAdmin, bool osAuth, TDriverType DriverType);
    bool RevokeAccessFromUserFB(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin);
    bool RevokeAccessFromUserMS(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin);
    void GetUserList(QStringList &L, TDriverType DriverType);
    bool TrySetViewDefinitionForClients(const QString &DBPath, const QString &AdminName, const QString &AdminPwd,
                                        bool osAuth, const QStringList &UserList);
    bool GrantAccessForOSClients();
    void CreateMSClientLogin(const QString &Name, const QString &Pwd, bool GrantLevels);

    // Maintenance of local SQLite files (any_db_data_maintenance.cpp).
    bool Backup(const QString &DestPath, const QString &EncPwd, const QString &DestPwd);
    bool Restore(const QString &BackupPath, const QString &TargetPath, QString &EncPwd,
                 const DBPwdCallbackProc &CheckPwdProc);
    bool Optimize(const QString &FileName, const QString &EncPwd);
    bool CheckDB(const QString &FileName, const std::function<void(int Percent)> &AOnProgress);
    bool EncryptDB(const QString &APwd);
    bool DecryptDB();
    bool DecryptDBHidden();
    bool CheckDBPwd(const QString &APwd);

    // A local file the key does not open and no password could: damaged, or
    // not a phrase database (a result code of the openers).
    static constexpr int kNotAPhraseDatabase = 10;
    // Openers (result codes: 0, 2, 3, 5, 6, 7, 8, kNotAPhraseDatabase or the
    // callback's code).
    int OpenPhrasesDatabase(const QString &APath, const QString &AOwner, const QString &Role, bool osAuth,
                            TDriverType DriverType, bool CanCreate, bool CanUpdate,
                            const DBPwdCallbackProc &CheckPwdProc, const QString &EncPwd,
                            const QString &UsrName, const QString &Pwd, bool OpenReadOnly);
    int OpenStatsDatabase(const QString &APath, int AVer, const QString &UsrName, const QString &Pwd,
                          const QString &Role, bool osAuth, TDriverType DriverType, bool CanCreate,
                          bool CanUpdate);
    int OpenUsersDatabase(const QString &APath, const QString &OpenMode, const QString &FileGUID,
                          bool UpdateIfMaster);
    int OpenChangesDatabase(const QString &APath, const QString &EncPwd, const QString &OpenMode);

    // Checks.
    bool CheckDatabaseConnection(const QString &APath, const QString &Role, bool osAuth, TDriverType DriverType);
    bool CheckMSServerConnection(const QString &AServer);
    int ExecOnDB(const QString &APath, const QString &Role, bool osAuth, TDriverType DriverType,
                 const QString &QueryStr);
    QString GetExPath(const QString &APath, bool osAuth, TDriverType DriverType);
    bool ProbeFBDatabase(const QString &Host, const QString &Path, bool osAuth, const QString &UsrName = {},
                         const QString &Pwd = {});
    bool MSDatabaseExists(const QString &Name, bool &HasTables, bool CountTables);
    bool MySQLDatabaseExists(const QString &Host, const QString &Name, const QString &UsrName,
                             const QString &Pwd);

    // The first-use date of the database (its oldest node); throws when the
    // database cannot be read.
    QDateTime CheckStartDate();
    QDateTime StartDate;

    void DoSetFetchOptionsForQuery(TDBQuery &Q, TDriverType DT);
    void ApplyFetchOptions(TDriverType DriverType);
    void DoResetAll();
    void DetectCloudServer();
    bool InitFirstUser(const QString &Owner);
    void DoLog(const QString &Msg, bool IsError);
    QString GetMSPhysicalPath(const QString &APath, bool osAuth);
    QString LookupMSPhysicalFile(const QString &Name);

    // Event handlers.
    void DatabaseError(TDBConnection &Sender, std::unique_ptr<EDBEngineError> &AException);
    bool QueryExecuteError(const EDBEngineError &AException);
    void ScriptError(const QString &Msg);
    void ValidateError(const QString &Msg);
    void SQLiteSecurityError(const QString &Msg);
    void AlerterAlert(const QString &EventName);
    void LockTransactionAfterCommit();

    // Records an error in the three last-error properties.
    void RecordError(const EDBEngineError &E);
    void RecordError(const QString &Msg);

private:
    struct TCreateRecipe;
    static const TCreateRecipe &PhrasesRecipe();
    static const TCreateRecipe &StatsRecipe();
    int CreateDatabaseOf(const TCreateRecipe &R, const QString &APath, int AVer, const QString &EncPwd,
                         bool CreateLevels, TDriverType DriverType, bool osAuth, const QString &Pwd,
                         const QString &UsrName);
    int CreateSQLiteDatabase(const TCreateRecipe &R, const QString &Path, const QString &EncPwd);
    int CreateFBDatabase(const TCreateRecipe &R, const QString &Host, const QString &Path, bool osAuth,
                         const QString &Pwd, const QString &UsrName);
    int CreateMSDatabase(const TCreateRecipe &R, const QString &Host, const QString &Path, bool osAuth,
                         const QString &Pwd, const QString &UsrName);
    // The statistics connection of APath (the driver was set by ResetConnection).
    void DefineStatsConnection(const QString &APath, const QString &Role, bool osAuth, const QString &UsrName,
                               const QString &Pwd, TDriverType DriverType);
    void ResetConnection(TDriverType DriverType);
    void AddCredentials(TDBParams &P, bool osAuth, const QString &UsrName, const QString &Pwd);
    void AddTransportParams(TDBParams &P, TDriverType DriverType);
    void AddSQLiteParams(TDBParams &P, const QString &Path, const QString &OpenMode);
    void MSSessionSettings(TDBQuery &Q);
    void MeasureServerTimeOffset();
    QString SQLiteKey(const QString &EncPwd) const;
    QString SQLQuoted(const QString &S) const;
    void MergeDuplicateNames();
    void RunUpgradeScript(const QString &ResName);
    // Runs Step with the side connection open on the database of DBPath.
    bool WithSideDatabase(const QString &DBPath, const QString &AdminName, const QString &AdminPwd, bool osAuth,
                          TDriverType DriverType, const std::function<bool()> &Step);
    // Changes the password of the module's SQLite file and reopens it.
    bool ChangeDBPassword(const QString &From, const QString &To, bool Encrypted);
    void DefineSideConnection(TDriverType DriverType, const QString &Server, bool osAuth, const QString &UsrName,
                              const QString &Pwd);
};

} // namespace bvx
