// Creation of phrase, statistics, changes and users databases.

#include "database/any_db_data.h"

#include "database/db_settings.h"
#include "database/sql_template.h"
#include "foundation/sql_text.h"

#include <QFileInfo>

#include <climits>

namespace bvx {
namespace {

const char *const kFBTables[] = {
    "DATA", "FOLDERS", "FILES", "PHRASES", "VARS", "EMBFILES", "FLOATS", "USERS", "WORKGROUPS",
    "DOMAINS", "DATAUSERS", "DATAWORKGROUPS", "DATADOMAINS", "OPTIONS", "DATAHISTORY",
    "PHRASESHISTORY", "HISTORYFILES", "USERSTATS", "LEVELS", "DATALEVELS", "EDITUSERS", "TAGS",
    "TAGLEVELS", "DATATAGS", "COMMENTS", "DELETEDITEMS", "SYNCEDCHANGES"};
const char *const kFBProcedures[] = {"DELETEFOLDERLEVEL", "STARTEDIT"};
const char *const kFBGenerators[] = {"GEN_CID", "GEN_DID", "GEN_FID", "GEN_HID", "GEN_IID", "GEN_LID",
                                     "GEN_OID", "GEN_TID", "GEN_UID", "GEN_WID", "GEN_DELID"};

// A text inside a single-quoted literal of a statement that cannot take
// parameters (DDL): quotes doubled.
QString Literal(const QString &s)
{
    return SQLQuote(s, INT_MAX, TSQLQuoteKind::Standard);
}

QString DQ(const QString &name)
{
    return QuoteSQLIdentifier(name, dtFirebird);
}

} // namespace

int TAnyDBData::CreatePhrasesDatabase(const QString &APath, int AVer, const QString &EncPwd, bool CreateLevels,
                                      TDriverType DriverType, bool osAuth, const QString &Pwd,
                                      const QString &UsrName)
{
    DBVersion = AVer;
    DBDriverType = DriverType;
    QString path = APath;
    const QString host = ExtractSQLHost(path);
    int r = 2;
    try {
        switch (DriverType) {
        case dtFirebird: r = CreatePhrasesDatabaseFB(host, path, osAuth, Pwd, UsrName); break;
        case dtMSSQL: r = CreatePhrasesDatabaseMS(host, path, osAuth, Pwd, UsrName); break;
        case dtSQLite: r = CreatePhrasesDatabaseSQLite(APath, EncPwd); break;
        case dtMySQL: r = CreatePhrasesDatabaseMySQL(host, path, Pwd, UsrName); break;
        default: return 2;
        }
        if (r != 0)
            return r;
        if (!Database.Connected())
            return 2;
        ApplyFetchOptions(DriverType);
        DetectCloudServer();
        if (DriverType == dtMSSQL)
            MSSessionSettings(Query);
        if (!Transaction.Active())
            Transaction.StartTransaction();
        Query.ClearParams();
        Query.SetParam(QStringLiteral("v"), AVer);
        Query.ExecSQL(QStringLiteral("INSERT INTO options (version) VALUES(:v)"));
        if (CreateLevels) {
            Query.ClearParams();
            Query.SetParam(QStringLiteral("d"), QString());
            Query.SetParam(QStringLiteral("hk"), 0);
            Query.ExecSQL(QStringLiteral("INSERT INTO levels ({iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", "
                                         "MySQL, `desc`)}, hk) VALUES(:d, :hk)"));
        }
        Transaction.Commit();
        return 0;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return 2;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        return 2;
    }
}

int TAnyDBData::CreatePhrasesDatabaseSQLite(const QString &Path, const QString &EncPwd)
{
    if (QFileInfo::exists(Path))
        return 7;
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATEDB2"), script))
        return 2;
    ResetConnection(dtSQLite);
    TDBParams &p = Database.Params();
    AddSQLiteParams(p, Path, QStringLiteral("CreateUTF8"));
    p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
    p.Add(QStringLiteral("Password"), SQLiteKey(EncPwd));
    Database.Open();
    if (!Database.Connected())
        return 2;
    ActivateSQLiteFuncs();
    Script.Run(script.join(QLatin1Char('\n')));
    IsEncrypted = !EncPwd.isEmpty();
    return 0;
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

int TAnyDBData::CreatePhrasesDatabaseFB(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                        const QString &UsrName)
{
    if (ProbeFBDatabase(Host, Path, osAuth, UsrName, Pwd))
        return 7;
    ResetConnection(dtFirebird);
    TDBParams &p = Database.Params();
    p.Add(QStringLiteral("Server"), Host);
    AddCredentials(p, osAuth, UsrName, Pwd);
    AddTransportParams(p, dtFirebird);
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATEDB0"), script))
        return 2;
    const QString target = Host.isEmpty() ? Path : Host + QLatin1Char(':') + Path;
    const QString user = p.Value(QStringLiteral("User_Name"));
    const QString pass = p.Value(QStringLiteral("Password"));
    Script.Run(script.join(QLatin1Char('\n')).arg(Literal(target), Literal(user), Literal(pass)));
    if (!Database.Connected())
        throw EDBEngineError(dtFirebird, TDBErrorKind::Other, 0,
                             LastDBError.isEmpty() ? QStringLiteral("Database was not created") : LastDBError);
    Query.ClearParams();
    if (!user.isEmpty())
        Query.ExecSQL(QStringLiteral("GRANT RDB$ADMIN TO ") + DQ(user));
    Query.ExecSQL(QStringLiteral("GRANT RDB$ADMIN TO ") + DQ(SQLAdminLogin()));
    if (!Transaction.Active())
        Transaction.StartTransaction();
    Query.ExecSQL(QStringLiteral("CREATE ROLE %1;").arg(QStringLiteral("QOZUSER")));
    // The role must exist before it can be granted.
    Transaction.Commit();
    Transaction.StartTransaction();
    Query.ExecSQL(QStringLiteral("GRANT QOZUSER TO ") + DQ(SQLClientLogin()));
    const QString grantees[] = {QStringLiteral("RDB$ADMIN"), QStringLiteral("QOZUSER"), DQ(SQLClientLogin())};
    for (const QString &g : grantees)
        for (const char *t : kFBTables)
            Query.ExecSQL(QStringLiteral("GRANT ALL ON %1 TO %2;").arg(QLatin1String(t), g));
    for (const char *proc : kFBProcedures)
        for (const QString &g : grantees)
            Query.ExecSQL(QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO %2;").arg(QLatin1String(proc), g));
    for (const char *gen : kFBGenerators)
        for (const QString &g : grantees)
            Query.ExecSQL(QStringLiteral("GRANT USAGE ON GENERATOR %1 TO %2;").arg(QLatin1String(gen), g));
    Query.ExecSQL(QStringLiteral("GRANT CREATE TABLE TO ROLE QOZUSER"));
    Query.ExecSQL(QStringLiteral("GRANT CREATE TABLE TO ") + DQ(SQLClientLogin()));
    Transaction.Commit();
    return 0;
}

int TAnyDBData::CreatePhrasesDatabaseMS(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                        const QString &UsrName)
{
    const bool isFile = Path.contains(QLatin1Char('\\')) || Path.contains(QLatin1Char('/'));
    const QString name = ExtractFileBaseName(Path);
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATEDB1"), script))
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
    QStringList viewers{SQLClientLogin()};
    if (!UsrName.isEmpty())
        viewers << UsrName;
    viewers << SQLAdminLogin();
    for (const QString &v : viewers) {
        try {
            Query.ClearParams();
            Query.ExecSQL(QStringLiteral("GRANT VIEW ANY DEFINITION TO %1;").arg(QuoteSQLIdentifier(v, dtMSSQL)));
        } catch (const EDBEngineError &) {
        }
    }
    bool hasTables = false;
    const bool exists = MSDatabaseExists(name, hasTables, isFile);
    if (exists && hasTables)
        return 7;
    if (!exists) {
        Query.ClearParams();
        if (!isFile) {
            Query.ExecSQL(QStringLiteral("CREATE DATABASE %1;").arg(QuoteSQLIdentifier(name, dtMSSQL)));
        } else {
            try {
                Query.ExecSQL(QStringLiteral("CREATE DATABASE %1 ON  PRIMARY ( NAME = N'%2', FILENAME = N'%3', "
                                             "SIZE = 131072KB , MAXSIZE = UNLIMITED, FILEGROWTH = 65536KB); ")
                                  .arg(QuoteSQLIdentifier(name, dtMSSQL), Literal(name), Literal(Path)));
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
    Script.Run(QStringLiteral("ALTER DATABASE %1 SET ALLOW_SNAPSHOT_ISOLATION ON; \nGO\n")
                   .arg(QuoteSQLIdentifier(name, dtMSSQL))
               + script.join(QLatin1Char('\n')));
    // Database users for the logins; the server refuses duplicates, which is fine.
    struct Login {
        QString Name, Password;
    };
    const Login logins[] = {{SQLClientLogin(), SQLClientPassword()}, {UsrName, Pwd}};
    for (const Login &l : logins) {
        if (l.Name.isEmpty())
            continue;
        const QString qn = QuoteSQLIdentifier(l.Name, dtMSSQL);
        for (const QString &sql : {QStringLiteral("CREATE USER %1 FOR LOGIN %1;").arg(qn),
                                   QStringLiteral("ALTER ROLE db_datareader ADD MEMBER %1;").arg(qn),
                                   QStringLiteral("ALTER ROLE db_datawriter ADD MEMBER %1;").arg(qn),
                                   QStringLiteral("GRANT EXECUTE TO %1;").arg(qn)}) {
            try {
                Query.ClearParams();
                Query.ExecSQL(sql);
            } catch (const EDBEngineError &) {
            }
        }
    }
    return 0;
}

int TAnyDBData::CreateStatsDatabase(const QString &APath, int AVer, TDriverType DriverType, bool osAuth,
                                    const QString &Pwd, const QString &UsrName)
{
    DBVersion = AVer;
    DBDriverType = DriverType;
    QString path = APath;
    const QString host = DriverType == dtSQLite ? QString() : ExtractSQLHost(path);
    if (DriverType == dtSQLite)
        path = APath;
    try {
        int r;
        if (DriverType == dtMSSQL)
            r = CreateStatsDatabaseMS(host, path, osAuth, Pwd, UsrName);
        else if (DriverType == dtFirebird)
            r = CreateStatsDatabaseFB(host, path, osAuth, Pwd, UsrName);
        else
            r = CreateStatsDatabaseSQLite(host, path, osAuth, Pwd, UsrName);
        if (r != 0)
            return r;
        if (!Transaction.Active())
            Transaction.StartTransaction();
        Query.ClearParams();
        Query.SetParam(QStringLiteral("v"), AVer);
        Query.ExecSQL(QStringLiteral("INSERT INTO options (version) VALUES(:v)"));
        Transaction.Commit();
        DetectCloudServer();
        return 0;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return 2;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        return 2;
    }
}

int TAnyDBData::CreateStatsDatabaseSQLite(const QString &, const QString &Path, bool, const QString &,
                                          const QString &)
{
    if (QFileInfo::exists(Path))
        return 7;
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATESTATSDB2"), script))
        return 2;
    ResetConnection(dtSQLite);
    AddSQLiteParams(Database.Params(), Path, QStringLiteral("CreateUTF8"));
    Database.Open();
    if (!Database.Connected())
        return 2;
    try {
        Script.Run(script.join(QLatin1Char('\n')));
    } catch (const EDBEngineError &e) {
        RecordError(e);
    }
    return 0;
}

int TAnyDBData::CreateStatsDatabaseFB(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                      const QString &UsrName)
{
    if (ProbeFBDatabase(Host, Path, osAuth, UsrName, Pwd))
        return 7;
    ResetConnection(dtFirebird);
    TDBParams &p = Database.Params();
    p.Add(QStringLiteral("Server"), Host);
    AddCredentials(p, osAuth, UsrName, Pwd);
    AddTransportParams(p, dtFirebird);
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATESTATSDB0"), script))
        return 2;
    const QString target = Host.isEmpty() ? Path : Host + QLatin1Char(':') + Path;
    Script.Run(script.join(QLatin1Char('\n'))
                   .arg(Literal(target), Literal(p.Value(QStringLiteral("User_Name"))),
                        Literal(p.Value(QStringLiteral("Password")))));
    if (!Database.Connected())
        return 2;
    auto tryExec = [this](const QString &sql) {
        try {
            Query.ClearParams();
            Query.ExecSQL(sql);
        } catch (const EDBEngineError &) {
        }
    };
    if (!p.Value(QStringLiteral("User_Name")).isEmpty())
        tryExec(QStringLiteral("GRANT RDB$ADMIN TO ") + DQ(p.Value(QStringLiteral("User_Name"))));
    tryExec(QStringLiteral("CREATE ROLE QOZUSER;"));
    for (const QString &g : {QStringLiteral("RDB$ADMIN"), QStringLiteral("QOZUSER"), DQ(SQLClientLogin())})
        for (const char *t : {"DOMAINS", "USERS", "FILES", "ACTIONS", "OPTIONS"})
            tryExec(QStringLiteral("GRANT ALL ON %1 TO %2;").arg(QLatin1String(t), g));
    tryExec(QStringLiteral("GRANT QOZUSER TO ") + DQ(SQLClientLogin()));
    Transaction.Commit();
    return 0;
}

int TAnyDBData::CreateStatsDatabaseMS(const QString &Host, const QString &Path, bool osAuth, const QString &Pwd,
                                      const QString &UsrName)
{
    const QString name = ExtractFileBaseName(Path);
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATESTATSDB1"), script))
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
    bool hasTables = false;
    const bool exists = MSDatabaseExists(name, hasTables, true);
    if (exists && hasTables)
        return 7;
    if (!exists) {
        try {
            Query.ClearParams();
            Query.ExecSQL(QStringLiteral("CREATE DATABASE %1 ON  PRIMARY ( NAME = N'%2', FILENAME = N'%3', "
                                         "SIZE = 131072KB , MAXSIZE = UNLIMITED, FILEGROWTH = 65536KB); ")
                              .arg(QuoteSQLIdentifier(name, dtMSSQL), Literal(name), Literal(Path)));
        } catch (const EDBEngineError &e) {
            RecordError(e);
            return 2;
        }
    }
    Database.Close();
    p.Add(QStringLiteral("Database"), name);
    Database.Open();
    if (!Database.Connected())
        return 2;
    Script.Run(QStringLiteral("ALTER DATABASE %1 SET ALLOW_SNAPSHOT_ISOLATION ON; \nGO\n")
                   .arg(QuoteSQLIdentifier(name, dtMSSQL))
               + script.join(QLatin1Char('\n')));
    return 0;
}

int TAnyDBData::CreateChangesDatabase(const QString &Path, const QString &EncPwd)
{
    if (QFileInfo::exists(Path))
        return 7;
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATECHANGESDB%1").arg(2), script))
        return 2;
    try {
        ResetConnection(dtSQLite);
        TDBParams &p = Database.Params();
        AddSQLiteParams(p, Path, QStringLiteral("CreateUTF8"));
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        p.Add(QStringLiteral("Password"), SQLiteKey(EncPwd));
        Database.Open();
        if (!Database.Connected())
            return 2;
        Script.Run(script.join(QLatin1Char('\n')));
        return 0;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return 2;
    }
}

int TAnyDBData::CreateUsersDatabase(const QString &Path)
{
    if (QFileInfo::exists(Path))
        return 7;
    QStringList script;
    if (!LoadSQLScriptResource(QStringLiteral("CREATEUSERSDB%1").arg(2), script))
        return 2;
    try {
        ResetConnection(dtSQLite);
        TDBParams &p = Database.Params();
        AddSQLiteParams(p, Path, QStringLiteral("CreateUTF8"));
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        p.Add(QStringLiteral("Password"), SQLiteKey(QString()));
        Database.Open();
        if (!Database.Connected())
            return 2;
        Script.Run(script.join(QLatin1Char('\n')));
        return 0;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return 2;
    }
}

} // namespace bvx
