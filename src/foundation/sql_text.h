#pragma once
// Text conventions for talking to the database servers: quoting inside SQL
// literals, LIKE escaping, number/date/Boolean literals, connection-path text
// and the lookup of installed ODBC drivers.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace bvx {

// Driver numbers of connection paths: 0 Firebird, 1 MS SQL, 2 SQLite, 3 MySQL.
enum class TSQLQuoteKind { Standard, BackslashEscaping };

// Process-wide quoting kind used by the two-argument SQLQuote; the data module
// sets it to BackslashEscaping while a MySQL connection is the active one.
void SetSQLQuoteKind(TSQLQuoteKind kind);
TSQLQuoteKind GetSQLQuoteKind();

// S cut to MaxLen characters, then every "'" doubled (and every "\" doubled
// for servers that treat it as an escape). The caller adds the quotes.
QString SQLQuote(const QString &S, int MaxLen);
QString SQLQuote(const QString &S, int MaxLen, TSQLQuoteKind Kind);

// Pattern: S with EscChar before every "%", "[", "_" and EscChar itself.
// EscClause: "ESCAPE 'c'" when something was escaped, else empty.
void SQLLikeEscape(const QString &S, QChar EscChar, QString &Pattern, QString &EscClause);

QString SQLStr(const QString &S);
bool SQLBool(int I);
int IfInt(bool Cond, int Value);
bool StrToBoolDef(const QString &S, bool Default);
QString FloatToStrComma(double X);
double StrToFloatComma(const QString &S);
QString FloatToSQLStr(int Decimals, double X);
QString SQLDateTimeStr(const QDateTime &T);
// Throws EConvertError when S is no date-time in either accepted form.
QDateTime SQLStrToDateTime(const QString &S);

// Connection paths: [auth driver "|"] [host ":"] database.
QString ExtractSQLHost(QString &Path);
QString ExtractSQLDatabase(const QString &Path);
QString StripSQLPathPrefix(const QString &Path);
QString GetSQLHost(const QString &Path, const QString &Default);
QString ExtractFileBaseName(const QString &Name);
QString GetSQLPathDisplayName(const QString &Path);
int GetSQLHostKind(const QString &Host);
// Throws ERangeError for a driver number outside 0..3.
QString SQLPathToConnStr(const QString &Path);
QString PathToEscapedURL(const QString &Path);

// Driver identifier of the access layer for a driver number ("" when unknown).
QString SQLDriverID(int Driver);

// Configured MS SQL ODBC driver prefix (setting "ForceMSSQLDriver").
void SetForceMSSQLDriver(const QString &Prefix);
QString GetForceMSSQLDriver();

// Installed ODBC drivers (unixODBC's odbcinst.ini).
QStringList ODBCInstalledDrivers();
bool ODBCDriverExists(const QString &Prefix);
QString FindODBCDriver(const QStringList &Candidates, const QString &Default);
QString GetODBCDriverDLL(const QString &DriverName);

} // namespace bvx
