#pragma once
// Shared pieces of the node row readers and writers: column names that need
// quoting per server, row value readers, key checks and the transaction rule.

#include "database/db_connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace bvx {

class TCustomQozData;

namespace sqlrows {

// Columns whose names are reserved words on some servers.
inline const QString kDesc =
    QStringLiteral("{iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", MySQL, `desc`)}");
inline const QString kTrigger = QStringLiteral(
    "{iif (MSSQL, \"trigger\", FB, \"trigger\", SQLite, \"trigger\", MySQL, `trigger`)}");
inline const QString kCount =
    QStringLiteral("{iif (MSSQL, count, FB, \"count\", SQLite, count, MySQL, count)}");
inline const QString kValue =
    QStringLiteral("{iif (MSSQL, value, FB, \"value\", SQLite, value, MySQL, `value`)}");
// The server's current UTC time.
inline const QString kNowUTC = QStringLiteral(
    "{IF SQLite}DATETIME('now'){fi}{IF MSSQL}GETUTCDATE(){fi}{IF MySQL}UTC_TIMESTAMP(){fi}"
    "{IF FB}CURRENT_TIMESTAMP{fi}");

bool HasColumn(const TDBQuery &q, const QString &name);
bool IsNull(const TDBQuery &q, const QString &name);
QString Text(const TDBQuery &q, const QString &name);
qint64 Int(const TDBQuery &q, const QString &name, qint64 nullValue = 0);
bool Flag(const TDBQuery &q, const QString &name, bool nullValue = false);
QByteArray Bytes(const TDBQuery &q, const QString &name);
// A stored UTC time as local time; invalid when the value is none.
QDateTime LocalTime(const QVariant &v);
// The client's current time in UTC, bound instead of the server's clock.
QDateTime NowUTC();
// A column of older schemas: Base64 of the text scrambled with the built-in
// key. Throws when the scrambled text has no valid trailer.
QString UnscrambledColumn(const QString &stored);

// A key read from a row: a 36-character GUID, or a decimal ID on schemas
// before 16000008.
bool ValidKey(const QString &key, int schemaVersion);

// Text cut to MaxLen characters (stored columns have fixed widths).
inline QString Cut(const QString &s, int maxLen) { return s.left(maxLen); }

// Starts a transaction on the query's transaction unless the node holds its
// edit lock, an import runs or one is active; commits at the end when one is
// active (unless locked or importing). Nested inside another one on the same
// connection it neither starts nor commits: the outermost one (a node
// operation or a caller saving many nodes) decides. The outermost one left by
// an exception rolls back, so a failed change leaves no rows half written.
class TNodeTransaction {
public:
    TNodeTransaction(TDBQuery *q, bool locked);
    ~TNodeTransaction();
    void Commit();
    void Rollback();

private:
    // Ends the hold; true when this one still has to end the transaction.
    bool Finish();

    TDBQuery *fQuery;
    bool fOwnRule;
    bool fOuter = false;
    bool fDone = false;
    int fExceptions; // exceptions in flight when it began
};

// True when Table has a row of node Key in level Level.
bool LevelRowExists(TDBQuery *q, const QString &table, const QString &key, int level);

// Commits the query's transaction when one is active (after reads), unless a
// node transaction holds it open.
void CommitIfActive(TDBQuery *q);

void LogText(const QString &text, int msgType);

// The query with the statement set and the parameters cleared.
TDBQuery *Prepared(TDBQuery *q, const QString &sql);

} // namespace sqlrows
} // namespace bvx
