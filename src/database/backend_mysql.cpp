// MySQL and MariaDB client over libmariadb. Statements with values use the
// binary protocol (values bound, never formatted into the text); statements
// without values go as text, which every DDL statement accepts.

#include "database/db_backend.h"

#include <QDateTime>

#include <mysql.h>
#include <mysqld_error.h>
#include <errmsg.h>

#include <cstring>
#include <map>

namespace bvx {
namespace {

// Takes server codes (ER_) and client library codes (CR_) alike. Their numbers do not overlap, so
// one switch can serve errors from both sides.
TDBErrorKind KindOf(unsigned code)
{
    switch (code) {
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
        return TDBErrorKind::UserPwdInvalid;
    case ER_MUST_CHANGE_PASSWORD_LOGIN:
        return TDBErrorKind::UserPwdExpired;
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_UNKNOWN_HOST:
        return TDBErrorKind::ServerGone;
    case ER_LOCK_WAIT_TIMEOUT:
    case ER_LOCK_DEADLOCK:
        return TDBErrorKind::RecordLocked;
    case ER_DUP_ENTRY:
    case ER_DUP_KEY:
        return TDBErrorKind::UKViolated;
    case ER_ROW_IS_REFERENCED_2:
    case ER_NO_REFERENCED_ROW_2:
        return TDBErrorKind::FKViolated;
    case ER_NO_SUCH_TABLE:
    case ER_BAD_FIELD_ERROR:
    case ER_BAD_DB_ERROR:
        return TDBErrorKind::ObjNotExists;
    default:
        return TDBErrorKind::Other;
    }
}

bool IsIntegerType(enum_field_types t)
{
    switch (t) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_BIT:
        return true;
    default:
        return false;
    }
}

// DECIMAL counts as floating point here, so its values become doubles and keep about 15 to 17
// significant digits.
bool IsFloatType(enum_field_types t)
{
    return t == MYSQL_TYPE_FLOAT || t == MYSQL_TYPE_DOUBLE || t == MYSQL_TYPE_DECIMAL || t == MYSQL_TYPE_NEWDECIMAL;
}

// BLOB and TEXT columns arrive with the same type codes, as do BINARY and CHAR. Only the character
// set number tells bytes from text.
bool IsBinary(const MYSQL_FIELD &f)
{
    return f.charsetnr == 63
        && (f.type == MYSQL_TYPE_BLOB || f.type == MYSQL_TYPE_TINY_BLOB || f.type == MYSQL_TYPE_MEDIUM_BLOB
            || f.type == MYSQL_TYPE_LONG_BLOB || f.type == MYSQL_TYPE_STRING || f.type == MYSQL_TYPE_VAR_STRING);
}

// Both protocols end up here, since ExecPrepared also fetches its columns as text. A null pointer
// means SQL NULL, while an empty value has a valid pointer and a len of 0.
QVariant Convert(const MYSQL_FIELD &f, const char *data, unsigned long len)
{
    if (!data)
        return {};
    if (IsIntegerType(f.type)) {
        bool ok = false;
        const qint64 v = QByteArray::fromRawData(data, qsizetype(len)).toLongLong(&ok);
        // A number that does not fit is kept as text instead of being lost: the BIGINT UNSIGNED
        // value 18446744073709551615 exceeds qint64 and comes back as a string.
        return ok ? QVariant(v) : QVariant(QString::fromUtf8(data, qsizetype(len)));
    }
    if (IsFloatType(f.type))
        return QByteArray::fromRawData(data, qsizetype(len)).toDouble();
    if (f.type == MYSQL_TYPE_DATETIME || f.type == MYSQL_TYPE_TIMESTAMP) {
        // The first 19 characters end with the seconds, so the fraction in "2024-03-05
        // 10:20:30.123456" is cut off before parsing.
        QDateTime dt = QDateTime::fromString(QString::fromLatin1(data, qsizetype(len)).left(19),
                                             QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Only relabels the parsed time as UTC without shifting it, which matches the way
        // ExecPrepared writes date and time values.
        dt.setTimeSpec(Qt::UTC);
        return dt;
    }
    if (IsBinary(f))
        return QByteArray(data, qsizetype(len));
    // The remaining types, DATE and TIME among them, are returned as the text the server sent.
    return QString::fromUtf8(data, qsizetype(len));
}

// "host" or "host/port".
void SplitHost(const QString &server, QByteArray &host, unsigned &port)
{
    // "db1/3307" gives db1 and 3307. Without a slash, or with something after it that is no
    // number, the port is 0, which lets Open look at the "Port" entry.
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    host = (slash < 0 ? server : server.left(slash)).toUtf8();
    port = slash < 0 ? 0 : server.mid(slash + 1).toUInt();
    if (host.isEmpty())
        host = "localhost";
}

// Counts the first try as well, so a statement is repeated at most four times.
constexpr int kDeadlockAttempts = 5;

// Owns one connection and the statements prepared on it. Execute chooses between ExecText and
// ExecPrepared and repeats after a deadlock, while the transaction methods call ExecText directly
// and are not repeated.
class TMySQLBackend final : public TDBBackend {
public:
    ~TMySQLBackend() override { Close(); }
    TDriverType DriverType() const override { return dtMySQL; }

    // The options have to be set between mysql_init and mysql_real_connect, because they shape the
    // connection being made.
    void Open(const TDBParams &params) override
    {
        Close();
        fDb = mysql_init(nullptr);
        if (!fDb)
            throw EDBEngineError(dtMySQL, TDBErrorKind::Other, 0, QStringLiteral("out of memory"));
        // A missing entry means 10 seconds, and 0 or less is raised to 1.
        const unsigned timeout = unsigned(qMax(1, params.IntValue(QStringLiteral("LoginTimeout"), 10)));
        mysql_optionsv(fDb, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_optionsv(fDb, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (params.BoolValue(QStringLiteral("RequireTLS"), false)) {
            const my_bool on = 1;
            // The first option demands an encrypted connection, the second also has the server's
            // certificate checked.
            mysql_optionsv(fDb, MYSQL_OPT_SSL_ENFORCE, &on);
            mysql_optionsv(fDb, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        }
        QByteArray host;
        unsigned port = 0;
        SplitHost(params.Value(QStringLiteral("Server")), host, port);
        // A "Port" entry serves a server named without its port.
        if (port == 0)
            port = unsigned(qMax(0, params.IntValue(QStringLiteral("Port"), 0)));
        const QByteArray user = params.Value(QStringLiteral("User_Name")).toUtf8();
        const QByteArray pass = params.Value(QStringLiteral("Password")).toUtf8();
        const QByteArray db = params.Value(QStringLiteral("Database")).toUtf8();
        if (!mysql_real_connect(fDb, host.constData(), user.constData(), pass.constData(),
                                db.isEmpty() ? nullptr : db.constData(), port, nullptr, 0)) {
            // The message belongs to the connection handle, so the error is copied out before the
            // handle is closed.
            const EDBEngineError e = Error();
            mysql_close(fDb);
            fDb = nullptr;
            throw e;
        }
        fInTx = false;
    }

    void Close() override
    {
        // Prepared statements belong to the connection, so they are closed before it. Clearing the
        // map keeps a later Open from finding handles of the old connection.
        for (auto &entry : fCache)
            mysql_stmt_close(entry.second);
        fCache.clear();
        if (fDb) {
            mysql_close(fDb);
            fDb = nullptr;
        }
        fInTx = false;
    }

    bool Connected() const override { return fDb != nullptr; }

    TDBResult Execute(const QString &sql, const std::vector<QVariant> &params) override
    {
        // InnoDB may pick a lone statement as a deadlock victim even when the
        // rows differ (the hash index of a UNIQUE TEXT column takes gap locks
        // for its duplicate check). Outside a transaction nothing was applied,
        // so the statement runs again; inside one the server has rolled the
        // whole transaction back and the caller must see the error.
        for (int attempt = 1;; ++attempt) {
            try {
                return params.empty() ? ExecText(sql) : ExecPrepared(sql, params);
            } catch (const EDBEngineError &e) {
                if (e.NativeCode() != ER_LOCK_DEADLOCK)
                    throw;
                // The flag is read before it is cleared. The server has already ended the
                // transaction, so it must be false even when the error goes on to the caller.
                const bool inTx = fInTx;
                fInTx = false;
                if (inTx || attempt >= kDeadlockAttempts)
                    throw;
            }
        }
    }

    void StartTransaction(const TDBTxOptions &) override
    {
        ExecText(QStringLiteral("START TRANSACTION"));
        // Set only once the server has accepted the statement; if it throws, the object is not in
        // a transaction.
        fInTx = true;
    }
    void Commit() override
    {
        // Cleared before the statement is sent, so InTransaction is false even when the COMMIT
        // fails. Rollback does the same.
        fInTx = false;
        ExecText(QStringLiteral("COMMIT"));
    }
    void Rollback() override
    {
        fInTx = false;
        ExecText(QStringLiteral("ROLLBACK"));
    }
    bool InTransaction() const override { return fDb && fInTx; }
    QVariant LastInsertId() override { return fLastId > 0 ? QVariant(qint64(fLastId)) : QVariant(); }

private:
    EDBEngineError Error() const
    {
        const unsigned code = mysql_errno(fDb);
        return EDBEngineError(dtMySQL, KindOf(code), code, QString::fromUtf8(mysql_error(fDb)));
    }

    // Statement calls keep their error on the statement handle, so Error(), which asks the
    // connection, would not do here.
    EDBEngineError StmtError(MYSQL_STMT *s) const
    {
        const unsigned code = mysql_stmt_errno(s);
        return EDBEngineError(dtMySQL, KindOf(code), code, QString::fromUtf8(mysql_stmt_error(s)));
    }

    // The server drops an open transaction along with the connection, so the flag must not outlive
    // it.
    void LostCheck(unsigned code)
    {
        if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST)
            fInTx = false;
    }

    TDBResult ExecText(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(fDb, text.constData(), text.size()) != 0) {
            LostCheck(mysql_errno(fDb));
            throw Error();
        }
        TDBResult r;
        // Brings the whole result over to the client, which leaves the connection free for the
        // next command.
        MYSQL_RES *res = mysql_store_result(fDb);
        if (!res) {
            // A null result is normal for statements without rows. A nonzero field count shows
            // that rows were expected and that fetching them failed.
            if (mysql_field_count(fDb) != 0)
                throw Error();
            r.RowsAffected = qint64(mysql_affected_rows(fDb));
            // An id of 0 means that none was generated, and the earlier one is then kept for
            // LastInsertId.
            if (const auto id = mysql_insert_id(fDb))
                fLastId = id;
            return r;
        }
        const unsigned n = mysql_num_fields(res);
        const MYSQL_FIELD *fields = mysql_fetch_fields(res);
        r.HasRows = true;
        for (unsigned i = 0; i < n; ++i)
            r.Columns << QString::fromUtf8(fields[i].name);
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            // Values may contain zero bytes, so their lengths come from the library and not from a
            // terminator.
            const unsigned long *lens = mysql_fetch_lengths(res);
            std::vector<QVariant> out;
            out.reserve(n);
            for (unsigned i = 0; i < n; ++i)
                out.push_back(Convert(fields[i], row[i], lens[i]));
            r.Rows.push_back(std::move(out));
        }
        mysql_free_result(res);
        r.RowsAffected = qint64(r.Rows.size());
        return r;
    }

    TDBResult ExecPrepared(const QString &sql, const std::vector<QVariant> &params)
    {
        // Prepared once per statement text and kept (a round trip saved per
        // use); a statement that failed is dropped.
        const QByteArray text = sql.toUtf8();
        MYSQL_STMT *stmt = nullptr;
        if (auto it = fCache.find(text); it != fCache.end()) {
            stmt = it->second;
        } else {
            stmt = mysql_stmt_init(fDb);
            if (!stmt)
                throw Error();
            if (mysql_stmt_prepare(stmt, text.constData(), text.size()) != 0) {
                const EDBEngineError e = StmtError(stmt);
                mysql_stmt_close(stmt);
                throw e;
            }
            // Makes room before the new statement is added, so it cannot be the one removed. The
            // map is ordered by text, so the entry dropped is the one that sorts first and not the
            // oldest.
            if (fCache.size() >= kCacheSize) {
                mysql_stmt_close(fCache.begin()->second);
                fCache.erase(fCache.begin());
            }
            fCache.emplace(text, stmt);
        }
        // Decides at every exit what becomes of the statement. On success only its result is freed
        // and it stays cached. On an exception it leaves the cache and is closed, so a retry by
        // Execute prepares it afresh.
        struct Keeper {
            TMySQLBackend *b;
            const QByteArray &text;
            MYSQL_STMT *s;
            bool ok = false;
            ~Keeper()
            {
                if (ok) {
                    mysql_stmt_free_result(s);
                } else {
                    b->fCache.erase(text);
                    mysql_stmt_close(s);
                }
            }
        } keeper{this, text, stmt};

        const size_t n = params.size();
        // The binds store addresses of elements in these vectors, so they get their full size here
        // and must not grow before the execution is over.
        std::vector<MYSQL_BIND> binds(n);
        std::vector<QByteArray> buffers(n);
        std::vector<long long> ints(n);
        std::vector<double> doubles(n);
        std::vector<unsigned long> lengths(n);
        std::vector<my_bool> nulls(n);
        for (size_t i = 0; i < n; ++i) {
            MYSQL_BIND &b = binds[i];
            std::memset(&b, 0, sizeof b);
            const QVariant &v = params[i];
            if (v.isNull()) {
                nulls[i] = 1;
                b.buffer_type = MYSQL_TYPE_NULL;
                b.is_null = &nulls[i];
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::Bool:
                ints[i] = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                doubles[i] = v.toDouble();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &doubles[i];
                break;
            case QMetaType::QByteArray:
                buffers[i] = v.toByteArray();
                // Bytes are bound as BLOB so that the server does not treat them as text in the
                // connection's character set.
                b.buffer_type = MYSQL_TYPE_BLOB;
                break;
            case QMetaType::QDateTime:
                // Converted to UTC and written to the whole second, the form that Convert expects
                // when reading.
                buffers[i] = v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                break;
            default:
                buffers[i] = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
            }
            // Numbers already point at their own slots. The text and byte buffers are attached
            // only now, after buffers[i] has its final contents.
            if (b.buffer_type == MYSQL_TYPE_BLOB || b.buffer_type == MYSQL_TYPE_STRING) {
                lengths[i] = static_cast<unsigned long>(buffers[i].size());
                b.buffer = buffers[i].data();
                b.buffer_length = lengths[i];
                b.length = &lengths[i];
            }
        }
        if (n > 0 && mysql_stmt_bind_param(stmt, binds.data()) != 0)
            throw StmtError(stmt);
        if (mysql_stmt_execute(stmt) != 0) {
            LostCheck(mysql_stmt_errno(stmt));
            throw StmtError(stmt);
        }
        TDBResult r;
        MYSQL_RES *meta = mysql_stmt_result_metadata(stmt);
        // No metadata means that the statement returns no rows, so only the counts are collected.
        if (!meta) {
            r.RowsAffected = qint64(mysql_stmt_affected_rows(stmt));
            if (const auto id = mysql_stmt_insert_id(stmt))
                fLastId = id;
            keeper.ok = true;
            return r;
        }
        // The field descriptions used for every row live inside meta, so it is freed only when the
        // function is left, by return or by exception.
        struct MetaFree {
            MYSQL_RES *m;
            ~MetaFree() { mysql_free_result(m); }
        } metaFree{meta};
        const unsigned cols = mysql_num_fields(meta);
        const MYSQL_FIELD *fields = mysql_fetch_fields(meta);
        r.HasRows = true;
        for (unsigned i = 0; i < cols; ++i)
            r.Columns << QString::fromUtf8(fields[i].name);
        std::vector<MYSQL_BIND> out(cols);
        std::vector<unsigned long> outLen(cols);
        std::vector<my_bool> outNull(cols);
        std::vector<my_bool> outErr(cols);
        for (unsigned i = 0; i < cols; ++i) {
            std::memset(&out[i], 0, sizeof out[i]);
            // Asking for text in all columns lets Convert handle both protocols. No buffer is
            // given, so a fetch reports only the length and the NULL flag, and the values are
            // collected one by one below.
            out[i].buffer_type = MYSQL_TYPE_STRING;
            out[i].length = &outLen[i];
            out[i].is_null = &outNull[i];
            out[i].error = &outErr[i];
        }
        if (mysql_stmt_bind_result(stmt, out.data()) != 0)
            throw StmtError(stmt);
        for (;;) {
            const int rc = mysql_stmt_fetch(stmt);
            if (rc == MYSQL_NO_DATA)
                break;
            // With no buffers bound, a fetch may report truncated data. That is expected here, so
            // only 1 counts as an error.
            if (rc == 1)
                throw StmtError(stmt);
            std::vector<QVariant> row;
            row.reserve(cols);
            for (unsigned i = 0; i < cols; ++i) {
                if (outNull[i]) {
                    row.emplace_back();
                    continue;
                }
                // The length is known from the fetch, so the buffer fits exactly. An empty value
                // needs no further call and still has a non-null pointer, which keeps it apart
                // from NULL.
                QByteArray buf(qsizetype(outLen[i]), Qt::Uninitialized);
                if (outLen[i] > 0) {
                    MYSQL_BIND col;
                    std::memset(&col, 0, sizeof col);
                    col.buffer_type = MYSQL_TYPE_STRING;
                    col.buffer = buf.data();
                    col.buffer_length = outLen[i];
                    unsigned long got = 0;
                    col.length = &got;
                    if (mysql_stmt_fetch_column(stmt, &col, i, 0) != 0)
                        throw StmtError(stmt);
                }
                row.push_back(Convert(fields[i], buf.constData(), outLen[i]));
            }
            r.Rows.push_back(std::move(row));
        }
        r.RowsAffected = qint64(r.Rows.size());
        // Reached only after the last row has been read, when the statement is fit to be used
        // again.
        keeper.ok = true;
        return r;
    }

    static constexpr size_t kCacheSize = 64;
    // Keyed by the UTF-8 statement text, so a difference in spacing alone makes a separate entry.
    // The map owns the handles, and whoever erases an entry must also close it.
    std::map<QByteArray, MYSQL_STMT *> fCache;
    MYSQL *fDb = nullptr;
    // Kept on the client side and set only by StartTransaction; statement text given to Execute is
    // not examined for it.
    bool fInTx = false;
    my_ulonglong fLastId = 0;
};

} // namespace

// The object is returned without a connection, and Open must succeed before statements can run.
std::unique_ptr<TDBBackend> CreateMySQLBackend()
{
    return std::make_unique<TMySQLBackend>();
}

} // namespace bvx
