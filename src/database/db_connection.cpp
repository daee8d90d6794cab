#include "database/db_connection.h"

#include "database/sql_script.h"
#include "database/sql_template.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

namespace bvx {
namespace {

std::mutex gFactoryLock;
std::map<TDriverType, TDBBackendFactory> &Factories()
{
    static std::map<TDriverType, TDBBackendFactory> f;
    return f;
}

} // namespace

void SetDBBackendFactory(TDriverType driver, TDBBackendFactory factory)
{
    std::lock_guard lock(gFactoryLock);
    if (factory)
        Factories()[driver] = std::move(factory);
    else
        Factories().erase(driver);
}

std::unique_ptr<TDBBackend> CreateDBBackend(TDriverType driver)
{
    {
        std::lock_guard lock(gFactoryLock);
        auto it = Factories().find(driver);
        if (it != Factories().end())
            return it->second();
    }
    switch (driver) {
    case dtSQLite: return CreateSQLiteBackend();
    case dtMySQL: return CreateMySQLBackend();
    case dtFirebird: return CreateFirebirdBackend();
    case dtMSSQL: return CreateODBCBackend();
    default: return nullptr;
    }
}

TDBConnection::TDBConnection() = default;

TDBConnection::~TDBConnection()
{
    try {
        Close();
    } catch (...) {
    }
}

TDriverType TDBConnection::DriverType() const
{
    return DriverTypeOf(fParams.Value(QStringLiteral("DriverID")));
}

bool TDBConnection::HandleError(std::unique_ptr<EDBEngineError> &error)
{
    if (OnError)
        OnError(*this, error);
    return !error;
}

void TDBConnection::Open()
{
    const TDriverType driver = DriverType();
    if (fBackend && fBackend->Connected())
        fBackend->Close();
    if (!fBackend || fBackendDriver != driver) {
        fBackend = CreateDBBackend(driver);
        fBackendDriver = driver;
    }
    if (!fBackend) {
        auto err = std::make_unique<EDBEngineError>(driver, TDBErrorKind::InvalidParams, 0,
            QStringLiteral("Unknown driver \"%1\"").arg(fParams.Value(QStringLiteral("DriverID"))));
        if (HandleError(err))
            return;
        throw *err;
    }
    try {
        fBackend->Open(fParams);
    } catch (const EDBEngineError &e) {
        auto err = std::make_unique<EDBEngineError>(e);
        if (HandleError(err))
            return;
        throw *err;
    }
    ApplyFunctions();
}

void TDBConnection::Close()
{
    if (fBackend && fBackend->Connected())
        fBackend->Close();
}

bool TDBConnection::Connected() const
{
    return fBackend && fBackend->Connected();
}

static EDBEngineError NotConnected(TDriverType driver)
{
    return EDBEngineError(driver, TDBErrorKind::ServerGone, 0, QStringLiteral("Not connected"));
}

bool TDBConnection::Execute(const QString &sql, const QHash<QString, QVariant> &params, TDBResult *result)
{
    return Guarded(sql, [&](const TParsedSQL &parsed) {
        std::vector<QVariant> values;
        values.reserve(parsed.Names.size());
        for (const QString &name : parsed.Names)
            values.push_back(params.value(name.toLower()));
        TDBResult r = fBackend->Execute(parsed.Sql, values);
        if (result)
            *result = std::move(r);
    });
}

bool TDBConnection::ExecuteArray(const QString &sql, std::span<const std::vector<QVariant>> rows, qint64 *changed)
{
    return Guarded(sql, [&](const TParsedSQL &parsed) {
        for (const auto &values : rows)
            if (values.size() != size_t(parsed.Names.size()))
                throw EDBEngineError(DriverType(), TDBErrorKind::InvalidParams, 0,
                                     QStringLiteral("Array row has %1 values, the statement %2 parameters")
                                         .arg(values.size())
                                         .arg(parsed.Names.size()));
        const qint64 n = fBackend->ExecuteArray(parsed.Sql, rows);
        if (changed)
            *changed = n;
    });
}

bool TDBConnection::Guarded(const QString &sql, const std::function<void(const TParsedSQL &)> &run)
{
    const TDriverType driver = DriverType();
    try {
        if (!Connected())
            throw NotConnected(driver);
        run(ParseNamedParams(ExpandSQLTemplate(sql, driver), driver));
        return true;
    } catch (const EDBEngineError &e) {
        auto err = std::make_unique<EDBEngineError>(e);
        const bool lost = IsConnectionLoss(e, sql);
        const bool gone = HandleError(err);
        if (lost && OnLost)
            OnLost();
        if (gone)
            return false;
        throw *err;
    }
}

bool IsConnectionLoss(const EDBEngineError &error, const QString &sql)
{
    switch (error.Driver()) {
    case dtMSSQL:
        return error.NativeCode() <= 0;
    case dtFirebird:
        return error.Kind() == TDBErrorKind::ServerGone;
    case dtMySQL:
        // Server has gone away; lost connection during a query.
        return error.NativeCode() == 2006 || error.NativeCode() == 2013 ||
               error.Kind() == TDBErrorKind::ServerGone;
    case dtSQLite:
        // Disk read and write errors, unless an outside file was being attached.
        return (error.NativeCode() == 266 || error.NativeCode() == 778) &&
               !sql.trimmed().left(6).startsWith(QLatin1String("ATTACH"), Qt::CaseInsensitive);
    default:
        return false;
    }
}

void TDBConnection::ExecuteRaw(const QString &sql)
{
    if (!Connected())
        throw NotConnected(DriverType());
    fBackend->Execute(sql, {});
}

bool TDBConnection::ExecuteSpecial(const QString &sql)
{
    if (!fBackend) {
        fBackend = CreateDBBackend(DriverType());
        fBackendDriver = DriverType();
    }
    if (!fBackend)
        return false;
    const bool handled = fBackend->ExecuteSpecial(sql, fParams);
    if (handled)
        ApplyFunctions();
    return handled;
}

void TDBConnection::StartTransaction(const TDBTxOptions &options)
{
    if (!Connected())
        throw NotConnected(DriverType());
    if (!fBackend->InTransaction())
        fBackend->StartTransaction(options);
}

void TDBConnection::Commit()
{
    if (Connected() && fBackend->InTransaction())
        fBackend->Commit();
}

void TDBConnection::Rollback()
{
    if (Connected() && fBackend->InTransaction())
        fBackend->Rollback();
}

bool TDBConnection::InTransaction() const
{
    return Connected() && fBackend->InTransaction();
}

QVariant TDBConnection::LastInsertId()
{
    return Connected() ? fBackend->LastInsertId() : QVariant();
}

sqlite3 *TDBConnection::SQLiteHandle()
{
    return Connected() ? fBackend->SQLiteHandle() : nullptr;
}

void TDBConnection::RegisterFunction(const TSQLiteFunction &f)
{
    UnregisterFunction(f.Name);
    fFunctions.push_back(f);
    if (sqlite3 *db = SQLiteHandle()) {
        const QByteArray name = f.Name.toUtf8();
        sqlite3_create_function_v2(db, name.constData(), f.ArgCount, SQLITE_UTF8, f.UserData,
                                   f.Func, nullptr, nullptr, nullptr);
    }
}

void TDBConnection::UnregisterFunction(const QString &name)
{
    for (auto it = fFunctions.begin(); it != fFunctions.end();) {
        if (it->Name.compare(name, Qt::CaseInsensitive) == 0) {
            if (sqlite3 *db = SQLiteHandle()) {
                const QByteArray n = it->Name.toUtf8();
                sqlite3_create_function_v2(db, n.constData(), it->ArgCount, SQLITE_UTF8, nullptr,
                                           nullptr, nullptr, nullptr, nullptr);
            }
            it = fFunctions.erase(it);
        } else {
            ++it;
        }
    }
}

bool TDBConnection::FunctionRegistered(const QString &name) const
{
    for (const auto &f : fFunctions)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TDBConnection::ApplyFunctions()
{
    sqlite3 *db = SQLiteHandle();
    if (!db)
        return;
    for (const auto &f : fFunctions) {
        const QByteArray name = f.Name.toUtf8();
        sqlite3_create_function_v2(db, name.constData(), f.ArgCount, SQLITE_UTF8, f.UserData,
                                   f.Func, nullptr, nullptr, nullptr);
    }
}

bool TDBTransaction::Active() const
{
    return fConnection && fConnection->InTransaction();
}

void TDBTransaction::StartTransaction()
{
    TDBTxOptions options;
    options.NoWait = fParams.Has(QStringLiteral("nowait"));
    fConnection->StartTransaction(options);
}

void TDBTransaction::Commit()
{
    if (!Active())
        return;
    fConnection->Commit();
    if (AfterCommit)
        AfterCommit();
}

void TDBTransaction::Rollback()
{
    if (Active())
        fConnection->Rollback();
}

QString TDBQuery::ExpandedSQL() const
{
    return ExpandSQLTemplate(fSQL, DriverType());
}

namespace {

// Sends a query's statement on its connection; a missing connection fails as an
// engine error, and engine errors pass the query's error event (false: suppressed).
template <class F>
bool Sent(TDBConnection *connection, const TDBExecuteErrorEvent &onError, F send)
{
    try {
        if (!connection)
            throw EDBEngineError(-1, TDBErrorKind::InvalidParams, 0, QStringLiteral("No connection"));
        return send();
    } catch (const EDBEngineError &e) {
        if (onError && onError(e))
            return false;
        throw;
    }
}

} // namespace

bool TDBQuery::Run(bool keepRows)
{
    Close();
    if (!Sent(fConnection, OnExecuteError,
              [&] { return fConnection->Execute(fSQL, fParams, &fResult); }))
        return false;
    fActive = keepRows;
    if (!keepRows)
        fResult.Rows.clear();
    return true;
}

bool TDBQuery::ExecArray(const std::vector<std::vector<QVariant>> &rows, int arraySize)
{
    Close();
    const size_t size = size_t(std::max(1, arraySize > 0 ? arraySize : FetchOptions.ArraySize));
    qint64 changed = 0;
    const bool sent = Sent(fConnection, OnExecuteError, [&] {
        const std::span<const std::vector<QVariant>> all(rows);
        for (size_t first = 0; first < all.size(); first += size) {
            qint64 n = 0;
            if (!fConnection->ExecuteArray(fSQL, all.subspan(first, std::min(size, all.size() - first)), &n))
                return false;
            changed += n;
        }
        return true;
    });
    if (!sent)
        return false;
    fResult.RowsAffected = changed;
    return true;
}

bool TDBQuery::Open()
{
    return Run(true);
}

bool TDBQuery::ExecSQL()
{
    return Run(false);
}

void TDBQuery::Close()
{
    fActive = false;
    fRow = 0;
    fResult = TDBResult();
}

QVariant TDBQuery::Field(int index) const
{
    if (Eof() || index < 0 || size_t(index) >= fResult.Rows[fRow].size())
        return {};
    return fResult.Rows[fRow][size_t(index)];
}

QVariant TDBQuery::FieldByName(const QString &name) const
{
    for (qsizetype i = 0; i < fResult.Columns.size(); ++i)
        if (fResult.Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return Field(int(i));
    return {};
}

qint64 TDBQuery::AsInteger(int index, qint64 nullValue) const
{
    const QVariant v = Field(index);
    if (v.isNull())
        return nullValue;
    bool ok = false;
    const qint64 r = v.toLongLong(&ok);
    return ok ? r : nullValue;
}

int TDBScript::Run(const QString &script)
{
    int failed = 0;
    for (const QString &stmt : SplitSQLScript(script)) {
        try {
            if (!fConnection->ExecuteSpecial(stmt))
                fConnection->ExecuteRaw(stmt);
        } catch (const EDBEngineError &e) {
            ++failed;
            if (OnError)
                OnError(QStringLiteral("ERROR: ") + e.Message());
        }
    }
    return failed;
}

} // namespace bvx
