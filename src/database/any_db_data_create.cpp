// Creation of phrase, statistics, changes and users databases. Each kind of
// database is one recipe (scripts, key, grants, logins); one routine per
// server kind follows the recipe.

#include "database/any_db_data.h"

#include "database/db_settings.h"
#include "database/sql_template.h"
#include "foundation/sql_text.h"

#include <QFileInfo>

#include <climits>
#include <vector>

namespace bvx {

// How the SQLite file of a kind is keyed.
enum class TSQLiteKey {
    None,         // not encrypted
    Builtin,      // the built-in key prefix alone
    WithPassword  // the key prefix followed by the user's password
};

struct TAnyDBData::TCreateRecipe {
    // Script resource name without the driver index ("CREATEDB" → CREATEDB0..3).
    const char *Script;
    TSQLiteKey Key;
    bool SQLiteFunctions;
    // Firebird: tables, procedures and generators granted to RDB$ADMIN, the
    // role QOZUSER and the client login; whether a failing grant fails the
    // creation; whether the administrator login gets RDB$ADMIN and the role
    // and client login the right to create tables.
    std::vector<const char *> FBTables, FBProcedures, FBGenerators;
    bool FBGrantsChecked;
    bool FBAdminLogin;
    bool FBCreateTable;
    // MS SQL: count the tables of an existing database named bare (not as a
    // file path); the client login may alter the levels table; the creating
    // user and the listed system users are added as database users too.
    bool MSCountTablesOfBareName;
    bool MSClientAltersLevels;
    bool MSCreatorLogin;
    // After the options row: the levels row (when asked) or a fresh
    // connection to the new database.
    bool DefaultLevel;
    bool Reconnect;
    // MySQL has a script of its own; otherwise a MySQL location gets an
    // SQLite file (no statistics script exists for MySQL).
    bool MySQLScript;
};

namespace {

// A text inside a single-quoted literal of a statement that cannot take
// parameters (DDL): quotes doubled.
QString Literal(const QString &s)
{
    return SQLQuote(s, INT_MAX, TSQLQuoteKind::Standard);
}

// A login name in a Firebird grant: the server folds the name a client logs
// in with to upper case, so the grant names it the same way (quoted, so that
// any name stays one identifier).
QString FBLogin(const QString &name)
{
    return QuoteSQLIdentifier(name.toUpper(), dtFirebird);
}

QString MSName(const QString &name)
{
    return QuoteSQLIdentifier(name, dtMSSQL);
}

} // namespace

const TAnyDBData::TCreateRecipe &TAnyDBData::PhrasesRecipe()
{
    static const TCreateRecipe r{
        "CREATEDB",
        TSQLiteKey::WithPassword,
        true,
        {"DATA", "FOLDERS", "FILES", "PHRASES", "VARS", "EMBFILES", "FLOATS", "USERS", "WORKGROUPS", "DOMAINS",
         "DATAUSERS", "DATAWORKGROUPS", "DATADOMAINS", "OPTIONS", "DATAHISTORY", "PHRASESHISTORY", "HISTORYFILES",
         "USERSTATS", "LEVELS", "DATALEVELS", "EDITUSERS", "TAGS", "TAGLEVELS", "DATATAGS", "COMMENTS",
         "DELETEDITEMS", "SYNCEDCHANGES"},
        {"DELETEFOLDERLEVEL", "STARTEDIT"},
        {"GEN_CID", "GEN_DID", "GEN_FID", "GEN_HID", "GEN_IID", "GEN_LID", "GEN_OID", "GEN_TID", "GEN_UID",
         "GEN_WID", "GEN_DELID"},
        true,
        true,
        true,
        false,
        true,
        true,
        true,
        false,
        true,
    };
    return r;
}

// The statistics writer inserts descriptions and fills keys from the
// generators under the client login, so those are granted too.
const TAnyDBData::TCreateRecipe &TAnyDBData::StatsRecipe()
{
    static const TCreateRecipe r{
        "CREATESTATSDB",
        TSQLiteKey::None,
        false,
        {"DOMAINS", "USERS", "FILES", "ACTIONS", "OPTIONS", "DESCRIPTIONS"},
        {},
        {"GEN_DID", "GEN_UID", "GEN_FID", "GEN_DESCID", "GEN_AID", "GEN_OID"},
        false,
        false,
        false,
        true,
        false,
        false,
        false,
        true,
        false,
    };
    return r;
}

int TAnyDBData::CreateDatabaseOf(const TCreateRecipe &R, const QString &APath, int AVer, const QString &EncPwd,
                                 bool CreateLevels, TDriverType DriverType, bool osAuth, const QString &Pwd,
                                 const QString &UsrName)
{
    DBVersion = AVer;
    DBDriverType = DriverType;
    QString path = APath;
    const QString host = DriverType == dtSQLite ? QString() : ExtractSQLHost(path);
    try {
        int r;
        switch (DriverType) {
        case dtFirebird: r = CreateFBDatabase(R, host, path, osAuth, Pwd, UsrName); break;
        case dtMSSQL: r = CreateMSDatabase(R, host, path, osAuth, Pwd, UsrName); break;
        case dtSQLite: r = CreateSQLiteDatabase(R, APath, EncPwd); break;
        case dtMySQL:
            r = R.MySQLScript ? CreatePhrasesDatabaseMySQL(host, path, Pwd, UsrName)
                              : CreateSQLiteDatabase(R, path, EncPwd);
            break;
        default: return 2;
        }
        if (r != 0)
            return r;
        if (!Database.Connected())
            return 2;
        ApplyFetchOptions(DriverType);
        DetectCloudServer();
        if (DriverType == dtMSSQL && !R.Reconnect)
            MSSessionSettings(Query);
        if (!Transaction.Active())
            Transaction.StartTransaction();
        Query.ClearParams();
        Query.SetParam(QStringLiteral("v"), AVer);
        Query.ExecSQL(QStringLiteral("INSERT INTO options (version) VALUES(:v)"));
        if (R.DefaultLevel && CreateLevels) {
            Query.ClearParams();
            Query.SetParam(QStringLiteral("d"), QString());
            Query.SetParam(QStringLiteral("hk"), 0);
            Query.ExecSQL(QStringLiteral("INSERT INTO levels ({iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", "
                                         "MySQL, `desc`)}, hk) VALUES(:d, :hk)"));
        }
        Transaction.Commit();
        if (R.Reconnect) {
            DefineStatsConnection(APath, QString(), osAuth, UsrName, Pwd, DriverType);
            Database.Open();
            if (!Database.Connected())
                return 2;
            if (DriverType == dtMSSQL)
                MSSessionSettings(Query);
        }
        return 0;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return 2;
    } catch (const Error &e) {
        RecordError(e.Message());
        return 2;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        return 2;
    }
}

int TAnyDBData::CreateSQLiteDatabase(const TCreateRecipe &R, const QString &Path, const QString &EncPwd)
{
    if (QFileInfo::exists(Path))
        return 7;
    QStringList script;
    if (!LoadSQLScriptResource(QString::fromLatin1(R.Script) + QString::number(dtSQLite), script))
        return 2;
    ResetConnection(dtSQLite);
    TDBParams &p = Database.Params();
    AddSQLiteParams(p, Path, QStringLiteral("CreateUTF8"));
    if (R.Key != TSQLiteKey::None) {
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        p.Add(QStringLiteral("Password"), SQLiteKey(R.Key == TSQLiteKey::WithPassword ? EncPwd : QString()));
    }
    Database.Open();
    if (!Database.Connected())
        return 2;
    if (R.SQLiteFunctions)
        ActivateSQLiteFuncs();
    Script.Run(script.join(QLatin1Char('\n')));
    IsEncrypted = R.Key == TSQLiteKey::WithPassword && !EncPwd.isEmpty();
    return 0;
}

int TAnyDBData::CreateFBDatabase(const TCreateRecipe &R, const QString &Host, const QString &Path, bool osAuth,
                                 const QString &Pwd, const QString &UsrName)
{
    if (ProbeFBDatabase(Host, Path, osAuth, UsrName, Pwd))
        return 7;
    ResetConnection(dtFirebird);
    TDBParams &p = Database.Params();
    p.Add(QStringLiteral("Server"), Host);
    AddCredentials(p, osAuth, UsrName, Pwd);
    AddTransportParams(p, dtFirebird);
    QStringList script;
    if (!LoadSQLScriptResource(QString::fromLatin1(R.Script) + QString::number(dtFirebird), script))
        return 2;
    const QString target = Host.isEmpty() ? Path : Host + QLatin1Char(':') + Path;
    const QString user = p.Value(QStringLiteral("User_Name"));
    Script.Run(script.join(QLatin1Char('\n'))
                   .arg(Literal(target), Literal(user), Literal(p.Value(QStringLiteral("Password")))));
    if (!Database.Connected())
        throw EDBEngineError(dtFirebird, TDBErrorKind::Other, 0,
                             LastDBError.isEmpty() ? QStringLiteral("Database was not created") : LastDBError);
    auto exec = [&](const QString &sql) {
        Query.ClearParams();
        if (R.FBGrantsChecked) {
            Query.ExecSQL(sql);
            return;
        }
        try {
            Query.ExecSQL(sql);
        } catch (const EDBEngineError &) {
        }
    };
    if (!user.isEmpty())
        exec(QStringLiteral("GRANT RDB$ADMIN TO ") + FBLogin(user));
    if (R.FBAdminLogin)
        exec(QStringLiteral("GRANT RDB$ADMIN TO ") + FBLogin(SQLAdminLogin()));
    if (!Transaction.Active())
        Transaction.StartTransaction();
    exec(QStringLiteral("CREATE ROLE %1;").arg(QStringLiteral("QOZUSER")));
    // The role must exist before it can be granted.
    Transaction.Commit();
    Transaction.StartTransaction();
    exec(QStringLiteral("GRANT QOZUSER TO ") + FBLogin(SQLClientLogin()));
    const QString grantees[] = {QStringLiteral("RDB$ADMIN"), QStringLiteral("QOZUSER"), FBLogin(SQLClientLogin())};
    for (const QString &g : grantees)
        for (const char *t : R.FBTables)
            exec(QStringLiteral("GRANT ALL ON %1 TO %2;").arg(QLatin1String(t), g));
    for (const char *proc : R.FBProcedures)
        for (const QString &g : grantees)
            exec(QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO %2;").arg(QLatin1String(proc), g));
    for (const char *gen : R.FBGenerators)
        for (const QString &g : grantees)
            exec(QStringLiteral("GRANT USAGE ON GENERATOR %1 TO %2;").arg(QLatin1String(gen), g));
    if (R.FBCreateTable) {
        exec(QStringLiteral("GRANT CREATE TABLE TO ROLE QOZUSER"));
        exec(QStringLiteral("GRANT CREATE TABLE TO ") + FBLogin(SQLClientLogin()));
    }
    Transaction.Commit();
    return 0;
}

int TAnyDBData::CreateMSDatabase(const TCreateRecipe &R, const QString &Host, const QString &Path, bool osAuth,
                                 const QString &Pwd, const QString &UsrName)
{
    const bool isFile = Path.contains(QLatin1Char('\\')) || Path.contains(QLatin1Char('/'));
    const QString name = ExtractFileBaseName(Path);
    QStringList script;
    if (!LoadSQLScriptResource(QString::fromLatin1(R.Script) + QString::number(dtMSSQL), script))
        return 2;
    ResetConnection(dtMSSQL);
    TDBParams &p = Database.Params();
    p.Add(QStringLiteral("Server"), Host);
    p.Add(QStringLiteral("Database"), QStringLiteral("master"));
    AddCredentials(p, osAuth, UsrName, Pwd);
    AddTransportParams(p, dtMSSQL);
    p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
    Database.Open();
    if (!Database.Connected())
        return 2;
    auto tryExec = [this](const QString &sql) {
        try {
            Query.ClearParams();
            Query.ExecSQL(sql);
            return true;
        } catch (const EDBEngineError &e) {
            RecordError(e);
            return false;
        }
    };
    QStringList viewers{SQLClientLogin()};
    if (!UsrName.isEmpty())
        viewers << UsrName;
    viewers << SQLAdminLogin();
    for (const QString &v : viewers)
        tryExec(QStringLiteral("GRANT VIEW ANY DEFINITION TO %1;").arg(MSName(v)));
    bool hasTables = false;
    const bool exists = MSDatabaseExists(name, hasTables, isFile || R.MSCountTablesOfBareName);
    if (exists && hasTables)
        return 7;
    if (!exists) {
        Query.ClearParams();
        // A bare name gets the server's default files (a file clause needs a path).
        if (!isFile) {
            Query.ExecSQL(QStringLiteral("CREATE DATABASE %1;").arg(MSName(name)));
        } else {
            try {
                Query.ExecSQL(QStringLiteral("CREATE DATABASE %1 ON  PRIMARY ( NAME = N'%2', FILENAME = N'%3', "
                                             "SIZE = 131072KB , MAXSIZE = UNLIMITED, FILEGROWTH = 65536KB); ")
                                  .arg(MSName(name), Literal(name), Literal(Path)));
            } catch (const EDBEngineError &e) {
                RecordError(e);
                return 2;
            }
        }
    }
    Database.Close();
    p.Add(QStringLiteral("Database"), name);
    Database.Open();
    if (!Database.Connected())
        return 2;
    Script.Run(QStringLiteral("ALTER DATABASE %1 SET ALLOW_SNAPSHOT_ISOLATION ON; \nGO\n").arg(MSName(name))
               + script.join(QLatin1Char('\n')));
    // Logins and their database users; a login or user that exists already
    // does not fail the creation.
    CreateMSClientLogin(SQLClientLogin(), SQLClientPassword(), R.MSClientAltersLevels);
    CreateMSClientLogin(SQLAdminLogin(), SQLAdminPassword(), false);
    if (R.MSCreatorLogin) {
        CreateMSClientLogin(UsrName, Pwd, false);
        GrantAccessForOSClients();
    }
    return 0;
}

int TAnyDBData::CreatePhrasesDatabase(const QString &APath, int AVer, const QString &EncPwd, bool CreateLevels,
                                      TDriverType DriverType, bool osAuth, const QString &Pwd,
                                      const QString &UsrName)
{
    return CreateDatabaseOf(PhrasesRecipe(), APath, AVer, EncPwd, CreateLevels, DriverType, osAuth, Pwd, UsrName);
}

int TAnyDBData::CreatePhrasesDatabaseSQLite(const QString &Path, const QString &EncPwd)
{
    return CreateSQLiteDatabase(PhrasesRecipe(), Path, EncPwd);
}

int TAnyDBData::CreatePhrasesDatabaseFB(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                        const QString &UsrName)
{
    return CreateFBDatabase(PhrasesRecipe(), Host, Path, osAuth, Pwd, UsrName);
}

int TAnyDBData::CreatePhrasesDatabaseMS(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                        const QString &UsrName)
{
    return CreateMSDatabase(PhrasesRecipe(), Host, Path, osAuth, Pwd, UsrName);
}

int TAnyDBData::CreatePhrasesDatabaseMySQL(const QString &Host, const QString &Path, const QString &Pwd,
                                           const QString &UsrName)
{
    if (MySQLDatabaseExists(Host, Path, UsrName, Pwd))
        return 7;
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATEDB3"), script))
        return 2;
    ResetConnection(dtMySQL);
    TDBParams &p = Database.Params();
    p.Add(QStringLiteral("Server"), Host);
    AddCredentials(p, false, UsrName, Pwd);
    AddTransportParams(p, dtMySQL);
    Database.Open();
    if (!Database.Connected())
        return 2;
    Query.ClearParams();
    Query.ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
                      .arg(QuoteSQLIdentifier(Path, dtMySQL)));
    Database.Close();
    p.Add(QStringLiteral("Database"), Path);
    Database.Open();
    if (!Database.Connected())
        return 2;
    Script.Run(script.join(QLatin1Char('\n')));
    Transaction.Commit();
    return 0;
}

int TAnyDBData::CreateStatsDatabase(const QString &APath, int AVer, TDriverType DriverType, bool osAuth,
                                    const QString &Pwd, const QString &UsrName)
{
    return CreateDatabaseOf(StatsRecipe(), APath, AVer, QString(), false, DriverType, osAuth, Pwd, UsrName);
}

int TAnyDBData::CreateStatsDatabaseSQLite(const QString &, const QString &Path, bool, const QString &,
                                          const QString &)
{
    return CreateSQLiteDatabase(StatsRecipe(), Path, QString());
}

int TAnyDBData::CreateStatsDatabaseFB(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                      const QString &UsrName)
{
    return CreateFBDatabase(StatsRecipe(), Host, Path, osAuth, Pwd, UsrName);
}

int TAnyDBData::CreateStatsDatabaseMS(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                      const QString &UsrName)
{
    return CreateMSDatabase(StatsRecipe(), Host, Path, osAuth, Pwd, UsrName);
}

// The changes and users databases exist only as SQLite files.
int TAnyDBData::CreateChangesDatabase(const QString &Path, const QString &EncPwd)
{
    static const TCreateRecipe r{"CREATECHANGESDB", TSQLiteKey::WithPassword, false, {}, {}, {},
                                 false, false, false, false, false, false, false, false, false};
    try {
        return CreateSQLiteDatabase(r, Path, EncPwd);
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return 2;
    }
}

int TAnyDBData::CreateUsersDatabase(const QString &Path)
{
    static const TCreateRecipe r{"CREATEUSERSDB", TSQLiteKey::Builtin, false, {}, {}, {},
                                 false, false, false, false, false, false, false, false, false};
    try {
        return CreateSQLiteDatabase(r, Path, QString());
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return 2;
    }
}

} // namespace bvx
