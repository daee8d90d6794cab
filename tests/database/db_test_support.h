#pragma once
// Shared pieces of the database tests: the expected schema and small helpers.

#include "database/any_db_data.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace bvx::test {

// Columns of every table of a new phrase database, in creation order, for a
// server kind.
QMap<QString, QStringList> ExpectedPhraseColumns(TDriverType driver);

// Column names of a table as the server lists them, in order.
QStringList TableColumns(TAnyDBData &db, const QString &table);

// Tables of the open database (lower case).
QStringList TableNames(TAnyDBData &db);

qint64 CountRows(TDBQuery &q, const QString &sql, const QHash<QString, QVariant> &params = {});

} // namespace bvx::test
