// Firebird client over libfbclient's ISC API. Values are bound through the
// input descriptor; every statement outside an explicit transaction runs in
// its own snapshot transaction that commits at once.

#include "database/db_backend.h"

#include <QDateTime>
#include <QTimeZone>

#include <ibase.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <type_traits>

namespace bvx {
namespace {

// ErrorOf sorts Firebird's error codes into kinds with these constants, and a code found in none
// of them is reported as Other. kLogin is compared with the primary code alone, while the arrays
// are searched for through the whole status vector.
constexpr ISC_STATUS kLogin = 335544472;
constexpr ISC_STATUS kNetworkCodes[] = {335544721, 335544726, 335544727, 335544741, 335544648, 335544856};
constexpr ISC_STATUS kLockCodes[] = {335544345, 335544336, 335544451, 335544878};
constexpr ISC_STATUS kUniqueCodes[] = {335544665, 335544349};
constexpr ISC_STATUS kForeignCodes[] = {335544466, 335544838, 335544839};
constexpr ISC_STATUS kMissingCodes[] = {335544580, 335544578, 335544395};

// Walks the status vector cluster by cluster and reports whether any gds code in it is among the n
// codes. The walk stops at the first tag not listed in the loop condition, which includes the end
// marker. For gds A, string S, gds B, end, p moves over slots 0, 2, 4 and stops at 6, so B is
// found although it is not the primary code.
bool Contains(const ISC_STATUS *status, const ISC_STATUS *codes, size_t n)
{
    for (const ISC_STATUS *p = status; p[0] == isc_arg_gds || p[0] == isc_arg_string || p[0] == isc_arg_number
         || p[0] == isc_arg_interpreted || p[0] == isc_arg_sql_state || p[0] == isc_arg_cstring;) {
        if (p[0] == isc_arg_gds)
            for (size_t i = 0; i < n; ++i)
                if (p[1] == codes[i])
                    return true;
        // A cstring cluster holds a tag, a length and a pointer, the others a tag and one value. A
        // wrong step would make the loop read a value as if it were a tag.
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The array length is deduced from the argument, so a code can be added to a table without
// touching a count.
template <size_t N>
bool Has(const ISC_STATUS *status, const ISC_STATUS (&codes)[N])
{
    return Contains(status, codes, N);
}

// Turns a failed call's status vector into the exception that the callers throw. It has to run
// before the same vector is passed to another API call, which would overwrite it.
EDBEngineError ErrorOf(const ISC_STATUS *status)
{
    QString text;
    // fb_interpret moves the pointer it is given on to the next message and returns 0 after the
    // last one, so it works on a copy and status stays at the start for the lookups below.
    const ISC_STATUS *p = status;
    char buf[512];
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(buf);
    }
    // Slot 0 holds the tag and slot 1 the primary code, which becomes the native code of the
    // exception.
    const qint64 code = status[1];
    TDBErrorKind kind = TDBErrorKind::Other;
    // The first match wins. A vector that carries both a network code and a lock code is therefore
    // reported as ServerGone.
    if (code == kLogin)
        kind = TDBErrorKind::UserPwdInvalid;
    else if (Has(status, kNetworkCodes))
        kind = TDBErrorKind::ServerGone;
    else if (Has(status, kLockCodes))
        kind = TDBErrorKind::RecordLocked;
    else if (Has(status, kUniqueCodes))
        kind = TDBErrorKind::UKViolated;
    else if (Has(status, kForeignCodes))
        kind = TDBErrorKind::FKViolated;
    else if (Has(status, kMissingCodes))
        kind = TDBErrorKind::ObjNotExists;
    return EDBEngineError(dtFirebird, kind, code, text);
}

// Appends one parameter block entry: the tag, a one-byte length, then the bytes. "UTF8" becomes
// the tag, 4, and four characters. The single length byte is why at most 255 bytes of a value go
// in.
void AddDpb(std::string &dpb, char tag, const QByteArray &value)
{
    dpb += tag;
    dpb += char(qMin<qsizetype>(value.size(), 255));
    dpb.append(value.constData(), size_t(qMin<qsizetype>(value.size(), 255)));
}

// Integers go in as four bytes, lowest first, whatever the byte order of the machine. A value of
// 300 gives the tag, 4, and then 44, 1, 0, 0.
void AddDpbInt(std::string &dpb, char tag, int value)
{
    dpb += tag;
    dpb += char(4);
    for (int i = 0; i < 4; ++i)
        dpb += char((value >> (8 * i)) & 0xff);
}

// Descriptor with its own buffers.
struct TSqlda {
    explicit TSqlda(int n) { Resize(n); }
    // Starts over with zeroed room for n entries, at least one, and drops the old descriptor and
    // buffers. Pointers taken from da, bufs or inds before the call are dead afterwards, so a
    // describe call has to follow. As n is passed by value, a caller may hand in da->sqld itself.
    void Resize(int n)
    {
        mem.assign(XSQLDA_LENGTH(qMax(1, n)), 0);
        da = reinterpret_cast<XSQLDA *>(mem.data());
        da->version = SQLDA_VERSION1;
        // sqln is the capacity we state; sqld is filled in by the server with the count it needs.
        // Prepare compares the two to see whether the descriptor was too small.
        da->sqln = short(qMax(1, n));
        bufs.assign(size_t(qMax(1, n)), {});
        inds.assign(size_t(qMax(1, n)), 0);
    }
    std::vector<char> mem;
    // Points into mem, so it must be set again whenever mem is reassigned, as Resize and
    // RunPrepared do.
    XSQLDA *da = nullptr;
    // Entry i is the storage behind sqldata of descriptor entry i, and inds[i] is its null
    // indicator, where a negative number means NULL.
    std::vector<std::vector<char>> bufs;
    std::vector<short> inds;
};

// Holds one attachment and at most one transaction. Execute and ExecuteArray both pass through
// InOwnTx, which either joins the transaction the caller started or wraps the work in a short one,
// and the statement itself always goes through Prepare and then RunPrepared. Failures of the API
// surface as EDBEngineError built by ErrorOf.
class TFirebirdBackend final : public TDBBackend {
public:
    ~TFirebirdBackend() override { Close(); }
    TDriverType DriverType() const override { return dtFirebird; }

    // Any earlier attachment is closed first, which rolls back its open transaction. Server "db1"
    // and Database "/data/a.fdb" become the target "db1:/data/a.fdb"; with no server the database
    // entry is used as it stands.
    void Open(const TDBParams &params) override
    {
        Close();
        const QString server = params.Value(QStringLiteral("Server"));
        const QString database = params.Value(QStringLiteral("Database"));
        Attach(server.isEmpty() ? database : server + QLatin1Char(':') + database, params);
    }

    // The transaction has to end before the detach, because Firebird refuses to detach while one
    // is active. Errors are not reported, since the destructor comes through here too, and the
    // zeroed handles make a second call do nothing.
    void Close() override
    {
        ISC_STATUS_ARRAY st;
        if (fTx) {
            isc_rollback_transaction(st, &fTx);
            fTx = 0;
        }
        if (fDb) {
            isc_detach_database(st, &fDb);
            fDb = 0;
        }
    }

    bool Connected() const override { return fDb != 0; }

    // Handles statements that cannot go through a prepared statement on an open attachment. True
    // means the statement has been dealt with, false that nothing was done with it.
    bool ExecuteSpecial(const QString &sql, const TDBParams &params) override
    {
        const QString t = sql.trimmed();
        // Both settings are fixed by this class, the dialect in the calls and the character set in
        // Attach, so the statements are accepted without being sent.
        if (t.startsWith(QLatin1String("SET SQL DIALECT"), Qt::CaseInsensitive)
            || t.startsWith(QLatin1String("SET NAMES"), Qt::CaseInsensitive))
            return true;
        if (!t.startsWith(QLatin1String("CREATE DATABASE"), Qt::CaseInsensitive))
            return false;
        // The new database takes the place of the current one, so the old attachment goes away
        // even if the creation then fails.
        Close();
        const QByteArray text = t.toUtf8();
        ISC_STATUS_ARRAY st;
        // CREATE DATABASE runs without an attachment: the call gets a null handle and fills it
        // with one to the new database.
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        if (isc_dsql_execute_immediate(st, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr))
            throw ErrorOf(st);
        // Attach again, so that the session speaks UTF-8 like every other.
        isc_detach_database(st, &db);
        // The path comes from the statement's first quoted literal, but user, password and the
        // other settings come from params and not from clauses in the statement.
        Attach(FirstLiteral(t), params);
        return true;
    }

    TDBResult Execute(const QString &sql, const std::vector<QVariant> &params) override
    {
        return InOwnTx([&] { return Run(sql, params); });
    }

    // Prepared once, run once per row.
    qint64 ExecuteArray(const QString &sql, std::span<const std::vector<QVariant>> rows) override
    {
        // Returns before any connection check, so an empty batch succeeds even when nothing is
        // attached.
        if (rows.empty())
            return 0;
        // The whole batch shares one transaction. If a row fails outside a caller's transaction,
        // the rows before it are rolled back with it.
        return InOwnTx([&] {
            TPrepared p;
            // The first row decides how large the input descriptor starts out and whether it is
            // described at all.
            Prepare(p, sql, rows.front().size());
            qint64 changed = 0;
            for (const auto &values : rows)
                changed += std::max<qint64>(RunPrepared(p, values).RowsAffected, 0);
            return changed;
        });
    }

    void StartTransaction(const TDBTxOptions &options) override { BeginTx(options.NoWait); }
    void Commit() override { CommitTx(); }
    // Without a transaction this does nothing. The handle is cleared even when the call fails, so
    // InTransaction is false afterwards either way.
    void Rollback() override
    {
        if (!fTx)
            return;
        ISC_STATUS_ARRAY st;
        if (isc_rollback_transaction(st, &fTx)) {
            fTx = 0;
            throw ErrorOf(st);
        }
        fTx = 0;
    }
    bool InTransaction() const override { return fTx != 0; }

private:
    // Returns the text between the first pair of single quotes, with doubled quotes turned into
    // one: from CREATE DATABASE 'a''b.fdb' it yields a'b.fdb. The result is empty when there is no
    // quote, and runs to the end of the text when the closing one is absent.
    static QString FirstLiteral(const QString &s)
    {
        const qsizetype a = s.indexOf(QLatin1Char('\''));
        if (a < 0)
            return {};
        QString out;
        for (qsizetype i = a + 1; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('\'')) {
                if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                    out += QLatin1Char('\'');
                    ++i;
                    continue;
                }
                break;
            }
            out += s[i];
        }
        return out;
    }

    // Builds the parameter block from the non-empty entries and attaches. It overwrites fDb, so
    // callers close the old attachment first.
    void Attach(const QString &target, const TDBParams &params)
    {
        std::string dpb;
        dpb += char(isc_dpb_version1);
        const QString user = params.Value(QStringLiteral("User_Name"));
        if (!user.isEmpty())
            AddDpb(dpb, isc_dpb_user_name, user.toUtf8());
        const QString pass = params.Value(QStringLiteral("Password"));
        if (!pass.isEmpty())
            AddDpb(dpb, isc_dpb_password, pass.toUtf8());
        // Set on every attach because statement text, values and column names are converted as
        // UTF-8 throughout this class.
        AddDpb(dpb, isc_dpb_lc_ctype, "UTF8");
        const QString role = params.Value(QStringLiteral("RoleName"));
        if (!role.isEmpty())
            AddDpb(dpb, isc_dpb_sql_role_name, role.toUtf8());
        const int timeout = params.IntValue(QStringLiteral("LoginTimeout"), 0);
        // With no positive timeout the entry is left out and the client library's own default
        // applies.
        if (timeout > 0)
            AddDpbInt(dpb, isc_dpb_connect_timeout, timeout);
        if (params.BoolValue(QStringLiteral("RequireTLS"), false))
            AddDpb(dpb, isc_dpb_config, "WireCrypt = Required");
        const QByteArray conn = target.toUtf8();
        ISC_STATUS_ARRAY st;
        if (isc_attach_database(st, short(conn.size()), conn.constData(), &fDb, short(dpb.size()), dpb.data())) {
            // Connected() looks only at this handle, so it must be null after a failed attach.
            fDb = 0;
            throw ErrorOf(st);
        }
    }

    // Work outside a caller's transaction runs in one of its own.
    template <class F>
    std::invoke_result_t<F &> InOwnTx(F work)
    {
        // Decided once, before the work starts, since fTx is set during the work in both cases and
        // could no longer tell whose transaction it is.
        const bool own = !fTx;
        if (own)
            BeginTx(true);
        try {
            // The result is complete before the commit. This matters for blobs, which ReadOutput
            // fetches through the transaction that is still open.
            auto r = work();
            if (own)
                CommitTx();
            return r;
        } catch (...) {
            // A failed CommitTx leaves fTx set, so it is rolled back here as well. A caller's
            // transaction is left open for the caller to end.
            if (own && fTx) {
                ISC_STATUS_ARRAY st;
                isc_rollback_transaction(st, &fTx);
                fTx = 0;
            }
            throw;
        }
    }

    // Starts a read-write snapshot transaction. noWait chooses between an immediate error and
    // waiting when another transaction holds a record. fTx must be null on entry.
    void BeginTx(bool noWait)
    {
        if (!fDb)
            throw EDBEngineError(dtFirebird, TDBErrorKind::ServerGone, 0, QStringLiteral("Not connected"));
        const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                            noWait ? char(isc_tpb_nowait) : char(isc_tpb_wait)};
        ISC_STATUS_ARRAY st;
        if (isc_start_transaction(st, &fTx, 1, &fDb, short(sizeof tpb), tpb))
            throw ErrorOf(st);
    }

    void CommitTx()
    {
        if (!fTx)
            return;
        ISC_STATUS_ARRAY st;
        // On failure the handle is kept, so that a rollback can still follow, from InOwnTx or from
        // the caller.
        if (isc_commit_transaction(st, &fTx))
            throw ErrorOf(st);
        fTx = 0;
    }

    // Asks the server what kind of statement was prepared. An answer of 0 equals none of the
    // statement types RunPrepared tests for, so such a statement is simply executed.
    int StatementType(isc_stmt_handle &stmt)
    {
        const char items[] = {isc_info_sql_stmt_type};
        char buf[16];
        ISC_STATUS_ARRAY st;
        if (isc_dsql_sql_info(st, &stmt, sizeof items, items, sizeof buf, buf))
            throw ErrorOf(st);
        if (buf[0] != isc_info_sql_stmt_type)
            return 0;
        // The reply is the item byte, a two-byte length and then the value, both numbers lowest
        // byte first. The bytes item, 4, 0, 1, 0, 0, 0 give a length of 4 and the type 1.
        const short len = short(isc_vax_integer(buf + 1, 2));
        return int(isc_vax_integer(buf + 3, len));
    }

    // Adds up the insert, update and delete counts of the last execution and skips other counts,
    // such as rows selected. Returns -1 if the server gives no such information.
    qint64 AffectedRows(isc_stmt_handle &stmt)
    {
        const char items[] = {isc_info_sql_records};
        char buf[64];
        ISC_STATUS_ARRAY st;
        if (isc_dsql_sql_info(st, &stmt, sizeof items, items, sizeof buf, buf) || buf[0] != isc_info_sql_records)
            return -1;
        qint64 total = 0;
        // The counters are nested inside one outer entry, whose item byte and two-byte length are
        // skipped here.
        const char *p = buf + 3;
        // A counter with a four-byte value takes 1 + 2 + 4 = 7 bytes, so the bound leaves room for
        // a whole one within the buffer.
        while (*p != isc_info_end && p < buf + sizeof buf - 7) {
            const char item = *p++;
            const short len = short(isc_vax_integer(p, 2));
            p += 2;
            const qint64 v = isc_vax_integer(p, len);
            p += len;
            if (item == isc_info_req_insert_count || item == isc_info_req_update_count
                || item == isc_info_req_delete_count)
                total += v;
        }
        return total;
    }

    // Stores the bytes as a new blob and returns its id, which BindInput then binds in place of
    // the data. The blob is created in fTx, the same transaction that runs the statement using the
    // id.
    ISC_QUAD WriteBlob(const QByteArray &data)
    {
        ISC_STATUS_ARRAY st;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        if (isc_create_blob2(st, &fDb, &fTx, &blob, &id, 0, nullptr))
            throw ErrorOf(st);
        // A segment length is an unsigned short, so the data goes in pieces: 100000 bytes make
        // three of 32768 and one of 1696. Empty data skips the loop and leaves an empty blob.
        for (qsizetype off = 0; off < data.size(); off += 32768) {
            const unsigned short n = static_cast<unsigned short>(qMin<qsizetype>(32768, data.size() - off));
            if (isc_put_segment(st, &blob, n, data.constData() + off)) {
                isc_cancel_blob(st, &blob);
                throw ErrorOf(st);
            }
        }
        if (isc_close_blob(st, &blob))
            throw ErrorOf(st);
        return id;
    }

    QByteArray ReadBlob(ISC_QUAD id)
    {
        ISC_STATUS_ARRAY st;
        isc_blob_handle blob = 0;
        if (isc_open_blob2(st, &fDb, &fTx, &blob, &id, 0, nullptr))
            throw ErrorOf(st);
        QByteArray out;
        char seg[32768];
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS rc = isc_get_segment(st, &blob, &got, sizeof seg, seg);
            // isc_segment means that the segment is longer than the buffer. The bytes received are
            // still valid, and the next call continues with the rest.
            if (rc != 0 && rc != isc_segment)
                break;
            out.append(seg, got);
        }
        isc_close_blob(st, &blob);
        return out;
    }

    // Describes the value by its own type instead of the parameter's and leaves the conversion to
    // the server. v then points into buf and ind, which have to stay put until the execution is
    // over.
    void BindInput(XSQLVAR &v, std::vector<char> &buf, short &ind, const QVariant &value)
    {
        // The low bit of sqltype only says that NULL is allowed; the type itself is in the other
        // bits.
        const short base = short(v.sqltype & ~1);
        v.sqlind = &ind;
        ind = 0;
        // NULL keeps the described type and is signalled by the indicator. The buffer is allocated
        // all the same, so sqldata points at real memory, with two bytes to spare for a length
        // prefix.
        if (value.isNull()) {
            ind = -1;
            v.sqltype = short(base | 1);
            buf.assign(size_t(qMax<short>(v.sqllen, 8)) + 2, 0);
            v.sqldata = buf.data();
            return;
        }
        auto setRaw = [&](short type, const void *p, size_t n) {
            v.sqltype = short(type | 1);
            // The described scale belongs to the column. With a scale of -2 left in place, the
            // integer 5 would be taken as 0.05.
            v.sqlscale = 0;
            buf.assign(static_cast<const char *>(p), static_cast<const char *>(p) + n);
            v.sqldata = buf.data();
            v.sqllen = short(n);
        };
        // Tested before the value's type, because a blob parameter takes a blob id whatever the
        // value holds. Anything but a byte array is stored as UTF-8 text.
        if (base == SQL_BLOB) {
            const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                             : value.toString().toUtf8();
            const ISC_QUAD id = WriteBlob(bytes);
            const short sub = v.sqlsubtype;
            setRaw(SQL_BLOB, &id, sizeof id);
            v.sqlsubtype = sub;
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool: {
            const ISC_INT64 i = value.toLongLong();
            setRaw(SQL_INT64, &i, sizeof i);
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            setRaw(SQL_DOUBLE, &d, sizeof d);
            return;
        }
        case QMetaType::QDateTime: {
            // Times are sent in UTC, and ReadOutput labels them as UTC when they come back. struct
            // tm counts years from 1900 and months from 0, so March 2024 is 124 and 2.
            const QDateTime dt = value.toDateTime().toUTC();
            struct tm t {};
            t.tm_year = dt.date().year() - 1900;
            t.tm_mon = dt.date().month() - 1;
            t.tm_mday = dt.date().day();
            t.tm_hour = dt.time().hour();
            t.tm_min = dt.time().minute();
            t.tm_sec = dt.time().second();
            ISC_TIMESTAMP ts;
            isc_encode_timestamp(&t, &ts);
            setRaw(SQL_TIMESTAMP, &ts, sizeof ts);
            return;
        }
        default: {
            const QByteArray text = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                            : value.toString().toUtf8();
            v.sqltype = short(SQL_TEXT | 1);
            v.sqlscale = 0;
            v.sqlsubtype = 4; // UTF8
            buf.assign(text.constData(), text.constData() + text.size());
            // The extra byte is not counted in sqllen. It keeps the buffer from being empty, so
            // sqldata is a real pointer for an empty text too.
            buf.push_back('\0');
            v.sqldata = buf.data();
            v.sqllen = short(text.size());
        }
        }
    }

    // Converts the current contents of one output buffer. It has to be called before the next
    // fetch, which reuses the buffer, and for blobs while the transaction is open.
    QVariant ReadOutput(const XSQLVAR &v)
    {
        if ((v.sqltype & 1) && v.sqlind && *v.sqlind < 0)
            return {};
        const short type = short(v.sqltype & ~1);
        const char *d = v.sqldata;
        // NUMERIC and DECIMAL arrive as integers with a negative scale: 1234 with scale -2 is
        // returned as the double 12.34. Without a scale the integer is returned unchanged.
        auto scaled = [&](qint64 raw) -> QVariant {
            if (v.sqlscale >= 0)
                return raw;
            double f = double(raw);
            for (int i = 0; i < -v.sqlscale; ++i)
                f /= 10.0;
            return f;
        };
        switch (type) {
        case SQL_TEXT: {
            QString s = QString::fromUtf8(d, v.sqllen);
            // CHAR values come padded with blanks to the full column length, so trailing blanks
            // are removed, including those that were stored on purpose.
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            return s;
        }
        case SQL_VARYING: {
            const unsigned short len = *reinterpret_cast<const unsigned short *>(d);
            return QString::fromUtf8(d + 2, len);
        }
        case SQL_SHORT: return scaled(*reinterpret_cast<const short *>(d));
        case SQL_LONG: return scaled(*reinterpret_cast<const ISC_LONG *>(d));
        case SQL_INT64: return scaled(*reinterpret_cast<const ISC_INT64 *>(d));
        case SQL_FLOAT: return double(*reinterpret_cast<const float *>(d));
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return *reinterpret_cast<const double *>(d);
        case SQL_BOOLEAN: return bool(*d);
        case SQL_TIMESTAMP: {
            struct tm t {};
            isc_decode_timestamp(reinterpret_cast<const ISC_TIMESTAMP *>(d), &t);
            // The time part counts ten-thousandths of a second and struct tm has no place for
            // fractions, so the milliseconds are worked out separately: a remainder of 1234 gives
            // 123.
            const int ms = int(reinterpret_cast<const ISC_TIMESTAMP *>(d)->timestamp_time % 10000) / 10;
            return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                             QTime(t.tm_hour, t.tm_min, t.tm_sec, ms), QTimeZone::utc());
        }
        case SQL_TYPE_DATE: {
            struct tm t {};
            isc_decode_sql_date(reinterpret_cast<const ISC_DATE *>(d), &t);
            return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        }
        case SQL_TYPE_TIME: {
            struct tm t {};
            isc_decode_sql_time(reinterpret_cast<const ISC_TIME *>(d), &t);
            return QTime(t.tm_hour, t.tm_min, t.tm_sec);
        }
        case SQL_BLOB: {
            const QByteArray bytes = ReadBlob(*reinterpret_cast<const ISC_QUAD *>(d));
            // Subtype 1 is text and becomes a string; other blobs are handed over as bytes.
            return v.sqlsubtype == 1 ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
        }
        default: return {};
        }
    }

    // Points the described columns at their buffers and indicators. Runs after the last describe
    // call, because Resize would throw these pointers away.
    static void AllocOutput(TSqlda &out)
    {
        for (int i = 0; i < out.da->sqld; ++i) {
            XSQLVAR &v = out.da->sqlvar[i];
            size_t size = size_t(v.sqllen);
            // For VARYING, sqllen is the longest text alone, and the two-byte length in front of
            // it needs its own room.
            if ((v.sqltype & ~1) == SQL_VARYING)
                size += 2;
            out.bufs[size_t(i)].assign(qMax<size_t>(size, 8), 0);
            v.sqldata = out.bufs[size_t(i)].data();
            v.sqlind = &out.inds[size_t(i)];
        }
    }

    // A prepared statement with its descriptions; dropped with the object.
    struct TPrepared {
        isc_stmt_handle stmt = 0;
        // Room for 20 columns lets most result sets be described by the prepare call itself,
        // without a second request.
        TSqlda out{20};
        TSqlda in{1};
        std::vector<char> described;  // the input description as the server gave it
        int type = 0;
        // Also runs when Prepare throws halfway. Where a TPrepared is local to the work given to
        // InOwnTx, the statement is dropped before the commit.
        ~TPrepared()
        {
            ISC_STATUS_ARRAY x;
            if (stmt)
                isc_dsql_free_statement(x, &stmt, DSQL_drop);
        }
    };

    // Fills p in a fixed order: statement handle, output description and buffers, input
    // description, type. It needs a running transaction.
    void Prepare(TPrepared &p, const QString &sql, size_t paramCount)
    {
        ISC_STATUS_ARRAY st;
        if (isc_dsql_allocate_statement(st, &fDb, &p.stmt))
            throw ErrorOf(st);
        const QByteArray text = sql.toUtf8();
        if (isc_dsql_prepare(st, &fTx, &p.stmt, 0, text.constData(), SQL_DIALECT_V6, p.out.da))
            throw ErrorOf(st);
        // With 35 columns the server sets sqld to 35 while sqln is 20 and describes none of the
        // rest, so the descriptor is enlarged and described again.
        if (p.out.da->sqld > p.out.da->sqln) {
            p.out.Resize(p.out.da->sqld);
            if (isc_dsql_describe(st, &p.stmt, SQL_DIALECT_V6, p.out.da))
                throw ErrorOf(st);
        }
        AllocOutput(p.out);
        // paramCount is only a first guess at the size; the server's own count in sqld decides.
        // Without values the input stays undescribed.
        if (paramCount > 0) {
            p.in.Resize(int(paramCount));
            if (isc_dsql_describe_bind(st, &p.stmt, SQL_DIALECT_V6, p.in.da))
                throw ErrorOf(st);
            if (p.in.da->sqld > p.in.da->sqln) {
                p.in.Resize(p.in.da->sqld);
                if (isc_dsql_describe_bind(st, &p.stmt, SQL_DIALECT_V6, p.in.da))
                    throw ErrorOf(st);
            }
            p.described = p.in.mem;
        }
        p.type = StatementType(p.stmt);
    }

    // One execution of a prepared statement with its values.
    TDBResult RunPrepared(TPrepared &p, const std::vector<QVariant> &params)
    {
        ISC_STATUS_ARRAY st;
        isc_stmt_handle &stmt = p.stmt;
        TSqlda &out = p.out;
        XSQLDA *inDa = nullptr;
        if (!params.empty()) {
            // Binding rewrites the types; every execution starts from the description.
            p.in.mem = p.described;
            // The assignment may have moved mem to other storage, so da is taken from it anew.
            p.in.da = reinterpret_cast<XSQLDA *>(p.in.mem.data());
            for (int i = 0; i < p.in.da->sqld; ++i) {
                // The loop follows the server's parameter count: missing values are bound as NULL
                // and surplus ones are ignored.
                const QVariant v = size_t(i) < params.size() ? params[size_t(i)] : QVariant();
                BindInput(p.in.da->sqlvar[i], p.in.bufs[size_t(i)], p.in.inds[size_t(i)], v);
            }
            inDa = p.in.da;
        }

        const int type = p.type;
        TDBResult r;
        // Such a statement, for example INSERT ... RETURNING, delivers its single row together
        // with the execution and opens no cursor, so there is nothing to fetch.
        if (type == isc_info_sql_stmt_exec_procedure && out.da->sqld > 0) {
            if (isc_dsql_execute2(st, &fTx, &stmt, SQL_DIALECT_V6, inDa, out.da))
                throw ErrorOf(st);
            r.HasRows = true;
            FillColumns(r, out);
            std::vector<QVariant> row;
            for (int i = 0; i < out.da->sqld; ++i)
                row.push_back(ReadOutput(out.da->sqlvar[i]));
            r.Rows.push_back(std::move(row));
            r.RowsAffected = AffectedRows(stmt);
            return r;
        }
        if (isc_dsql_execute(st, &fTx, &stmt, SQL_DIALECT_V6, inDa))
            throw ErrorOf(st);
        if (out.da->sqld > 0 && (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd)) {
            r.HasRows = true;
            FillColumns(r, out);
            for (;;) {
                const ISC_STATUS rc = isc_dsql_fetch(st, &stmt, SQL_DIALECT_V6, out.da);
                // 100 is the fetch call's answer for no more rows; any other nonzero result is an
                // error.
                if (rc == 100)
                    break;
                if (rc)
                    throw ErrorOf(st);
                std::vector<QVariant> row;
                row.reserve(size_t(out.da->sqld));
                for (int i = 0; i < out.da->sqld; ++i)
                    row.push_back(ReadOutput(out.da->sqlvar[i]));
                r.Rows.push_back(std::move(row));
            }
            // The cursor closes so that the statement can run again.
            isc_dsql_free_statement(st, &stmt, DSQL_close);
            r.RowsAffected = qint64(r.Rows.size());
            return r;
        }
        r.RowsAffected = AffectedRows(stmt);
        return r;
    }

    TDBResult Run(const QString &sql, const std::vector<QVariant> &params)
    {
        TPrepared p;
        Prepare(p, sql, params.size());
        return RunPrepared(p, params);
    }

    static void FillColumns(TDBResult &r, const TSqlda &out)
    {
        for (int i = 0; i < out.da->sqld; ++i) {
            const XSQLVAR &v = out.da->sqlvar[i];
            // The name is not zero-terminated, so its length must be passed along.
            r.Columns << QString::fromUtf8(v.aliasname, v.aliasname_length);
        }
    }

    isc_db_handle fDb = 0;
    // Nonzero during a caller's transaction and during the short ones of InOwnTx.
    isc_tr_handle fTx = 0;
};

} // namespace

// The object starts out unattached; Open, or a CREATE DATABASE through ExecuteSpecial, connects
// it.
std::unique_ptr<TDBBackend> CreateFirebirdBackend()
{
    return std::make_unique<TFirebirdBackend>();
}

} // namespace bvx
