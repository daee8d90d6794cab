#pragma once
// Shared pieces of the database tests: the expected schema and small helpers.

#include "database/any_db_data.h"

#include <QMap>

#include <optional>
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

// A private test server of scripts/test.d (MariaDB or Firebird).
struct TServer {
    TDriverType Driver;
    QString Host, User, Password, Dir;
};

// The server of a kind; none when the hook did not start it.
std::optional<TServer> ServerFor(TDriverType driver);

// A new database name (MySQL) or file (Firebird) on the server.
QString NewDatabase(const TServer &s, const QString &name = {});

// "host:database" for the openers.
QString PathOf(const TServer &s, const QString &db);

qint64 CountRows(TDBQuery &q, const QString &sql, const QHash<QString, QVariant> &params = {});

} // namespace bvx::test
