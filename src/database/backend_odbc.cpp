// MS SQL Server client over unixODBC (FreeTDS or a native driver). Values
// are bound with SQLBindParameter; texts travel as UTF-16.

#include "database/db_backend.h"

#include <QDateTime>
#include <QRegularExpression>

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

namespace bvx {
namespace {

// A value inside {…} of an ODBC connection string ("}" doubled).
QString Braced(const QString &v)
{
    // A value such as a}b;c becomes {a}}b;c}, so a semicolon or brace in a password stays part of
    // the value and cannot begin another keyword.
    return QLatin1Char('{') + QString(v).replace(QLatin1String("}"), QLatin1String("}}")) + QLatin1Char('}');
}

// The tests run top to bottom and the first match wins: a state beginning with 08 is ServerGone
// even when the native code would fit a later line. Some conditions are recognised by SQLSTATE,
// some by native code, and some by either.
TDBErrorKind KindOf(const QString &state, qint64 native)
{
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("HYT00") || state == QLatin1String("HYT01"))
        return TDBErrorKind::ServerGone;
    if (state == QLatin1String("28000") || native == 18456)
        return TDBErrorKind::UserPwdInvalid;
    if (native == 1222 || native == 1205 || state == QLatin1String("40001"))
        return TDBErrorKind::RecordLocked;
    if (native == 2627 || native == 2601)
        return TDBErrorKind::UKViolated;
    if (native == 547)
        return TDBErrorKind::FKViolated;
    if (state == QLatin1String("42S02") || state == QLatin1String("42S22") || native == 208)
        return TDBErrorKind::ObjNotExists;
    return TDBErrorKind::Other;
}

// Reads the diagnostic records of a handle. Call it straight after the failing call and before the
// handle is freed or used again, because the next ODBC call on that handle discards its records.
EDBEngineError DiagError(SQLSMALLINT type, SQLHANDLE h)
{
    QString text, firstState;
    qint64 firstNative = 0;
    for (SQLSMALLINT i = 1;; ++i) {
        // Five characters of SQLSTATE plus the terminating zero.
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[1024] = {0};
        SQLSMALLINT len = 0;
        // Records are numbered from 1, and the loop ends at the first number that has none. A
        // message too long for the buffer arrives cut with a success-with-info code, so it is
        // still used.
        const SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(rc))
            break;
        // The first record alone decides the error kind and native code; the later ones only add
        // lines to the text.
        if (i == 1) {
            firstState = QString::fromLatin1(reinterpret_cast<char *>(state));
            firstNative = native;
        }
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(reinterpret_cast<char *>(msg));
    }
    // With no record at all the error has kind Other and native code 0, the pair Open() turns into
    // ServerGone.
    if (text.isEmpty())
        text = QStringLiteral("ODBC call failed");
    return EDBEngineError(dtMSSQL, KindOf(firstState, firstNative), firstNative, text);
}

// Holds one environment and one connection handle from Open() to Close(). Statement handles live
// only inside a single Execute(), so nothing prepared outlasts a call.
class TODBCBackend final : public TDBBackend {
public:
    ~TODBCBackend() override { Close(); }
    TDriverType DriverType() const override { return dtMSSQL; }

    void Open(const TDBParams &params) override
    {
        // Reopening starts from a closed state; otherwise the two handles below would overwrite
        // live ones.
        Close();
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &fEnv);
        // The ODBC version has to be set on the environment before a connection handle can be
        // allocated from it. The integer travels in the pointer argument itself.
        SQLSetEnvAttr(fEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, fEnv, &fDbc);
        // ODBC reads a timeout of 0 as waiting without limit, so 0 or a negative setting is raised
        // to 1 second.
        const int timeout = qMax(1, params.IntValue(QStringLiteral("LoginTimeout"), 15));
        SQLSetConnectAttr(fDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLLEN(timeout)), 0);
        SQLSetConnectAttr(fDbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLLEN(timeout)), 0);
        const QByteArray conn = ConnectionString(params).toUtf8();
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        // No prompting: the driver must manage with the string alone and fails where it would
        // otherwise ask for missing details.
        const SQLRETURN rc = SQLDriverConnect(fDbc, nullptr, (SQLCHAR *)conn.constData(), SQLSMALLINT(conn.size()),
                                              out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            // The records belong to fDbc, so they are read before FreeHandles() below releases it.
            EDBEngineError e = DiagError(SQL_HANDLE_DBC, fDbc);
            // A connection that never came up is a server that is not there.
            if (e.Kind() == TDBErrorKind::Other && e.NativeCode() == 0)
                e = EDBEngineError(dtMSSQL, TDBErrorKind::ServerGone, 0, e.Message());
            FreeHandles();
            throw e;
        }
        fConnected = true;
    }

    // The definition as an ODBC connection string. "Encrypt=no" asks FreeTDS
    // for TLS when the server offers it; RequireTLS insists on a verified one.
    static QString ConnectionString(const TDBParams &p)
    {
        QString server = p.Value(QStringLiteral("Server"));
        QString port;
        // Splits at the first slash or comma: "db1,1433" gives server db1 and port 1433. A
        // separator in first place is left in the name, and "db1," yields an empty port, for which
        // no PORT keyword is written.
        const qsizetype sep = server.indexOf(QRegularExpression(QStringLiteral("[/,]")));
        if (sep > 0) {
            port = server.mid(sep + 1);
            server = server.left(sep);
        }
        QString s = QStringLiteral("DRIVER=") + Braced(p.Value(QStringLiteral("ODBCDriver"), QStringLiteral("FreeTDS")));
        s += QStringLiteral(";SERVER=") + Braced(server);
        if (!port.isEmpty())
            s += QStringLiteral(";PORT=") + Braced(port);
        if (p.Has(QStringLiteral("Database")))
            s += QStringLiteral(";DATABASE=") + Braced(p.Value(QStringLiteral("Database")));
        // With OS authentication neither user name nor password enters the string.
        if (p.BoolValue(QStringLiteral("OSAuthent"), false))
            s += QStringLiteral(";Trusted_Connection=Yes");
        else
            s += QStringLiteral(";UID=") + Braced(p.Value(QStringLiteral("User_Name")))
                + QStringLiteral(";PWD=") + Braced(p.Value(QStringLiteral("Password")));
        // The UTF-8 client charset matches the fromUtf8() decoding of messages in DiagError() and
        // of column names in Execute().
        s += QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
        // Encryption is the FreeTDS keyword, Encrypt and TrustServerCertificate those of the
        // native driver. Both sets are written because ODBCDriver may name either one.
        if (p.BoolValue(QStringLiteral("RequireTLS"), false))
            s += QStringLiteral(";Encryption=require;Encrypt=yes;TrustServerCertificate=no");
        else
            s += QStringLiteral(";Encryption=request");
        return s;
    }

    void Close() override
    {
        // ODBC refuses to free a connection handle that is still connected, so the disconnect has
        // to precede FreeHandles(). After a failed Open() the flag is still false and this step is
        // skipped.
        if (fConnected)
            SQLDisconnect(fDbc);
        fConnected = false;
        FreeHandles();
        fInTx = false;
    }

    // Answers from the flag kept by Open() and Close(); the server is not asked.
    bool Connected() const override { return fConnected; }

    // Prepares the text, binds one parameter per value, executes, and then either reports a row
    // count or fetches the whole result set into memory.
    TDBResult Execute(const QString &sql, const std::vector<QVariant> &params) override
    {
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, fDbc, &st);
        // Frees the statement on every way out. In a throw the DiagError() value is built first
        // and the handle freed afterwards, so the diagnostics are still there to read.
        struct Free {
            SQLHSTMT s;
            ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
        } freer{st};
        // The length passed to SQLPrepareW counts UTF-16 units, not bytes.
        const std::u16string text = sql.toStdU16String();
        if (!SQL_SUCCEEDED(SQLPrepareW(st, (SQLWCHAR *)text.c_str(), SQLINTEGER(text.size()))))
            throw DiagError(SQL_HANDLE_STMT, st);
        // SQLBindParameter stores addresses and the driver reads through them only at SQLExecute.
        // These vectors therefore get their full size up front and outlive the execution; growing
        // one inside the loop could move its elements and leave bound pointers dangling.
        std::vector<std::u16string> texts(params.size());
        std::vector<QByteArray> bytes(params.size());
        std::vector<long long> ints(params.size());
        std::vector<double> doubles(params.size());
        std::vector<SQLLEN> lens(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            const SQLUSMALLINT n = SQLUSMALLINT(i + 1);
            SQLRETURN rc;
            if (v.isNull()) {
                // The indicator alone marks the value as NULL; the type and the size of 1 are just
                // a valid declaration to go with it.
                lens[i] = SQL_NULL_DATA;
                rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &lens[i]);
            } else if (v.typeId() == QMetaType::QByteArray) {
                bytes[i] = v.toByteArray();
                // The true length goes into the indicator while the declared size is at least 1,
                // so an empty array is sent as a zero-length value and not as a zero-size column.
                lens[i] = SQLLEN(bytes[i].size());
                rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                      SQLULEN(qMax<qsizetype>(1, bytes[i].size())), 0, bytes[i].data(), lens[i], &lens[i]);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
                       || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Long) {
                // Integers and booleans are widened to 64 bits. Fixed-size types need no length,
                // hence the null indicator pointer. Integer types outside the condition above end
                // up in the text branch.
                ints[i] = v.toLongLong();
                rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints[i], 0, nullptr);
            } else if (v.typeId() == QMetaType::Double) {
                doubles[i] = v.toDouble();
                rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &doubles[i], 0, nullptr);
            } else {
                // Date-times are turned into UTC text with whole seconds: 14:30 at offset +02:00
                // is sent as 12:30:00. The remaining types rely on QVariant's own text form.
                texts[i] = (v.typeId() == QMetaType::QDateTime
                                ? v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                : v.toString())
                               .toStdU16String();
                // The indicator counts bytes and the declared size counts characters: "abc" has
                // length 6 and size 3.
                lens[i] = SQLLEN(texts[i].size() * 2);
                rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      SQLULEN(qMax<size_t>(1, texts[i].size())), 0, texts[i].data(), lens[i], &lens[i]);
            }
            if (!SQL_SUCCEEDED(rc))
                throw DiagError(SQL_HANDLE_STMT, st);
        }
        // SQL_NO_DATA is no error here: an UPDATE or DELETE that matches no row answers with it.
        const SQLRETURN rc = SQLExecute(st);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            throw DiagError(SQL_HANDLE_STMT, st);
        TDBResult r;
        SQLSMALLINT cols = 0;
        SQLNumResultCols(st, &cols);
        // No columns means the statement produced no result set, so only the row count is
        // reported. It stays -1 when the driver does not know it.
        if (cols <= 0) {
            SQLLEN count = -1;
            SQLRowCount(st, &count);
            r.RowsAffected = count;
            return r;
        }
        r.HasRows = true;
        // The SQL type of each column is kept from the description, since Column() picks its C
        // type by it for every row.
        std::vector<SQLSMALLINT> types(static_cast<size_t>(cols), 0);
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(st, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
            r.Columns << QString::fromUtf8(reinterpret_cast<char *>(name));
            types[size_t(c - 1)] = type;
        }
        for (;;) {
            const SQLRETURN f = SQLFetch(st);
            if (f == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(f))
                throw DiagError(SQL_HANDLE_STMT, st);
            std::vector<QVariant> row;
            // Columns are read in ascending order, because a driver need not support SQLGetData
            // going back to an earlier column.
            for (SQLSMALLINT c = 1; c <= cols; ++c)
                row.push_back(Column(st, c, types[size_t(c - 1)]));
            r.Rows.push_back(std::move(row));
        }
        r.RowsAffected = qint64(r.Rows.size());
        return r;
    }

    void StartTransaction(const TDBTxOptions &) override
    {
        // ODBC has no call to begin a transaction. With autocommit off, the next statement opens
        // one, and it lasts until SQLEndTran.
        if (!SQL_SUCCEEDED(SQLSetConnectAttr(fDbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0)))
            throw DiagError(SQL_HANDLE_DBC, fDbc);
        fInTx = true;
    }
    void Commit() override { End(SQL_COMMIT); }
    void Rollback() override { End(SQL_ROLLBACK); }
    bool InTransaction() const override { return fInTx; }

private:
    void End(SQLSMALLINT how)
    {
        fInTx = false;
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, fDbc, how);
        // Back to the mode of a fresh connection, where each statement commits by itself.
        SQLSetConnectAttr(fDbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
        if (!SQL_SUCCEEDED(rc))
            throw DiagError(SQL_HANDLE_DBC, fDbc);
    }

    // Reads one value of the current row; c counts from 1. SQL NULL comes back as an invalid
    // QVariant, told apart from 0 or empty text by the indicator.
    static QVariant Column(SQLHSTMT st, SQLSMALLINT c, SQLSMALLINT type)
    {
        SQLLEN ind = 0;
        switch (type) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_BIT: {
            long long v = 0;
            SQLGetData(st, c, SQL_C_SBIGINT, &v, 0, &ind);
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(qint64(v));
        }
        // Decimal and numeric columns share the floating-point path, so they arrive as double with
        // about 15 significant digits.
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            double v = 0;
            SQLGetData(st, c, SQL_C_DOUBLE, &v, 0, &ind);
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(v);
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: {
            QByteArray out;
            char buf[8192];
            // Long values come in pieces. For 20000 bytes the indicator shows what was left before
            // each call: 20000, 11808, 3616. The first two calls fill the buffer, and the third
            // appends 3616 bytes and ends with plain SQL_SUCCESS.
            for (;;) {
                const SQLRETURN rc = SQLGetData(st, c, SQL_C_BINARY, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA || ind == SQL_NULL_DATA)
                    break;
                if (!SQL_SUCCEEDED(rc))
                    break;
                out.append(buf, ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf) ? SQLLEN(sizeof buf) : ind);
                if (rc == SQL_SUCCESS)
                    break;
            }
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(out);
        }
        // Everything else, dates included, is converted to UTF-16 text by the driver.
        default: {
            QString out;
            char16_t buf[4096];
            for (;;) {
                const SQLRETURN rc = SQLGetData(st, c, SQL_C_WCHAR, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA || ind == SQL_NULL_DATA || !SQL_SUCCEEDED(rc))
                    break;
                // Each full piece ends in a zero character, so 8192 bytes carry 8190 of text. A
                // value of 5000 characters arrives as 4095 and then 905.
                const SQLLEN bytes = ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf) ? SQLLEN(sizeof buf) - 2 : ind;
                out += QString::fromUtf16(buf, bytes / 2);
                if (rc == SQL_SUCCESS)
                    break;
            }
            return ind == SQL_NULL_DATA ? QVariant() : QVariant(out);
        }
        }
    }

    void FreeHandles()
    {
        // The connection handle was allocated from the environment and must go first. Resetting
        // both to null makes a second call harmless.
        if (fDbc)
            SQLFreeHandle(SQL_HANDLE_DBC, fDbc);
        if (fEnv)
            SQLFreeHandle(SQL_HANDLE_ENV, fEnv);
        fDbc = SQL_NULL_HDBC;
        fEnv = SQL_NULL_HENV;
    }

    SQLHENV fEnv = SQL_NULL_HENV;
    SQLHDBC fDbc = SQL_NULL_HDBC;
    // True from a successful SQLDriverConnect until Close().
    bool fConnected = false;
    bool fInTx = false;
};

} // namespace

std::unique_ptr<TDBBackend> CreateODBCBackend()
{
    return std::make_unique<TODBCBackend>();
}

bool DBClientLibraryPresent(TDriverType driver)
{
    // Indexed by the numeric value of TDriverType, so the order of the names has to follow that
    // enumeration; the range check keeps other values out of the array.
    const char *names[] = {"libfbclient.so.2", "libtdsodbc.so", "libsqlcipher.so.0", "libmariadb.so.3"};
    if (driver < 0 || driver > 3)
        return false;
    // RTLD_NOLOAD first looks for a copy already in the process, and only without one is the
    // library loaded from disk.
    void *h = dlopen(names[driver], RTLD_LAZY | RTLD_NOLOAD);
    if (!h)
        h = dlopen(names[driver], RTLD_LAZY);
    // ODBC drivers often sit in a directory the loader does not search, so the full path is tried
    // as well.
    if (!h && driver == dtMSSQL)
        h = dlopen("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", RTLD_LAZY);
    if (!h)
        return false;
    // Gives back the reference taken here; a copy that was loaded before stays loaded.
    dlclose(h);
    return true;
}

} // namespace bvx
