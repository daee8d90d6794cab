// The data module: parts, connection definitions, error events and logging,
// fetch policy, SQLite functions and shutdown.

#include "database/any_db_data.h"

#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "database/sql_script.h"
#include "foundation/logger.h"
#include "foundation/sql_text.h"
#include "database/sqlite_functions.h"

#include <QDateTime>
#include <QFile>

#include <climits>

namespace bvx {

bool LoadSQLScriptResource(const QString &ResName, QStringList &List)
{
    QFile f(QStringLiteral(":/database/scripts/%1.sql").arg(ResName.toLower()));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    List = DecodeScriptBytes(f.readAll()).split(QLatin1Char('\n'));
    return true;
}

TAnyDBData::TAnyDBData()
{
    auto onError = [this](TDBConnection &c, std::unique_ptr<EDBEngineError> &e) { DatabaseError(c, e); };
    Database.OnError = onError;
    Database2.OnError = onError;
    auto onExec = [this](const EDBEngineError &e) { return QueryExecuteError(e); };
    for (TDBQuery *q : {&Query, &Query2, &Query3, &Query4})
        q->OnExecuteError = onExec;
    auto onScript = [this](const QString &m) {
        DoLog(m, true);
        ScriptError(m);
    };
    Script.OnError = onScript;
    Script2.OnError = onScript;
    LockTransaction.AfterCommit = [this] { LockTransactionAfterCommit(); };

    // The MS SQL client is an ODBC driver: the installed native drivers by
    // preference, else FreeTDS.
    MSSQLDriverName = FindODBCDriver({QStringLiteral("SQL Server Native Client"), QStringLiteral("ODBC Driver 17"),
                                      QStringLiteral("ODBC Driver 13"), QStringLiteral("FreeTDS")},
                                     QStringLiteral("SQL Server Native Client"));
    DoLog(QStringLiteral("MS SQL Driver: ") + MSSQLDriverName, false);
}

TAnyDBData::~TAnyDBData()
{
    Database.OnError = nullptr;
    Database2.OnError = nullptr;
    try {
        if (Database.Connected()) {
            Query.ClearParams();
            Query.Open(QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} 1 FROM data "
                                      "{IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
        }
    } catch (...) {
    }
    for (TDBTransaction *t : {&Transaction, &Transaction2, &LockTransaction}) {
        try {
            t->Commit();
        } catch (...) {
        }
    }
    try {
        Database.Close();
        Database2.Close();
    } catch (...) {
    }
}

QString TAnyDBData::SQLiteKey(const QString &EncPwd) const
{
    return DBKeyPrefix() + EncPwd;
}

QString TAnyDBData::SQLQuoted(const QString &S) const
{
    return SQLQuote(S, INT_MAX, DBDriverType == dtMySQL ? TSQLQuoteKind::BackslashEscaping : TSQLQuoteKind::Standard);
}

void TAnyDBData::RecordError(const EDBEngineError &E)
{
    LastDBError = E.Message();
    LastDBErrorKind = E.Kind();
    LastDBErrorCode = E.NativeCode();
}

void TAnyDBData::RecordError(const QString &Msg)
{
    LastDBError = Msg;
    LastDBErrorKind = TDBErrorKind::Other;
    LastDBErrorCode = 0;
}

void TAnyDBData::DoLog(const QString &Msg, bool IsError)
{
    if (OnLog)
        OnLog(*this, Msg, IsError);
    Log.Add(Msg, true, IsError ? 8 : 1);
}

// Connection passwords never reach a log line, even when a server repeats
// part of a statement in its message.
static QString WithoutSecrets(QString msg, const TDBConnection &a, const TDBConnection &b)
{
    QStringList secrets{SQLClientPassword(), SQLAdminPassword()};
    for (const TDBConnection *c : {&a, &b})
        for (const auto &item : c->Params().Items())
            if (IsSecretParamKey(item.first))
                secrets << item.second;
    for (const QString &s : secrets)
        if (s.size() >= 3)
            msg.replace(s, QStringLiteral("*****"));
    return msg;
}

void TAnyDBData::DatabaseError(TDBConnection &Sender, std::unique_ptr<EDBEngineError> &AException)
{
    if (OnDBError)
        OnDBError(*this, AException);
    if (!AException)
        return;
    RecordError(*AException);
    LastDBError = WithoutSecrets(LastDBError, Database, Database2);
    DoLog(QStringLiteral("[%1] SQL Error: %2")
              .arg(Sender.Params().Value(QStringLiteral("Database")), LastDBError),
          true);
    const TDriverType d = AException->Driver();
    if ((d == dtMSSQL && (AException->NativeCode() == -1 || AException->NativeCode() == 0)
         && AException->Kind() != TDBErrorKind::ServerGone && AException->Kind() != TDBErrorKind::UserPwdInvalid)
        || (d == dtFirebird && AException->Kind() == TDBErrorKind::ServerGone))
        AException.reset();
}

bool TAnyDBData::QueryExecuteError(const EDBEngineError &AException)
{
    if (AException.Kind() == TDBErrorKind::ServerGone)
        return true;
    return AException.Driver() == dtSQLite
        && (AException.NativeCode() == 266 || AException.NativeCode() == 778);
}

void TAnyDBData::ScriptError(const QString &)
{
}

void TAnyDBData::ValidateError(const QString &Msg)
{
    LastDBError = Msg;
}

void TAnyDBData::SQLiteSecurityError(const QString &Msg)
{
    LastDBError = Msg;
}

void TAnyDBData::AlerterAlert(const QString &EventName)
{
    if (OnEventAlert)
        OnEventAlert(*this, EventName);
}

void TAnyDBData::LockTransactionAfterCommit()
{
    // Committing edit locks is no error: the last error stays as it was.
}

void TAnyDBData::ResetConnection(TDriverType DriverType)
{
    try {
        Database.Close();
    } catch (...) {
    }
    Database.Params().Clear();
    for (TDBTransaction *t : {&Transaction, &Transaction2, &LockTransaction})
        t->Params().Clear();
    Database.Params().Add(QStringLiteral("DriverID"), DriverIdOf(DriverType));
}

void TAnyDBData::AddCredentials(TDBParams &P, bool osAuth, const QString &UsrName, const QString &Pwd)
{
    if (osAuth) {
        P.Add(QStringLiteral("OSAuthent"), QStringLiteral("Yes"));
        return;
    }
    P.Add(QStringLiteral("User_Name"), UsrName.isEmpty() ? SQLClientLogin() : UsrName);
    P.Add(QStringLiteral("Password"), Pwd.isEmpty() && UsrName.isEmpty() ? SQLClientPassword() : Pwd);
}

void TAnyDBData::AddTransportParams(TDBParams &P, TDriverType DriverType)
{
    if (DriverType == dtMSSQL)
        P.Add(QStringLiteral("ODBCDriver"), MSSQLDriverName);
    if (DriverType == dtMSSQL || DriverType == dtMySQL || DriverType == dtFirebird) {
        P.Add(QStringLiteral("LoginTimeout"), QString::number(SQLLoginTimeout.load()));
        if (SQLRequireTLS.load())
            P.Add(QStringLiteral("RequireTLS"), QStringLiteral("Yes"));
    }
}

void TAnyDBData::AddSQLiteParams(TDBParams &P, const QString &Path, const QString &OpenMode)
{
    P.Add(QStringLiteral("Database"), Path);
    P.Add(QStringLiteral("OpenMode"), OpenMode);
    P.Add(QStringLiteral("LockingMode"), QStringLiteral("EXCLUSIVE"));
    P.Add(QStringLiteral("LoginPrompt"), QStringLiteral("False"));
    P.Add(QStringLiteral("SQLiteAdvanced"),
          QStringLiteral("page_size=4096;cache_size=20000;soft_heap_limit=1073741824;temp_store=FILE"));
}

void TAnyDBData::MSSessionSettings(TDBQuery &Q)
{
    Q.ClearParams();
    Q.ExecSQL(QStringLiteral("SET LOCK_TIMEOUT %1").arg(200));
    Q.ExecSQL(QStringLiteral("SET DATEFORMAT ymd"));
}

void TAnyDBData::DoSetFetchOptionsForQuery(TDBQuery &Q, TDriverType DT)
{
    Q.FetchOptions.TrimStrings = false;
    switch (DT) {
    case dtFirebird:
    case dtMSSQL:
        Q.FetchOptions.RowsetSize = SQLHighLatency.load() ? 50000 : 5000;
        Q.FetchOptions.ArraySize = 10000;
        break;
    case dtSQLite:
        Q.FetchOptions.RowsetSize = 200;
        Q.FetchOptions.ArraySize = INT_MAX;
        break;
    default:
        break;
    }
}

void TAnyDBData::ApplyFetchOptions(TDriverType DriverType)
{
    for (TDBQuery *q : {&Query, &Query2, &Query3, &Query4})
        DoSetFetchOptionsForQuery(*q, DriverType);
    LockQuery.FetchOptions.TrimStrings = false;
}

void TAnyDBData::DoResetAll()
{
    // No server events are registered.
}

void TAnyDBData::DetectCloudServer()
{
    IsCloudServer = false;
    if (Database.DriverType() != dtMSSQL)
        return;
    try {
        Query.ClearParams();
        if (Query.Open(QStringLiteral("SELECT SERVERPROPERTY('EngineEdition')")) && !Query.Eof()) {
            const qint64 v = Query.AsInteger(0, 0);
            IsCloudServer = v == 5 || v == 6 || v == 8;
        }
        Query.Close();
    } catch (const std::exception &) {
        IsCloudServer = false;
    }
}

void TAnyDBData::MeasureServerTimeOffset()
{
    ServerTimeOffsetMinutes = 0;
    if (Database.DriverType() != dtFirebird)
        return;
    try {
        Query.ClearParams();
        if (!Query.Open(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")) || Query.Eof())
            return;
        QDateTime server = Query.Field(0).toDateTime();
        Query.Close();
        server.setTimeSpec(Qt::UTC);
        const qint64 secs = QDateTime::currentDateTimeUtc().secsTo(server);
        ServerTimeOffsetMinutes = int(qRound64(double(secs) / 900.0) * 15);
    } catch (const std::exception &) {
        ServerTimeOffsetMinutes = 0;
    }
}

void TAnyDBData::ActivateSQLiteFuncs()
{
    const TSQLiteFunction funcs[] = {
        {QStringLiteral("NEWID"), -1, &SQLiteGUIDFuncCalculate, nullptr},
        {QStringLiteral("LOWERUNICODE"), 1, &SQLiteLowerFuncCalculate, nullptr},
        {QStringLiteral("UPPERUNICODE"), 1, &SQLiteUpperFuncCalculate, nullptr},
    };
    for (const auto &f : funcs) {
        try {
            Database.UnregisterFunction(f.Name);
        } catch (...) {
        }
    }
    for (const auto &f : funcs)
        Database.RegisterFunction(f);
}

QDateTime TAnyDBData::CheckStartDate()
{
    Query.ClearParams();
    Query.Open(QStringLiteral("SELECT MIN(createdate) FROM data"));
    const QVariant v = Query.Eof() ? QVariant() : Query.Field(0);
    Query.Close();
    if (Transaction.Active() && !TransactionHeld(&Database))
        Transaction.Commit();
    StartDate = v.toDateTime();
    if (!StartDate.isValid())
        StartDate = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return StartDate;
}

bool TAnyDBData::InitFirstUser(const QString &Owner)
{
    Query.ClearParams();
    Query.Open(QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} id FROM data "
                              "{IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}"));
    if (!Query.Eof())
        return true;
    Query.Close();
    if (!Transaction.Active())
        Transaction.StartTransaction();
    const qint64 uid = GetUserIdOrInsert(Query, Owner);
    QString newId;
    InsertDataRow(Query, QString(), NewGUIDText(), QString(), uid, -1, 0, 2, true, newId);
    Query.ClearParams();
    Query.SetParam(QStringLiteral("p"), NewGUIDText().left(125));
    Query.ExecSQL(QStringLiteral("UPDATE files SET filetype = 0, localpath = :p"));
    Transaction.Commit();
    return false;
}

} // namespace bvx
