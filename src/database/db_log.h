#pragma once
// Where the data module's log lines go besides its OnLog event: the program
// log, installed by the program at start-up.

#include <QString>

#include <functional>

namespace bvx {

// MsgType 8 for errors, 1 for information.
using TDBLogWriter = std::function<void(const QString &line, int msgType)>;
void SetDBLogWriter(TDBLogWriter writer);
void WriteDBLog(const QString &line, bool isError);

// First installed ODBC driver for MS SQL: the forced prefix when set, else
// "SQL Server Native Client", "ODBC Driver 17", "ODBC Driver 13", "FreeTDS".
QString FindMSSQLODBCDriver();

} // namespace bvx
