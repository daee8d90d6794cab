#pragma once
// Connection, transaction, query and script runner of the data-access layer.

#include "database/db_backend.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <sqlite3.h>

namespace bvx {

class TDBConnection;
struct TParsedSQL;

// Error event of a connection: may clear the error (suppress it) or replace it.
using TDBErrorEvent = std::function<void(TDBConnection &, std::unique_ptr<EDBEngineError> &)>;

// An application-defined SQLite scalar function.
struct TSQLiteFunction {
    QString Name;
    int ArgCount = 1;  // -1: any number
    void (*Func)(sqlite3_context *, int, sqlite3_value **) = nullptr;
    void *UserData = nullptr;
};

class TDBConnection {
public:
    TDBConnection();
    ~TDBConnection();
    TDBConnection(const TDBConnection &) = delete;
    TDBConnection &operator=(const TDBConnection &) = delete;

    TDBParams &Params() { return fParams; }
    const TDBParams &Params() const { return fParams; }
    // Driver index from "DriverID="; -1 when unknown.
    TDriverType DriverType() const;

    // Throws EDBEngineError (after the error event) unless suppressed.
    void Open();
    void Close();
    bool Connected() const;

    TDBErrorEvent OnError;
    // The connection to the server or file is gone (after the error event):
    // a server that went away, an SQLite disk read or write error outside an
    // ATTACH. Called on the thread of the failing statement.
    std::function<void()> OnLost;

    // Runs one statement: templates expanded for the kind, ":name" parameters
    // bound from Params. False when the error event suppressed a failure.
    bool Execute(const QString &sql, const QHash<QString, QVariant> &params, TDBResult *result);
    // One array statement: each row holds the values of the statement's
    // parameters by number (in the order they occur). False when the error
    // event suppressed a failure.
    bool ExecuteArray(const QString &sql, std::span<const std::vector<QVariant>> rows, qint64 *changed);
    // A statement of a script: no expansion, no parameters.
    void ExecuteRaw(const QString &sql);
    bool ExecuteSpecial(const QString &sql);

    void StartTransaction(const TDBTxOptions &options);
    void Commit();
    void Rollback();
    bool InTransaction() const;
    QVariant LastInsertId();

    // SQLite functions: registered on the open connection and again on every
    // later open while listed.
    void RegisterFunction(const TSQLiteFunction &f);
    void UnregisterFunction(const QString &name);
    bool FunctionRegistered(const QString &name) const;
    sqlite3 *SQLiteHandle();

    // Passes an engine error through the error event; true when it is gone.
    bool HandleError(std::unique_ptr<EDBEngineError> &error);

private:
    void ApplyFunctions();
    // Runs a statement's work on its expanded, parsed text; engine errors
    // pass the error event (false: suppressed).
    bool Guarded(const QString &sql, const std::function<void(const TParsedSQL &)> &run);

    TDBParams fParams;
    std::unique_ptr<TDBBackend> fBackend;
    TDriverType fBackendDriver = -1;
    std::vector<TSQLiteFunction> fFunctions;
};

// Whether an engine error of the statement sql means the connection is lost.
bool IsConnectionLoss(const EDBEngineError &error, const QString &sql);

class TDBTransaction {
public:
    explicit TDBTransaction(TDBConnection *connection = nullptr) : fConnection(connection) {}
    void SetConnection(TDBConnection *c) { fConnection = c; }
    TDBConnection *Connection() const { return fConnection; }
    // Options of the transaction ("nowait" and the like), like a connection's.
    TDBParams &Params() { return fParams; }

    bool Active() const;
    void StartTransaction();
    void Commit();
    void Rollback();

    std::function<void()> AfterCommit;

private:
    TDBConnection *fConnection;
    TDBParams fParams;
};

// Execute-error event of a query: return true to end the failing execution
// with a failure result instead of the exception.
using TDBExecuteErrorEvent = std::function<bool(const EDBEngineError &)>;

// Fetch policy of a query: rows per fetch and rows per array statement (the
// layer fetches result sets completely; the sizes steer batch work).
struct TDBFetchOptions {
    int RowsetSize = 1000;
    int ArraySize = 1000;
    bool TrimStrings = false;
};

class TDBQuery {
public:
    TDBQuery(TDBConnection *connection = nullptr, TDBTransaction *transaction = nullptr)
        : fConnection(connection), fTransaction(transaction)
    {
    }
    void SetConnection(TDBConnection *c) { fConnection = c; }
    void SetTransaction(TDBTransaction *t) { fTransaction = t; }
    TDBConnection *Connection() const { return fConnection; }
    TDBTransaction *Transaction() const { return fTransaction; }
    TDriverType DriverType() const { return fConnection ? fConnection->DriverType() : -1; }

    void SetSQL(const QString &sql) { Close(); fSQL = sql; }
    const QString &SQL() const { return fSQL; }
    // The statement as sent to the server (templates expanded).
    QString ExpandedSQL() const;

    void ClearParams() { fParams.clear(); }
    void SetParam(const QString &name, const QVariant &value) { fParams.insert(name.toLower(), value); }
    const QHash<QString, QVariant> &Params() const { return fParams; }

    // Run the statement; Open keeps its rows. False when an error was
    // suppressed by an error event; other errors throw EDBEngineError.
    bool Open();
    bool ExecSQL();
    // Open with the statement first set.
    bool Open(const QString &sql) { SetSQL(sql); return Open(); }
    bool ExecSQL(const QString &sql) { SetSQL(sql); return ExecSQL(); }
    // Runs the statement once per row of values (bound by number, in the
    // order the parameters occur), in arrays of at most arraySize rows
    // (0: FetchOptions.ArraySize); RowsAffected sums the rows changed. Errors
    // as ExecSQL; the rows of arrays already run stay in the transaction.
    bool ExecArray(const std::vector<std::vector<QVariant>> &rows, int arraySize = 0);
    void Close();

    bool Active() const { return fActive; }
    bool Eof() const { return !fActive || fRow >= fResult.Rows.size(); }
    void Next() { ++fRow; }
    size_t RecordCount() const { return fResult.Rows.size(); }
    qint64 RowsAffected() const { return fResult.RowsAffected; }
    const QStringList &Columns() const { return fResult.Columns; }

    QVariant Field(int index) const;
    QVariant FieldByName(const QString &name) const;
    QString AsString(int index) const { return Field(index).toString(); }
    qint64 AsInteger(int index, qint64 nullValue = 0) const;

    TDBExecuteErrorEvent OnExecuteError;
    TDBFetchOptions FetchOptions;

private:
    bool Run(bool keepRows);

    TDBConnection *fConnection;
    TDBTransaction *fTransaction;
    QString fSQL;
    QHash<QString, QVariant> fParams;
    TDBResult fResult;
    size_t fRow = 0;
    bool fActive = false;
};

// Runs a script statement by statement; a failing statement is reported
// through OnError ("ERROR: " + message) and skipped.
class TDBScript {
public:
    explicit TDBScript(TDBConnection *connection = nullptr) : fConnection(connection) {}
    void SetConnection(TDBConnection *c) { fConnection = c; }
    std::function<void(const QString &)> OnError;
    // Number of statements that failed.
    int Run(const QString &script);

private:
    TDBConnection *fConnection;
};

} // namespace bvx
