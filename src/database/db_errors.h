#pragma once
// Error kinds and the engine error of the data-access layer.

#include "foundation/errors.h"

#include <QString>

namespace bvx {

// Driver index: the server kind of a connection.
using TDriverType = int;
constexpr TDriverType dtFirebird = 0;
constexpr TDriverType dtMSSQL = 1;
constexpr TDriverType dtSQLite = 2;
constexpr TDriverType dtMySQL = 3;

// Kind of an engine error, independent of the server.
enum class TDBErrorKind {
    Other,
    NoData,
    TooManyRows,
    RecordLocked,
    UKViolated,
    FKViolated,
    ObjNotExists,
    UserPwdInvalid,
    UserPwdExpired,
    UserPwdWillExpire,
    CmdAborted,
    ServerGone,
    ServerOutput,
    ArrExecMalfunc,
    InvalidParams,
};

// An error reported by a database engine or its client library: the kind, the
// native code of the server (SQLite: the extended result code) and its text.
class EDBEngineError : public Error {
public:
    EDBEngineError(TDriverType driver, TDBErrorKind kind, qint64 nativeCode, const QString &message)
        : Error(message), fDriver(driver), fKind(kind), fNativeCode(nativeCode)
    {
    }
    TDriverType Driver() const { return fDriver; }
    TDBErrorKind Kind() const { return fKind; }
    qint64 NativeCode() const { return fNativeCode; }

private:
    TDriverType fDriver;
    TDBErrorKind fKind;
    qint64 fNativeCode;
};

// Identifier of a driver index ("FB", "MSSQL", "SQLite", "MySQL"; "" otherwise).
QString DriverIdOf(TDriverType driver);
// Driver index of an identifier (case-insensitive); -1 when unknown.
TDriverType DriverTypeOf(const QString &driverId);

} // namespace bvx
