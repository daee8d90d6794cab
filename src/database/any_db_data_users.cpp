// Server logins, database users and their rights on Firebird, MS SQL and
// MySQL. Names are written as quoted identifiers and passwords as string
// literals of the server kind; nothing a user types is placed unquoted.

#include "database/any_db_data.h"

#include "database/db_settings.h"
#include "database/sql_template.h"
#include "foundation/sql_text.h"

#include <climits>

namespace bvx {

namespace {

// A string literal's content for the kind (MySQL also doubles backslashes).
QString Lit(const QString &s, TDriverType driver)
{
    return SQLQuote(s, INT_MAX, driver == dtMySQL ? TSQLQuoteKind::BackslashEscaping : TSQLQuoteKind::Standard);
}

// "name" with inner double quotes doubled.
QString DQ(const QString &s)
{
    return QuoteSQLIdentifier(s, dtFirebird);
}

// [name] with inner closing brackets doubled.
QString BQ(const QString &s)
{
    return QuoteSQLIdentifier(s, dtMSSQL);
}

void Run(TDBQuery &q, const QString &sql)
{
    q.ClearParams();
    q.ExecSQL(sql);
}

bool TryRun(TDBQuery &q, const QString &sql)
{
    try {
        Run(q, sql);
        return true;
    } catch (const EDBEngineError &) {
        return false;
    }
}

// The ALTER form first, the older stored procedure when that fails; the
// fallback's failure is the step's failure.
void RunWithFallback(TDBQuery &q, const QString &sql, const QString &fallback)
{
    if (!TryRun(q, sql))
        Run(q, fallback);
}

// Firebird folds login names that are plain identifiers to upper case, so
// such a user is created and granted under that form; other names stay as
// typed.
QString FBUser(const QString &name)
{
    if (name.isEmpty() || !name.front().isLetter())
        return name;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) || c.unicode() > 127)
            return name;
    return name.toUpper();
}

// Account part of a MySQL grant: 'name'@'host'.
QString MyAccount(const QString &user, const char *host)
{
    return QStringLiteral("'%1'@'%2'").arg(Lit(user, dtMySQL), QLatin1String(host));
}

} // namespace

void TAnyDBData::DefineSideConnection(TDriverType DriverType, const QString &Server, bool osAuth,
                                      const QString &UsrName, const QString &Pwd)
{
    try {
        Database2.Close();
    } catch (...) {
    }
    TDBParams &p = Database2.Params();
    p.Clear();
    Transaction3.Params().Clear();
    p.Add(QStringLiteral("DriverID"), DriverIdOf(DriverType));
    p.Add(QStringLiteral("Server"), Server);
    AddTransportParams(p, DriverType);
    if (osAuth) {
        p.Add(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
    } else {
        p.Add(QStringLiteral("User_Name"), UsrName);
        p.Add(QStringLiteral("Password"), Pwd);
    }
}

bool TAnyDBData::CreateUser(const QString &SysUsr, const QString &SysPwd, const QString &UsrName, const QString &Pwd,
                            const QString &AServer, bool osAuth, bool IsAdmin, TDriverType DriverType)
{
    switch (DriverType) {
    case dtFirebird:
        return CreateUserFB(SysUsr, SysPwd, UsrName, Pwd, AServer, osAuth, IsAdmin);
    case dtMSSQL:
        return CreateUserMS(SysUsr, SysPwd, UsrName, Pwd, AServer, osAuth, IsAdmin);
    case dtMySQL:
        return CreateUserMySQL(SysUsr, SysPwd, UsrName, Pwd, AServer, IsAdmin);
    default:
        return false;
    }
}

bool TAnyDBData::CreateUserFB(const QString &, const QString &SysPwd, const QString &UsrName, const QString &Pwd,
                              const QString &Host, bool osAuth, bool IsAdmin)
{
    // User management runs as SQL on the security database, signed in as
    // the server administrator; CREATE OR ALTER changes an existing user.
    try {
        DefineSideConnection(dtFirebird, Host, osAuth, QStringLiteral("sysdba"), SysPwd);
        Database2.Params().Add(QStringLiteral("Database"), QStringLiteral("security.db"));
        Database2.Open();
        QString sql = QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(DQ(FBUser(UsrName)), Lit(Pwd, dtFirebird));
        if (IsAdmin)
            sql += QStringLiteral(" GRANT ADMIN ROLE");
        Run(Query3, sql);
        if (IsAdmin) {
            Run(Query3, QStringLiteral("GRANT %1 TO %2;").arg(QStringLiteral("RDB$ADMIN"), DQ(FBUser(UsrName))));
            Run(Query3, QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(DQ(FBUser(UsrName))));
        }
        if (Transaction3.Active())
            Transaction3.Commit();
        Database2.Close();
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
    } catch (const std::exception &e) {
        RecordError(QStringLiteral("Could not create user \"%1\".\rPlease check your SYSDBA password. ").arg(UsrName)
                    + QString::fromUtf8(e.what()));
    }
    try {
        Database2.Close();
    } catch (...) {
    }
    return false;
}

bool TAnyDBData::DeleteUserFB(const QString &SysPwd, const QString &UsrName, const QString &AServer)
{
    try {
        DefineSideConnection(dtFirebird, AServer, false, QStringLiteral("sysdba"), SysPwd);
        Database2.Params().Add(QStringLiteral("Database"), QStringLiteral("security.db"));
        Database2.Open();
        Run(Query3, QStringLiteral("DROP USER %1").arg(DQ(FBUser(UsrName))));
        if (Transaction3.Active())
            Transaction3.Commit();
        Database2.Close();
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
    }
    try {
        Database2.Close();
    } catch (...) {
    }
    return false;
}

bool TAnyDBData::CreateUserMS(const QString &SysUsr, const QString &SysPwd, const QString &UsrName, const QString &Pwd,
                              const QString &AServer, bool FromLogin, bool IsAdmin)
{
    DefineSideConnection(dtMSSQL, AServer, FromLogin, SysUsr.isEmpty() ? QStringLiteral("sa") : SysUsr, SysPwd);
    Database2.Params().Add(QStringLiteral("Database"), QStringLiteral("master"));
    Database2.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
    // An error while opening reaches the caller.
    Database2.Open();
    bool ok = true;
    try {
        Query3.ClearParams();
        Query3.Open(QStringLiteral("SELECT 1 FROM sys.sysusers WHERE name = '%1';").arg(Lit(UsrName, dtMSSQL)));
        const bool exists = !Query3.Eof();
        Query3.Close();
        if (!exists) {
            if (FromLogin)
                Run(Query3, QStringLiteral("CREATE LOGIN %1 FROM WINDOWS;").arg(DQ(UsrName)));
            else
                Run(Query3, QStringLiteral("CREATE LOGIN %1 WITH PASSWORD = '%2';").arg(DQ(UsrName), Lit(Pwd, dtMSSQL)));
        } else if (!FromLogin) {
            Run(Query3, QStringLiteral("ALTER LOGIN %1 WITH PASSWORD = '%2';").arg(DQ(UsrName), Lit(Pwd, dtMSSQL)));
        }
        if (SysUsr.isEmpty()) {
            TryRun(Query3, QStringLiteral("GRANT VIEW ANY DEFINITION TO %1;").arg(DQ(UsrName)));
            if (IsAdmin) {
                RunWithFallback(Query3, QStringLiteral("ALTER SERVER ROLE dbcreator ADD MEMBER %1;").arg(DQ(UsrName)),
                                QStringLiteral("sp_addsrvrolemember '%1', 'dbcreator'").arg(Lit(UsrName, dtMSSQL)));
                RunWithFallback(Query3,
                                QStringLiteral("ALTER SERVER ROLE securityadmin ADD MEMBER %1;").arg(DQ(UsrName)),
                                QStringLiteral("sp_addsrvrolemember '%1', 'securityadmin'").arg(Lit(UsrName, dtMSSQL)));
            }
        }
    } catch (const EDBEngineError &e) {
        RecordError(e);
        ok = false;
    }
    try {
        Database2.Close();
    } catch (...) {
    }
    return ok;
}

bool TAnyDBData::CreateUserMySQL(const QString &SysUsr, const QString &SysPwd, const QString &UsrName,
                                 const QString &Pwd, const QString &AServer, bool IsAdmin)
{
    bool ok = true;
    try {
        DefineSideConnection(dtMySQL, AServer, false, SysUsr, SysPwd);
        // Rights are given on the phrase database this module is connected to.
        const QString db = Database.Params().Value(QStringLiteral("Database"));
        if (!db.isEmpty())
            Database2.Params().Add(QStringLiteral("Database"), db);
        Database2.Open();
        for (const char *host : {"localhost", "%"})
            Run(Query3, QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY '%2';")
                            .arg(MyAccount(UsrName, host), Lit(Pwd, dtMySQL)));
        GrantAccessToUserMySQL(Query3, UsrName, IsAdmin);
    } catch (const std::exception &) {
        ok = false;
    }
    try {
        Database2.Close();
    } catch (...) {
    }
    return ok;
}

bool TAnyDBData::DeleteDBUser(const QString &SysPwd, const QString &UsrName, const QString &AServer, bool osAuth,
                              TDriverType DriverType)
{
    switch (DriverType) {
    case dtFirebird:
        return DeleteUserFB(SysPwd, UsrName, AServer);
    case dtMySQL:
        return DeleteUserMySQL(SysPwd, UsrName, AServer);
    default:
        return DeleteUserMS(SysPwd, UsrName, AServer, osAuth);
    }
}

bool TAnyDBData::DeleteUserMS(const QString &SysPwd, const QString &UsrName, const QString &AServer, bool osAuth)
{
    bool defined = false;
    if (!Database.Connected()) {
        ResetConnection(dtMSSQL);
        TDBParams &p = Database.Params();
        p.Add(QStringLiteral("Server"), AServer);
        p.Add(QStringLiteral("Database"), QStringLiteral("master"));
        if (osAuth) {
            p.Add(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
        } else {
            p.Add(QStringLiteral("User_Name"), QStringLiteral("sa"));
            p.Add(QStringLiteral("Password"), SysPwd);
        }
        AddTransportParams(p, dtMSSQL);
        p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
        defined = true;
    }
    bool ok = true;
    try {
        if (!Database.Connected())
            Database.Open();
        Run(Query, QStringLiteral("DROP LOGIN %1;").arg(DQ(UsrName)));
    } catch (const EDBEngineError &e) {
        RecordError(e);
        ok = false;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        ok = false;
    }
    if (defined) {
        try {
            Database.Close();
        } catch (...) {
        }
    }
    return ok;
}

bool TAnyDBData::DeleteUserMySQL(const QString &SysPwd, const QString &UsrName, const QString &AServer)
{
    // Both accounts of the user go; the administrator is the module's own
    // login when connected, else the server's root with SysPwd.
    const bool useMain = Database.Connected() && Database.DriverType() == dtMySQL;
    bool ok = true;
    try {
        if (!useMain) {
            DefineSideConnection(dtMySQL, AServer, false, QStringLiteral("root"), SysPwd);
            Database2.Open();
        }
        TDBQuery &q = useMain ? Query : Query3;
        for (const char *host : {"localhost", "%"})
            Run(q, QStringLiteral("DROP USER IF EXISTS %1;").arg(MyAccount(UsrName, host)));
    } catch (const EDBEngineError &e) {
        RecordError(e);
        ok = false;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        ok = false;
    }
    if (!useMain) {
        try {
            Database2.Close();
        } catch (...) {
        }
    }
    return ok;
}

bool TAnyDBData::WithSideDatabase(const QString &DBPath, const QString &AdminName, const QString &AdminPwd,
                                  bool osAuth, TDriverType DriverType, const std::function<bool()> &Step)
{
    QString dbPart = DBPath;
    const QString host = ExtractSQLHost(dbPart);
    bool ok = false;
    try {
        DefineSideConnection(DriverType, host, osAuth, AdminName, AdminPwd);
        TDBParams &p = Database2.Params();
        if (DriverType == dtMSSQL) {
            p.Add(QStringLiteral("Database"), ExtractFileBaseName(dbPart));
            p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
        } else {
            // MySQL rights are given on this database only.
            p.Add(QStringLiteral("Database"), dbPart);
            if (DriverType == dtFirebird)
                Transaction3.Params().Add(QStringLiteral("nowait"), QString());
        }
        Database2.Open();
        ok = Step();
        if (Transaction3.Active())
            Transaction3.Commit();
    } catch (const EDBEngineError &e) {
        RecordError(e);
        ok = false;
    } catch (const std::exception &e) {
        RecordError(QString::fromUtf8(e.what()));
        ok = false;
    }
    try {
        Database2.Close();
    } catch (...) {
    }
    return ok;
}

bool TAnyDBData::GrantAccessToUser(const QString &DBPath, const QString &AdminName, const QString &AdminPwd,
                                   const QString &UsrName, bool IsAdmin, bool osAuth, TDriverType DriverType)
{
    return WithSideDatabase(DBPath, AdminName, AdminPwd, osAuth, DriverType, [&] {
        switch (DriverType) {
        case dtFirebird:
            return GrantAccessToUserFB(Query3, UsrName, IsAdmin);
        case dtMSSQL:
            return GrantAccessToUserMS(Query3, UsrName, IsAdmin);
        case dtMySQL:
            return GrantAccessToUserMySQL(Query3, UsrName, IsAdmin);
        default:
            return false;
        }
    });
}

bool TAnyDBData::GrantAccessToUserFB(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin)
{
    try {
        if (IsAdmin)
            Run(AQuery, QStringLiteral("GRANT RDB$ADMIN TO ") + DQ(FBUser(UsrName)));
        Run(AQuery, QStringLiteral("GRANT %1 TO %2;").arg(QStringLiteral("QOZUSER"), DQ(FBUser(UsrName))));
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return false;
    }
}

bool TAnyDBData::GrantAccessToUserMS(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin)
{
    try {
        if (IsAdmin)
            RunWithFallback(AQuery, QStringLiteral("ALTER SERVER ROLE securityadmin ADD MEMBER %1;").arg(DQ(UsrName)),
                            QStringLiteral("sp_addsrvrolemember '%1', 'securityadmin'").arg(Lit(UsrName, dtMSSQL)));
        Run(AQuery, QStringLiteral("CREATE USER %1 FOR LOGIN %1;").arg(DQ(UsrName)));
        RunWithFallback(AQuery, QStringLiteral("ALTER ROLE db_datareader ADD MEMBER %1;").arg(DQ(UsrName)),
                        QStringLiteral("sp_addrolemember 'db_datareader', '%1';").arg(Lit(UsrName, dtMSSQL)));
        RunWithFallback(AQuery, QStringLiteral("ALTER ROLE db_datawriter ADD MEMBER %1;").arg(DQ(UsrName)),
                        QStringLiteral("sp_addrolemember 'db_datawriter', '%1';").arg(Lit(UsrName, dtMSSQL)));
        TryRun(AQuery, QStringLiteral("GRANT EXECUTE TO %1;").arg(DQ(UsrName)));
        TryRun(AQuery, QStringLiteral("GRANT ALTER ON levels TO %1").arg(BQ(UsrName)));
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return false;
    }
}

bool TAnyDBData::GrantAccessToUserMySQL(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin)
{
    // Rights on the phrase database only, never global ones (but CREATE USER
    // for administrators, who manage the other accounts).
    const QString db = AQuery.Connection() ? AQuery.Connection()->Params().Value(QStringLiteral("Database")) : QString();
    if (db.isEmpty())
        throw Error(QStringLiteral("No phrase database to grant rights on"));
    const QString on = QuoteSQLIdentifier(db, dtMySQL) + QStringLiteral(".*");
    for (const char *host : {"localhost", "%"}) {
        if (IsAdmin) {
            Run(AQuery, QStringLiteral("GRANT ALL PRIVILEGES ON %1 TO %2 WITH GRANT OPTION;")
                            .arg(on, MyAccount(UsrName, host)));
            Run(AQuery, QStringLiteral("GRANT CREATE USER ON *.* TO %1;").arg(MyAccount(UsrName, host)));
        } else {
            Run(AQuery, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE, CREATE TEMPORARY TABLES ON %1 "
                                       "TO %2;")
                            .arg(on, MyAccount(UsrName, host)));
        }
    }
    return true;
}

bool TAnyDBData::RevokeAccessFromUser(const QString &DBPath, const QString &AdminName, const QString &AdminPwd,
                                      const QString &UsrName, bool IsAdmin, bool osAuth, TDriverType DriverType)
{
    return WithSideDatabase(DBPath, AdminName, AdminPwd, osAuth, DriverType, [&] {
        return DriverType == dtMSSQL ? RevokeAccessFromUserMS(Query3, UsrName, IsAdmin)
                                     : RevokeAccessFromUserFB(Query3, UsrName, IsAdmin);
    });
}

bool TAnyDBData::RevokeAccessFromUserFB(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin)
{
    try {
        if (IsAdmin)
            Run(AQuery, QStringLiteral("REVOKE RDB$ADMIN FROM ") + DQ(FBUser(UsrName)));
        Run(AQuery, QStringLiteral("REVOKE %1 FROM %2;").arg(QStringLiteral("QOZUSER"), DQ(FBUser(UsrName))));
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return false;
    }
}

bool TAnyDBData::RevokeAccessFromUserMS(TDBQuery &AQuery, const QString &UsrName, bool IsAdmin)
{
    try {
        if (IsAdmin)
            RunWithFallback(AQuery, QStringLiteral("ALTER SERVER ROLE securityadmin DROP MEMBER %1;").arg(DQ(UsrName)),
                            QStringLiteral("sp_dropsrvrolemember '%1', 'securityadmin'").arg(Lit(UsrName, dtMSSQL)));
        RunWithFallback(AQuery, QStringLiteral("ALTER ROLE db_datareader DROP MEMBER %1;").arg(DQ(UsrName)),
                        QStringLiteral("sp_droprolemember 'db_datareader', '%1';").arg(Lit(UsrName, dtMSSQL)));
        RunWithFallback(AQuery, QStringLiteral("ALTER ROLE db_datawriter DROP MEMBER %1;").arg(DQ(UsrName)),
                        QStringLiteral("sp_droprolemember 'db_datawriter', '%1';").arg(Lit(UsrName, dtMSSQL)));
        Run(AQuery, QStringLiteral("DROP USER %1;").arg(DQ(UsrName)));
        return true;
    } catch (const EDBEngineError &e) {
        RecordError(e);
        return false;
    }
}

void TAnyDBData::GetUserList(QStringList &L, TDriverType DriverType)
{
    if (DriverType == dtFirebird) {
        Query.ClearParams();
        Query.Open(QStringLiteral("SELECT RDB$USER FROM RDB$USER_PRIVILEGES group by 1"));
        for (; !Query.Eof(); Query.Next())
            L << Query.AsString(0).trimmed();
        Query.Close();
    } else if (DriverType == dtMSSQL) {
        try {
            Query.ClearParams();
            Query.Open(QStringLiteral("SELECT SUSER_SNAME(sid) AS name FROM sys.database_principals WHERE name IS NOT "
                                      "NULL"));
            for (; !Query.Eof(); Query.Next())
                if (!Query.AsString(0).isEmpty())
                    L << Query.AsString(0);
            Query.Close();
        } catch (const std::exception &) {
        }
    }
}

bool TAnyDBData::TrySetViewDefinitionForClients(const QString &DBPath, const QString &AdminName,
                                                const QString &AdminPwd, bool osAuth, const QStringList &UserList)
{
    QString dbPart = DBPath;
    const QString host = ExtractSQLHost(dbPart);
    DefineSideConnection(dtMSSQL, host, osAuth, AdminName, AdminPwd);
    Database2.Params().Add(QStringLiteral("Database"), QStringLiteral("master"));
    Database2.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
    Database2.Open();
    auto grant = [this](const QString &name) {
        try {
            Run(Query3, QStringLiteral("GRANT VIEW ANY DEFINITION TO %1;").arg(DQ(name)));
            return true;
        } catch (const EDBEngineError &e) {
            RecordError(e);
            return false;
        }
    };
    if (!grant(AdminName))
        LastDBErrorKind = TDBErrorKind::Other;
    bool ok = grant(SQLClientLogin());
    for (int i = 0; ok && i < UserList.size(); ++i)
        ok = grant(UserList.at(i));
    try {
        Database2.Close();
    } catch (...) {
    }
    return ok;
}

bool TAnyDBData::GrantAccessForOSClients()
{
    bool ok = true;
    for (const QString &name : OSAuthUserList) {
        if (name.compare(SQLClientLogin(), Qt::CaseInsensitive) == 0
            || name.compare(SQLAdminLogin(), Qt::CaseInsensitive) == 0)
            continue;
        try {
            bool r = true;
            switch (DBDriverType) {
            case dtFirebird:
                r = GrantAccessToUserFB(Query, name, false);
                break;
            case dtMSSQL:
                r = GrantAccessToUserMS(Query, name, false);
                break;
            case dtMySQL:
                r = GrantAccessToUserMySQL(Query, name, false);
                break;
            default:
                break;
            }
            if (!r)
                ok = false;
        } catch (const std::exception &) {
            ok = false;
        }
    }
    return ok;
}

void TAnyDBData::CreateMSClientLogin(const QString &Name, const QString &Pwd, bool GrantLevels)
{
    if (Name.trimmed().isEmpty())
        return;
    auto soft = [this](const QString &sql) {
        try {
            Run(Query, sql);
        } catch (const EDBEngineError &e) {
            LastDBError = e.Message();
        }
    };
    soft(QStringLiteral("CREATE LOGIN %1 WITH PASSWORD = '%2'").arg(BQ(Name), Lit(Pwd, dtMSSQL)));
    soft(QStringLiteral("CREATE USER %1 FOR LOGIN %1;").arg(BQ(Name)));
    for (const char *role : {"db_datareader", "db_datawriter"}) {
        try {
            RunWithFallback(Query, QStringLiteral("ALTER ROLE %1 ADD MEMBER %2;").arg(QLatin1String(role), BQ(Name)),
                            QStringLiteral("sp_addrolemember '%1', '%2';").arg(QLatin1String(role), Lit(Name, dtMSSQL)));
        } catch (const EDBEngineError &e) {
            LastDBError = e.Message();
        }
    }
    TryRun(Query, QStringLiteral("GRANT EXECUTE TO %1").arg(BQ(Name)));
    if (GrantLevels)
        TryRun(Query, QStringLiteral("GRANT ALTER ON levels TO %1").arg(BQ(Name)));
}

} // namespace bvx
