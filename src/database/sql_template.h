#pragma once
// Dialect templates of SQL statements and named-parameter parsing.
//
//   {IF FB}…{fi}  {IF MSSQL}…{fi}  {IF SQLite}…{fi}  {IF MySQL}…{fi}
//   {iif (kind, value, kind, value …)}   (the parentheses may be left out)
//
// Templates are recognised outside single-quoted literals; blocks nest. After
// expansion runs of blanks outside literals become one blank and the text is
// trimmed, so removed blocks leave no gaps.

#include "database/db_errors.h"

#include <QString>
#include <QStringList>

namespace bvx {

QString ExpandSQLTemplate(const QString &sql, TDriverType driver);

// ":name" parameters (outside literals, quoted identifiers and comments)
// replaced by "?"; Names receives them in order of appearance (a name used
// twice appears twice).
struct TParsedSQL {
    QString Sql;
    QStringList Names;
};
TParsedSQL ParseNamedParams(const QString &sql, TDriverType driver);

// Identifier quoted for the kind: "name" (Firebird, SQLite), [name] (MS SQL),
// `name` (MySQL); the closing quote character is doubled inside.
QString QuoteSQLIdentifier(const QString &name, TDriverType driver);

} // namespace bvx
