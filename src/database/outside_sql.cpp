// Outside databases of the user: connection, password prompt, delimited
// results, connection test thread and driver availability.

#include "database/outside_sql.h"

#include "foundation/sql_text.h"
#include "foundation/system_files.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace bvx {

namespace {

const QStringList &MSDriverCandidates()
{
    static const QStringList c{QStringLiteral("SQL Server Native Client"), QStringLiteral("ODBC Driver 17"),
                               QStringLiteral("ODBC Driver 13"), QStringLiteral("FreeTDS")};
    return c;
}

QString MSDriver()
{
    return FindODBCDriver(MSDriverCandidates(), QStringLiteral("SQL Server Native Client"));
}

// Entries of a connection string: ";" separates strictly; a trailing empty
// entry is dropped.
QStringList SplitEntries(const QString &ConStr)
{
    QStringList e = ConStr.split(QLatin1Char(';'));
    if (!e.isEmpty() && e.last().trimmed().isEmpty())
        e.removeLast();
    return e;
}

} // namespace

TSQL::TSQL()
{
    DataModuleCreate();
}

TSQL::~TSQL()
{
    DataModuleDestroy();
}

void TSQL::DataModuleCreate()
{
    fLastError.clear();
    fLastErrorCode = 0;
    fLastDriverExists = true;
}

void TSQL::DataModuleDestroy()
{
    Database.OnError = nullptr;
    try {
        if (Transaction.Active())
            Transaction.Commit();
    } catch (...) {
    }
    try {
        Database.Close();
    } catch (...) {
    }
}

void TSQL::ConnectWith(const QStringList &Entries, const QString &ExtraPassword, bool HasExtraPassword)
{
    try {
        Database.Close();
    } catch (...) {
    }
    TDBParams &p = Database.Params();
    p.Clear();
    for (const QString &e : Entries)
        p.AddText(e);
    if (HasExtraPassword)
        p.Add(QStringLiteral("Password"), ExtraPassword);
    if (p.Has(QStringLiteral("Database")))
        p.Add(QStringLiteral("Database"), ExpandEnvVars(p.Value(QStringLiteral("Database"))));
    if (p.Value(QStringLiteral("DriverID")).compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0) {
        // The user's own Encrypt entry wins.
        if (!p.Has(QStringLiteral("Encrypt")))
            p.Add(QStringLiteral("Encrypt"), QStringLiteral("no"));
        if (!p.Has(QStringLiteral("ODBCDriver")))
            p.Add(QStringLiteral("ODBCDriver"), MSDriver());
    }
    const QString id = p.Value(QStringLiteral("DriverID"));
    if (Database.DriverType() < 0)
        throw EDBEngineError(-1, TDBErrorKind::Other, 0, QStringLiteral("Driver \"%1\" is not available").arg(id));
    Database.Open();
}

void TSQL::RecordFailure(const std::exception &E, const QString &DriverId)
{
    fLastError = QString::fromUtf8(E.what());
    const auto *db = dynamic_cast<const EDBEngineError *>(&E);
    fLastErrorCode = db && db->Driver() == dtMSSQL ? db->NativeCode() : 0;
    const QString id = DriverId.toLower();
    if (id == QLatin1String("fb"))
        fLastDriverExists = DBClientLibraryPresent(dtFirebird);
    else if (id == QLatin1String("mssql"))
        fLastDriverExists = ODBCDriverExists(QStringLiteral("SQL Server Native Client"))
            || ODBCDriverExists(MSDriver());
    else if (id == QLatin1String("mysql"))
        fLastDriverExists = DBClientLibraryPresent(dtMySQL);
    else if (id == QLatin1String("msacc"))
        fLastDriverExists = IsSQLDriverAvailable(QStringLiteral("MSAcc"));
}

bool TSQL::Connect(const QString &ConStr)
{
    fLastError.clear();
    const QStringList entries = SplitEntries(ConStr);
    try {
        ConnectWith(entries, QString(), false);
        return Database.Connected();
    } catch (const std::exception &e) {
        TDBParams p;
        for (const QString &s : entries)
            p.AddText(s);
        RecordFailure(e, p.Value(QStringLiteral("DriverID")));
        return false;
    }
}

bool TSQL::Connect(const QString &ConStr, const TPwdPromtCallback &PwdPromt)
{
    fLastError.clear();
    const QStringList entries = SplitEntries(ConStr);
    TDBParams given;
    for (const QString &s : entries)
        given.AddText(s);
    const bool supplied = !given.Value(QStringLiteral("Password")).isEmpty();
    const bool sqlite =
        given.Value(QStringLiteral("DriverID")).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    QString typed;
    bool hasTyped = false;
    QStringList tried = entries;
    for (;;) {
        try {
            ConnectWith(tried, typed, hasTyped);
            return Database.Connected();
        } catch (const EDBEngineError &e) {
            // An encrypted SQLite file read without its key (or with a wrong
            // one) is "not a database" (26): that asks for the password too.
            const bool keyRefused = sqlite && e.Driver() == dtSQLite && (e.NativeCode() & 0xff) == 26;
            if ((e.Kind() == TDBErrorKind::UserPwdInvalid || keyRefused) && PwdPromt && !supplied) {
                typed = PwdPromt();
                if (typed.isEmpty())
                    return false;
                hasTyped = true;
                // A typed password is the file's key.
                if (sqlite && given.Value(QStringLiteral("Encrypt")).isEmpty()) {
                    tried = entries;
                    tried << QStringLiteral("Encrypt=Yes");
                }
                continue;
            }
            RecordFailure(e, given.Value(QStringLiteral("DriverID")));
            return false;
        } catch (const std::exception &e) {
            RecordFailure(e, given.Value(QStringLiteral("DriverID")));
            return false;
        }
    }
}

QString TSQL::Fetch(const QString &QueryStr, const QString &FieldSep, const QString &RowSep, const QString &EmptyVal,
                    bool SkipEmpty)
{
    return Fetch(QueryStr, {}, FieldSep, RowSep, EmptyVal, SkipEmpty);
}

QString TSQL::Fetch(const QString &QueryStr, const QHash<QString, QVariant> &Values, const QString &FieldSep,
                    const QString &RowSep, const QString &EmptyVal, bool SkipEmpty)
{
    QString result;
    fLastError.clear();
    try {
        Query.ClearParams();
        for (auto it = Values.cbegin(); it != Values.cend(); ++it)
            Query.SetParam(it.key(), it.value());
        Query.Open(QueryStr);
        const int cols = int(Query.Columns().size());
        // Each row goes straight into the result; a row that stays empty is
        // taken back with its separator.
        for (; !Query.Eof(); Query.Next()) {
            const qsizetype before = result.size();
            if (!result.isEmpty())
                result += RowSep;
            const qsizetype rowStart = result.size();
            for (int i = 0; i < cols; ++i) {
                const QVariant v = Query.Field(i);
                QString s = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
                if (s.isEmpty())
                    s = EmptyVal;
                if (!SkipEmpty || !s.isEmpty()) {
                    if (result.size() > rowStart)
                        result += FieldSep;
                    result += s;
                }
            }
            if (result.size() == rowStart)
                result.truncate(before);
        }
        Query.Close();
    } catch (const std::exception &e) {
        fLastError = QString::fromUtf8(e.what());
    }
    return result;
}

TSQLThread::TSQLThread(const QString &AConStr) : fConStr(AConStr) {}

TSQLThread::~TSQLThread()
{
    *fAlive = false;
    Terminate();
    WaitFor();
}

void TSQLThread::Execute()
{
    {
        TSQL sql;
        fSQLResult = sql.Connect(fConStr);
        if (!fSQLResult)
            fSQLError = sql.LastError();
    }
    if (!OnSQLResult || !QCoreApplication::instance())
        return;
    // The event runs on the main thread, unless the thread object is gone.
    std::weak_ptr<bool> alive = fAlive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
            const auto a = alive.lock();
            if (a && *a && OnSQLResult)
                OnSQLResult(*this);
        },
        Qt::QueuedConnection);
}

bool IsSQLDriverAvailable(const QString &DriverId, const QString &Ext)
{
    const QString id = DriverId.toLower();
    if (id == QLatin1String("fb"))
        return DBClientLibraryPresent(dtFirebird);
    if (id == QLatin1String("mssql"))
        return ODBCDriverExists(MSDriver());
    if (id == QLatin1String("mysql"))
        return DBClientLibraryPresent(dtMySQL);
    if (id == QLatin1String("msacc")) {
        const QString want = QLatin1Char('*') + (Ext.isEmpty() ? QStringLiteral(".accdb") : Ext.toLower());
        for (const QString &d : ODBCInstalledDrivers())
            if (d.toLower().contains(want))
                return true;
        return false;
    }
    // Spreadsheet automation is not available on this platform.
    if (id == QLatin1String("msexcel"))
        return false;
    return true;
}

} // namespace bvx
