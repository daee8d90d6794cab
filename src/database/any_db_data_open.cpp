// Opening databases, version checks, connection checks and probes.

#include "database/any_db_data.h"

#include "database/db_settings.h"
#include "database/sql_template.h"
#include "foundation/sql_text.h"

#include <QFile>
#include <QFileInfo>

namespace bvx {
namespace {

// Firebird: the request failed because the database file is missing.
constexpr qint64 kFBIoError = 335544344;
constexpr qint64 kMSLoginFailed = 18456;
constexpr qint64 kMySQLAccessDenied = 1045;
constexpr qint64 kMySQLUnknownError = 1105;
constexpr qint64 kMySQLUnknownDatabase = 1049;

bool IsReadOnlyFile(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isWritable();
}

// Rows are looked up by their parent everywhere: a folder's children, subtree
// conditions, and the cascade of each deleted row while foreign keys are on.
// Without an index on the parent column each of these reads the whole table,
// so deleting a folder of n phrases cost n full scans. Files made before the
// index existed get it the first time they are opened for writing; a file
// another program keeps locked gets it at a later open.
void EnsureParentIndex(TDBQuery &Query, TDBTransaction &Transaction)
{
    if (Transaction.Active())
        return;
    try {
        Query.ClearParams();
        Query.ExecSQL(
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"data_pid_idx\" ON \"data\" (\"pid\")"));
    } catch (const EDBEngineError &) {
        if (Transaction.Active())
            Transaction.Rollback();
    }
}

// Whether a local file that the key did not open can be an encrypted
// database at all: such a file is whole pages of cipher text. A plain SQLite
// file, an empty one or one cut off inside a page is damaged or something
// else, and no password would open it.
bool CanBeEncryptedDatabase(const QString &Path)
{
    constexpr qint64 kPage = 4096; // the page size the files are encrypted with
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return true; // unreadable here: the open reports it
    const qint64 size = f.size();
    if (size < kPage || size % kPage != 0)
        return false;
    return !f.read(16).startsWith(QByteArrayLiteral("SQLite format 3"));
}

} // namespace

bool TAnyDBData::CheckOptionsVersion(int AVer)
{
    Query.ClearParams();
    Query.Open(QStringLiteral("SELECT oid, version FROM options"));
    if (Query.Eof())
        throw Error(QStringLiteral("Options row is not filled correctly"));
    DBVersion = int(Query.AsInteger(1, 0));
    Query.Close();
    if (DBVersion > AVer)
        throw EQozSQLOutdated(QStringLiteral("SQL Client is outdated!"));
    return DBVersion == AVer;
}

void TAnyDBData::ProcVersionChangesStats(int AVer, bool CanUpdate, TDriverType DriverType)
{
    DBDriverType = DriverType;
    if (CheckOptionsVersion(AVer))
        return;
    if (!CanUpdate)
        throw EQozSQLUpdateNeeded(QStringLiteral("Database is outdated!"));
}

void TAnyDBData::ProcVersionChangesUsers(bool CanUpdate)
{
    Query.ClearParams();
    Query.Open(QStringLiteral("SELECT rowid, version FROM options"));
    if (Query.Eof())
        throw Error(QStringLiteral("Options row is not filled correctly"));
    const qint64 rowid = Query.AsInteger(0, 0);
    const int version = int(Query.AsInteger(1, 0));
    Query.Close();
    DBVersion = version;
    if (version == UsersDBVersion)
        return;
    if (version > UsersDBVersion)
        throw EQozSQLOutdated(QStringLiteral("SQL Client is outdated!"));
    if (!CanUpdate)
        throw EQozSQLUpdateNeeded(QStringLiteral("Database is outdated!"));
    auto tryExec = [this](const QString &sql) {
        try {
            Query.ClearParams();
            Query.ExecSQL(sql);
        } catch (const EDBEngineError &) {
        }
    };
    bool ran = false;
    if (version <= 16000155) {
        Query.ClearParams();
        Query.ExecSQL(QStringLiteral("DELETE FROM users"));
        tryExec(QStringLiteral("ALTER TABLE users ADD COLUMN ismaster Integer DEFAULT 0"));
        ran = true;
    }
    if (version < 18000020) {
        Query.ClearParams();
        Query.ExecSQL(QStringLiteral("UPDATE users SET ismaster = 1 WHERE ismaster = -1"));
        ran = true;
    }
    if (version < 18000021) {
        tryExec(QStringLiteral("ALTER TABLE users ADD COLUMN os Integer DEFAULT 0"));
        if (ExtValuesCallback)
            ExtValuesCallback(*this, 0);
        ran = true;
    }
    if (ran) {
        if (!Transaction.Active())
            Transaction.StartTransaction();
        Query.ClearParams();
        Query.SetParam(QStringLiteral("v"), UsersDBVersion);
        Query.SetParam(QStringLiteral("r"), rowid);
        Query.ExecSQL(QStringLiteral("UPDATE options SET version = :v WHERE rowid = :r"));
        Transaction.Commit();
        DBVersion = UsersDBVersion;
    }
}

int TAnyDBData::OpenPhrasesDatabase(const QString &APath, const QString &AOwner, const QString &Role, bool osAuth,
                                    TDriverType DriverType, bool CanCreate, bool CanUpdate,
                                    const DBPwdCallbackProc &CheckPwdProc, const QString &EncPwd,
                                    const QString &UsrName, const QString &Pwd, bool OpenReadOnly)
{
    IsReadOnly = false;
    DBDriverType = DriverType;
    const int target = DriverType == dtSQLite ? PhraseDBVersionSQLite : PhraseDBVersionServer;
    auto createHere = [&]() {
        return CreatePhrasesDatabase(APath, target, EncPwd, true, DriverType, osAuth, Pwd, UsrName);
    };

    if (DriverType == dtSQLite) {
        // A new file gets the full key (prefix and the user's password) at
        // once, so that the open below can read it.
        if (!QFileInfo::exists(APath) && !CanCreate) {
            RecordError(QStringLiteral("Database file not found"));
            return 2;
        }
        if (createHere() == 2)
            return 2;
    }

    QString dbPart = APath;
    const QString host = DriverType == dtSQLite ? QString() : ExtractSQLHost(dbPart);
    ResetConnection(DriverType);
    TDBParams &p = Database.Params();
    switch (DriverType) {
    case dtFirebird:
        p.Add(QStringLiteral("Server"), host);
        p.Add(QStringLiteral("Database"), dbPart);
        if (!Role.isEmpty())
            p.Add(QStringLiteral("RoleName"), Role);
        for (TDBTransaction *t : {&Transaction, &Transaction2, &LockTransaction})
            t->Params().Add(QStringLiteral("nowait"), QString());
        AddCredentials(p, osAuth, UsrName, Pwd);
        AddTransportParams(p, DriverType);
        break;
    case dtMSSQL:
        p.Add(QStringLiteral("Server"), host);
        p.Add(QStringLiteral("Database"), ExtractFileBaseName(dbPart));
        p.Add(QStringLiteral("MARS"), QStringLiteral("No"));
        p.Add(QStringLiteral("ExtendedMetadata"), QStringLiteral("False"));
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
        AddCredentials(p, osAuth, UsrName, Pwd);
        AddTransportParams(p, DriverType);
        break;
    case dtSQLite: {
        const bool readOnly = OpenReadOnly || IsReadOnlyFile(APath);
        IsReadOnly = readOnly;
        AddSQLiteParams(p, APath, readOnly ? QStringLiteral("ReadOnly") : QStringLiteral("CreateUTF8"));
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        p.Add(QStringLiteral("Password"), SQLiteKey(EncPwd));
        IsEncrypted = !EncPwd.isEmpty();
        break;
    }
    case dtMySQL:
        p.Add(QStringLiteral("Server"), host);
        p.Add(QStringLiteral("Database"), dbPart);
        AddCredentials(p, false, UsrName, Pwd);
        AddTransportParams(p, DriverType);
        break;
    default:
        RecordError(QStringLiteral("Unknown driver"));
        return 2;
    }
    ApplyFetchOptions(DriverType);

    try {
        Database.Open();
        if (!Database.Connected())
            throw EDBEngineError(DriverType, LastDBErrorKind, LastDBErrorCode, LastDBError);
        if (DriverType == dtMSSQL)
            MSSessionSettings(Query);
        if (DriverType == dtSQLite)
            ActivateSQLiteFuncs();
        if (DriverType == dtMSSQL) {
            Query.ClearParams();
            Query.Open(QStringLiteral("SELECT COUNT(*) AS TableCount FROM sys.tables;"));
            const qint64 tables = Query.AsInteger(0, 0);
            Query.Close();
            if (tables == 0)
                return CanCreate ? createHere() : 2;
        }
        DetectCloudServer();
        MeasureServerTimeOffset();
        ProcVersionChangesPhrases(target, CanUpdate, DriverType);
        if (DriverType == dtSQLite && !IsReadOnly)
            EnsureParentIndex(Query, Transaction);
        if (!AOwner.isEmpty())
            IsFirstUser = !InitFirstUser(AOwner);
        // Literals built by the callers follow the server that is now active.
        SetSQLQuoteKind(DriverType == dtMySQL ? TSQLQuoteKind::BackslashEscaping : TSQLQuoteKind::Standard);
        return 0;
    } catch (const EDBEngineError &e) {
        const qint64 code = e.NativeCode();
        switch (e.Driver()) {
        case dtMSSQL:
            RecordError(e);
            if (code == kMSLoginFailed && CanCreate)
                return createHere();
            return 2;
        case dtFirebird:
            RecordError(e);
            if (e.Kind() == TDBErrorKind::UserPwdInvalid)
                return 3;
            if (code == kFBIoError && CanCreate)
                return createHere();
            return 2;
        case dtMySQL:
            // 1045 is the server's refusal of the login; 1105 is kept for
            // servers that report a failed login as an unknown error.
            RecordError(e);
            if (code == kMySQLAccessDenied || code == kMySQLUnknownError)
                return 3;
            if (code == kMySQLUnknownDatabase && CanCreate)
                return createHere();
            return 2;
        default:
            break;
        }
        if (e.Driver() == dtSQLite && (code == 26 || code == 11) && !CanBeEncryptedDatabase(APath)) {
            RecordError(QStringLiteral("damaged or not a phrase database"));
            return kNotAPhraseDatabase;
        }
        if (e.Driver() == dtSQLite && (code == 26 || code == 11)) {
            int E = 2;
            QString pwd = EncPwd;
            if (CheckPwdProc && CheckPwdProc(APath, pwd, E))
                return OpenPhrasesDatabase(APath, AOwner, Role, osAuth, DriverType, CanCreate, CanUpdate,
                                           CheckPwdProc, pwd, UsrName, Pwd, false);
            RecordError(e);
            return E;
        }
        RecordError(e);
        return 2;
    } catch (const EQozSQLUpdateNeeded &e) {
        RecordError(e.Message());
        return 6;
    } catch (const EQozSQLOutdated &e) {
        RecordError(e.Message());
        return 5;
    } catch (const Error &e) {
        RecordError(e.Message());
        return 2;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        return 2;
    }
}

void TAnyDBData::DefineStatsConnection(const QString &APath, const QString &Role, bool osAuth,
                                       const QString &UsrName, const QString &Pwd, TDriverType DriverType)
{
    ResetConnection(DriverType);
    QString dbPart = APath;
    const QString host = DriverType == dtSQLite ? QString() : ExtractSQLHost(dbPart);
    TDBParams &p = Database.Params();
    if (DriverType == dtFirebird) {
        p.Add(QStringLiteral("Server"), host);
        p.Add(QStringLiteral("Database"), dbPart);
        if (!Role.isEmpty())
            p.Add(QStringLiteral("RoleName"), Role);
        for (TDBTransaction *t : {&Transaction, &Transaction2, &LockTransaction})
            t->Params().Add(QStringLiteral("nowait"), QString());
    } else if (DriverType == dtMSSQL) {
        p.Add(QStringLiteral("Server"), host);
        p.Add(QStringLiteral("Database"), ExtractFileBaseName(dbPart));
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
    } else {
        if (DriverType == dtMySQL)
            p.Add(QStringLiteral("Server"), host);
        AddSQLiteParams(p, DriverType == dtSQLite ? APath : dbPart, QStringLiteral("CreateUTF8"));
    }
    if (DriverType != dtSQLite) {
        AddCredentials(p, osAuth, UsrName, Pwd);
        AddTransportParams(p, DriverType);
    }
}

int TAnyDBData::OpenStatsDatabase(const QString &APath, int AVer, const QString &UsrName, const QString &Pwd,
                                  const QString &Role, bool osAuth, TDriverType DriverType, bool CanCreate,
                                  bool CanUpdate)
{
    DBDriverType = DriverType;
    ResetConnection(DriverType);
    if (DriverType == dtSQLite && !QFileInfo::exists(APath))
        return CreateStatsDatabase(APath, AVer, DriverType, osAuth, Pwd, UsrName);
    DefineStatsConnection(APath, Role, osAuth, UsrName, Pwd, DriverType);
    try {
        Database.Open();
        if (!Database.Connected())
            throw EDBEngineError(DriverType, LastDBErrorKind, LastDBErrorCode, LastDBError);
        DetectCloudServer();
        ProcVersionChangesStats(AVer, CanUpdate, DriverType);
        if (DriverType == dtMSSQL)
            MSSessionSettings(Query);
        return 0;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        if (e.Driver() == dtMSSQL && e.NativeCode() == kMSLoginFailed && CanCreate)
            return CreateStatsDatabase(APath, AVer, DriverType, osAuth, Pwd, UsrName);
        if (e.Driver() == dtFirebird && e.Kind() == TDBErrorKind::UserPwdInvalid)
            return 3;
        if (e.Driver() == dtFirebird && e.NativeCode() == kFBIoError && CanCreate)
            return CreateStatsDatabase(APath, AVer, DriverType, osAuth, Pwd, UsrName);
        return 2;
    } catch (const EQozSQLUpdateNeeded &e) {
        RecordError(e.Message());
        return 6;
    } catch (const EQozSQLOutdated &e) {
        RecordError(e.Message());
        return 5;
    } catch (const EQozSQLCreateNeeded &e) {
        RecordError(e.Message());
        return 8;
    } catch (const Error &e) {
        RecordError(e.Message());
        return 2;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        return 2;
    }
}

int TAnyDBData::OpenUsersDatabase(const QString &APath, const QString &OpenMode, const QString &FileGUID,
                                  bool UpdateIfMaster)
{
    DBDriverType = dtSQLite;
    if (!QFileInfo::exists(APath)) {
        const int r = CreateUsersDatabase(APath);
        if (r == 0) {
            Query.ClearParams();
            Query.SetParam(QStringLiteral("v"), UsersDBVersion);
            Query.ExecSQL(QStringLiteral("INSERT INTO options (version) VALUES(:v)"));
            DBVersion = UsersDBVersion;
        }
        return r;
    }
    ResetConnection(dtSQLite);
    TDBParams &p = Database.Params();
    AddSQLiteParams(p, APath, OpenMode);
    p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
    p.Add(QStringLiteral("Password"), SQLiteKey(QString()));
    Database.Open();
    if (!Database.Connected())
        throw EDBEngineError(dtSQLite, LastDBErrorKind, LastDBErrorCode, LastDBError);
    DetectCloudServer();
    int result = 0;
    try {
        ProcVersionChangesUsers(OpenMode.compare(QLatin1String("ReadOnly"), Qt::CaseInsensitive) != 0);
    } catch (const EQozSQLUpdateNeeded &e) {
        RecordError(e.Message());
        result = 6;
    } catch (const EQozSQLOutdated &e) {
        RecordError(e.Message());
        result = 5;
    } catch (const Error &e) {
        RecordError(e.Message());
        result = 2;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        result = 2;
    }
    if (result == 6 && UpdateIfMaster && !FileGUID.isEmpty()) {
        try {
            QString master;
            Query.ClearParams();
            Query.Open(QStringLiteral("PRAGMA table_info(users)"));
            bool hasMaster = false;
            for (; !Query.Eof(); Query.Next())
                if (Query.FieldByName(QStringLiteral("name")).toString() == QLatin1String("ismaster"))
                    hasMaster = true;
            if (hasMaster) {
                Query.Open(QStringLiteral("SELECT uuid, ismaster FROM users ORDER BY rowid, ismaster"));
                QString first;
                for (; !Query.Eof(); Query.Next()) {
                    if (first.isEmpty())
                        first = Query.AsString(0);
                    const qint64 m = Query.AsInteger(1, 0);
                    if (m < 0 || (m % 2) != 0) {
                        master = Query.AsString(0);
                        break;
                    }
                }
                if (master.isEmpty())
                    master = first;
            } else {
                Query.Open(QStringLiteral("SELECT uuid FROM users ORDER BY rowid LIMIT 1"));
                master = Query.AsString(0);
            }
            Query.Close();
            if (!master.isEmpty() && master == FileGUID)
                return OpenUsersDatabase(APath, QStringLiteral("CreateUTF8"), QString(), true);
        } catch (const std::exception &) {
        }
    }
    return result;
}

int TAnyDBData::OpenChangesDatabase(const QString &APath, const QString &EncPwd, const QString &OpenMode)
{
    DBDriverType = dtSQLite;
    try {
        if (QFileInfo::exists(APath)) {
            ResetConnection(dtSQLite);
            TDBParams &p = Database.Params();
            AddSQLiteParams(p, APath, OpenMode);
            p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
            p.Add(QStringLiteral("Password"), SQLiteKey(EncPwd));
            Database.Open();
            if (!Database.Connected())
                return 2;
            DetectCloudServer();
            return 0;
        }
        const int r = CreateChangesDatabase(APath, EncPwd);
        if (r == 0) {
            Query.ClearParams();
            Query.SetParam(QStringLiteral("v"), ChangesDBVersion);
            Query.ExecSQL(QStringLiteral("INSERT INTO options (version) VALUES(:v)"));
            IsEncrypted = !EncPwd.isEmpty();
        }
        return r;
    } catch (const std::exception &) {
        return 2;
    }
}

bool TAnyDBData::CheckDatabaseConnection(const QString &APath, const QString &Role, bool osAuth,
                                         TDriverType DriverType)
{
    if (DriverType == dtSQLite)
        return QFileInfo::exists(APath);
    QString dbPart = APath;
    const QString host = ExtractSQLHost(dbPart);
    ResetConnection(DriverType);
    TDBParams &p = Database.Params();
    p.Add(QStringLiteral("Server"), host);
    if (DriverType == dtMSSQL) {
        p.Add(QStringLiteral("Database"), ExtractFileBaseName(dbPart));
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
    } else {
        p.Add(QStringLiteral("Database"), dbPart);
        if (!Role.isEmpty())
            p.Add(QStringLiteral("RoleName"), Role);
        for (TDBTransaction *t : {&Transaction, &Transaction2, &LockTransaction})
            t->Params().Add(QStringLiteral("nowait"), QString());
    }
    AddCredentials(p, osAuth, QString(), QString());
    AddTransportParams(p, DriverType);
    bool connected = false;
    try {
        Database.Open();
        Query.ClearParams();
        Query.Open(QStringLiteral("SELECT * FROM dummy"));
        connected = Database.Connected();
        Database.Close();
        return connected;
    } catch (const EDBEngineError &e) {
        try {
            Database.Close();
        } catch (...) {
        }
        const TDBErrorKind k = e.Kind();
        if (e.Driver() == dtMSSQL)
            return !(k == TDBErrorKind::ServerGone || k == TDBErrorKind::Other || k == TDBErrorKind::UserPwdInvalid);
        return !(k == TDBErrorKind::ServerGone || k == TDBErrorKind::Other) || e.NativeCode() != 0;
    } catch (const std::exception &) {
        return false;
    }
}

bool TAnyDBData::CheckMSServerConnection(const QString &AServer)
{
    ResetConnection(dtMSSQL);
    TDBParams &p = Database.Params();
    p.Add(QStringLiteral("Server"), AServer);
    p.Add(QStringLiteral("Database"), QStringLiteral("master"));
    p.Add(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
    AddTransportParams(p, dtMSSQL);
    p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
    try {
        Database.Open();
        Query.ClearParams();
        Query.Open(QStringLiteral("SELECT * FROM dummy"));
        const bool connected = Database.Connected();
        Database.Close();
        return connected;
    } catch (const EDBEngineError &e) {
        const TDBErrorKind k = e.Kind();
        return !(k == TDBErrorKind::ServerGone || k == TDBErrorKind::Other || k == TDBErrorKind::UserPwdInvalid);
    } catch (const std::exception &) {
        return false;
    }
}

int TAnyDBData::ExecOnDB(const QString &APath, const QString &Role, bool osAuth, TDriverType DriverType,
                         const QString &QueryStr)
{
    QString dbPart = APath;
    const QString host = DriverType == dtSQLite ? QString() : ExtractSQLHost(dbPart);
    try {
        Database2.Close();
        TDBParams &p = Database2.Params();
        p.Clear();
        Transaction3.Params().Clear();
        p.Add(QStringLiteral("DriverID"), DriverIdOf(DriverType));
        if (DriverType == dtSQLite) {
            AddSQLiteParams(p, APath, QStringLiteral("ReadWrite"));
            p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
            p.Add(QStringLiteral("Password"), SQLiteKey(QString()));
        } else {
            p.Add(QStringLiteral("Server"), host);
            if (DriverType == dtMSSQL) {
                p.Add(QStringLiteral("Database"), ExtractFileBaseName(dbPart));
                p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
            } else {
                p.Add(QStringLiteral("Database"), dbPart);
                if (!Role.isEmpty())
                    p.Add(QStringLiteral("RoleName"), Role);
                Transaction3.Params().Add(QStringLiteral("nowait"), QString());
            }
            AddCredentials(p, osAuth, QString(), QString());
            if (SQLRequireTLS.load())
                p.Add(QStringLiteral("RequireTLS"), QStringLiteral("Yes"));
        }
        Database2.Open();
        if (!Database2.Connected())
            return -1;
        if (DriverType == dtMSSQL)
            MSSessionSettings(Query3);
        Query3.ClearParams();
        if (!Query3.ExecSQL(QueryStr))
            return -1;
        const int rows = int(Query3.RowsAffected());
        Database2.Close();
        return rows;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        Database2.Close();
        return -1;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        Database2.Close();
        return -1;
    }
}

QString TAnyDBData::GetExPath(const QString &APath, bool osAuth, TDriverType DriverType)
{
    if (DriverType == dtFirebird)
        return APath;
    if (DriverType != dtMSSQL) {
        QString dbPart = APath;
        ExtractSQLHost(dbPart);
        return dbPart;
    }
    return GetMSPhysicalPath(APath, osAuth);
}

QString TAnyDBData::GetMSPhysicalPath(const QString &APath, bool osAuth)
{
    QString dbPart = APath;
    const QString host = ExtractSQLHost(dbPart);
    QString result;
    try {
        ResetConnection(dtMSSQL);
        TDBParams &p = Database.Params();
        p.Add(QStringLiteral("Server"), host);
        p.Add(QStringLiteral("Database"), QStringLiteral("master"));
        AddCredentials(p, osAuth, QString(), QString());
        AddTransportParams(p, dtMSSQL);
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
        Database.Open();
        if (Database.Connected())
            result = LookupMSPhysicalFile(ExtractFileBaseName(dbPart));
        Database.Close();
    } catch (const std::exception &) {
    }
    return result.isEmpty() ? dbPart : result;
}

QString TAnyDBData::LookupMSPhysicalFile(const QString &Name)
{
    for (const QString &sql : {QStringLiteral("SELECT physical_name FROM sys.master_files WHERE name = :n"),
                               QStringLiteral("SELECT physical_name FROM sys.master_files WHERE database_id = "
                                              "DB_ID(:n) AND physical_name NOT LIKE '%.ldf'")}) {
        try {
            Query.ClearParams();
            Query.SetParam(QStringLiteral("n"), Name);
            if (Query.Open(sql) && !Query.Eof())
                return Query.AsString(0);
        } catch (const EDBEngineError &) {
        }
    }
    return {};
}

bool TAnyDBData::ProbeFBDatabase(const QString &Host, const QString &Path, bool osAuth, const QString &UsrName,
                                 const QString &Pwd)
{
    TDBConnection probe;
    TDBParams &p = probe.Params();
    p.Add(QStringLiteral("DriverID"), QStringLiteral("FB"));
    p.Add(QStringLiteral("Server"), Host);
    p.Add(QStringLiteral("Database"), Path);
    AddCredentials(p, osAuth, UsrName, Pwd);
    AddTransportParams(p, dtFirebird);
    try {
        probe.Open();
        const bool ok = probe.Connected();
        probe.Close();
        return ok;
    } catch (const std::exception &) {
        return false;
    }
}

bool TAnyDBData::MSDatabaseExists(const QString &Name, bool &HasTables, bool CountTables)
{
    HasTables = false;
    Query.ClearParams();
    Query.SetParam(QStringLiteral("n"), Name);
    Query.Open(QStringLiteral("SELECT * FROM sys.databases WHERE name = :n"));
    const bool exists = !Query.Eof();
    Query.Close();
    if (exists && CountTables) {
        try {
            Query.ClearParams();
            Query.Open(QStringLiteral("SELECT COUNT(*) AS TableCount FROM %1.sys.tables;")
                           .arg(QuoteSQLIdentifier(Name, dtMSSQL)));
            HasTables = Query.AsInteger(0, 0) > 0;
            Query.Close();
        } catch (const EDBEngineError &) {
        }
    }
    return exists;
}

bool TAnyDBData::MySQLDatabaseExists(const QString &Host, const QString &Name, const QString &UsrName,
                                     const QString &Pwd)
{
    TDBConnection c;
    TDBParams &p = c.Params();
    p.Add(QStringLiteral("DriverID"), QStringLiteral("MySQL"));
    p.Add(QStringLiteral("Server"), Host);
    AddCredentials(p, false, UsrName, Pwd);
    AddTransportParams(p, dtMySQL);
    try {
        c.Open();
        TDBQuery q(&c);
        // An exact name: SHOW DATABASES LIKE would take "_" and "%" as wildcards.
        q.SetParam(QStringLiteral("n"), Name);
        q.Open(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :n"));
        const bool exists = !q.Eof();
        c.Close();
        return exists;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        DoLog(e.Message(), true);
        return false;
    }
}

} // namespace bvx
