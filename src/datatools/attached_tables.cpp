/*
 * Runs statements on the connection of a phrase database for the classes derived from
 * TAttachedTables. Value and CommonColumns both go through Exec, so a failed statement leaves any
 * of them as an exception.
 */
#include "datatools/attached_tables.h"

#include "database/db_backend.h"
#include "foundation/errors.h"

#include <QSet>

namespace bvx
{

QString QuotedSQLName(QString Name)
{
    return u'"' + Name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

TDBResult TAttachedTables::Exec(const QString &Sql, const QHash<QString, QVariant> &Params)
{
    TDBResult r;
    if (!fConn.Execute(Sql, Params, &r))
        throw Error(fDB.LastDBError.isEmpty() ? QStringLiteral("statement failed")
                                              : fDB.LastDBError);
    return r;
}

QVariant TAttachedTables::Value(const QString &Sql, const QHash<QString, QVariant> &Params)
{
    const TDBResult r = Exec(Sql, Params);
    // Null also stands for a NULL stored in that column, so callers cannot tell it from a missing
    // row.
    return r.Rows.empty() || r.Rows.front().empty() ? QVariant() : r.Rows.front().front();
}

QStringList TAttachedTables::CommonColumns(const QString &Table, const QString &From,
                                           const QString &To)
{
    // Field 1 of a table_info row is the column's name. Names are compared in lower case, and a
    // table missing from either schema gives an empty list.
    QSet<QString> from;
    for (const auto &row :
         Exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(From, QuotedSQLName(Table))).Rows)
        from.insert(row.at(1).toString().toLower());
    QStringList out;
    for (const auto &row :
         Exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(To, QuotedSQLName(Table))).Rows)
        if (from.contains(row.at(1).toString().toLower()))
            out << row.at(1).toString();
    return out;
}

} // namespace bvx
