#pragma once
// The user's own databases: a small data module that connects with a
// connection string the user wrote (optionally asking for the password) and
// turns a query result into delimited text; a thread that tests one
// connection; and whether a driver's client software is installed.

#include "database/db_connection.h"
#include "foundation/system_thread.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace bvx {

// Asks the user for a password; empty when the user cancelled.
using TPwdPromtCallback = std::function<QString()>;

class TSQL {
public:
    TSQL();
    ~TSQL();
    TSQL(const TSQL &) = delete;
    TSQL &operator=(const TSQL &) = delete;

    void DataModuleCreate();
    void DataModuleDestroy();

    // "Key=Value;…" entries; the "Database" value has its environment
    // variables expanded.
    bool Connect(const QString &ConStr);
    bool Connect(const QString &ConStr, const TPwdPromtCallback &PwdPromt);
    QString Fetch(const QString &QueryStr, const QString &FieldSep, const QString &RowSep, const QString &EmptyVal,
                  bool SkipEmpty);
    // The same with values bound to the query's named parameters (":name"),
    // never spliced into its text.
    QString Fetch(const QString &QueryStr, const QHash<QString, QVariant> &Values, const QString &FieldSep,
                  const QString &RowSep, const QString &EmptyVal, bool SkipEmpty);

    const QString &LastError() const { return fLastError; }
    qint64 LastErrorCode() const { return fLastErrorCode; }
    bool LastDriverExists() const { return fLastDriverExists; }

    TDBConnection Database;
    TDBTransaction Transaction{&Database};
    TDBQuery Query{&Database, &Transaction};
    TDBScript Script{&Database};

private:
    // Connects with the entries; throws EDBEngineError.
    void ConnectWith(const QStringList &Entries, const QString &ExtraPassword, bool HasExtraPassword);
    void RecordFailure(const std::exception &E, const QString &DriverId);

    QString fLastError;
    qint64 fLastErrorCode = 0;
    bool fLastDriverExists = true;
};

// Tests one connection string on its own thread; OnSQLResult runs on the
// main thread afterwards. Created suspended: set OnSQLResult, then Start().
class TSQLThread : public TThreadEx {
public:
    explicit TSQLThread(const QString &AConStr);
    ~TSQLThread() override;

    bool SQLResult() const { return fSQLResult; }
    const QString &SQLError() const { return fSQLError; }
    std::function<void(TSQLThread &)> OnSQLResult;

protected:
    void Execute() override;

private:
    QString fConStr;
    bool fSQLResult = false;
    QString fSQLError;
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

// Whether the client software of a driver identifier is installed; Ext is
// the file extension for "MSAcc" (".accdb" when empty).
bool IsSQLDriverAvailable(const QString &DriverId, const QString &Ext = {});

} // namespace bvx
