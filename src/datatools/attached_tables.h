#pragma once
// Statements over a phrase database with a second file attached to its
// connection, shared by the database import and export: the copies between
// the two run as set-wise statements, and a table's columns are those both
// files have (a file of an older or newer program may lack some).
#include "database/any_db_data.h"
#include "database/db_backend.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace bvx
{

// Name in double quotes, as SQL names a table or column.
QString QuotedSQLName(QString Name);

class TAttachedTables
{
public:
    explicit TAttachedTables(TAnyDBData &DB) : fDB(DB), fConn(DB.Database) {}

protected:
    // Runs Sql; a failure throws with the database's error.
    TDBResult Exec(const QString &Sql, const QHash<QString, QVariant> &Params = {});
    // The first column of the first row (null: no row).
    QVariant Value(const QString &Sql, const QHash<QString, QVariant> &Params = {});
    // The columns Table has in both schemas From and To, in To's order.
    QStringList CommonColumns(const QString &Table, const QString &From, const QString &To);

    TAnyDBData &fDB;
    TDBConnection &fConn;
};

} // namespace bvx
