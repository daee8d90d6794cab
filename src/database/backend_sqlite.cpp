// SQLite client over SQLCipher's C API.
//
// Encrypted files use SQLCipher's page encryption (AES-256-CBC with HMAC);
// the cipher settings are pinned so that files written by one build open in
// the next: kdf_iter 64000, cipher_page_size 4096.

#define SQLITE_HAS_CODEC 1
#include "database/db_backend.h"
#include "database/sqlite_keys.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <sqlite3.h>

#include <map>

namespace bvx {
namespace {

// An encrypted file can only be read with the settings it was written with. Changing either value
// would shut out existing files.
constexpr int kKdfIter = kSQLiteKdfIter;
constexpr int kCipherPageSize = kSQLiteCipherPageSize;

// Takes an extended result code, whose low byte is the primary code. A unique violation is 2067,
// and 2067 & 0xff is 19, SQLITE_CONSTRAINT; the full value then tells unique, primary key and
// foreign key apart.
TDBErrorKind KindOf(int ext, const char *msg)
{
    const int primary = ext & 0xff;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TDBErrorKind::RecordLocked;
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
            return TDBErrorKind::UKViolated;
        if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
            return TDBErrorKind::FKViolated;
        return TDBErrorKind::Other;
    // A missing table or column has no code of its own, so only the beginning of the message can
    // identify it. A null msg gives Other.
    case SQLITE_ERROR:
        if (msg && (qstrncmp(msg, "no such table", 13) == 0 || qstrncmp(msg, "no such column", 14) == 0))
            return TDBErrorKind::ObjNotExists;
        return TDBErrorKind::Other;
    case SQLITE_AUTH:
        return TDBErrorKind::UserPwdInvalid;
    default:
        return TDBErrorKind::Other;
    }
}

class TSQLiteBackend final : public TDBBackend {
public:
    ~TSQLiteBackend() override { Close(); }
    TDriverType DriverType() const override { return dtSQLite; }

    void Open(const TDBParams &params) override
    {
        // The cached statements belong to the old connection and must not survive into the new
        // one.
        Close();
        const QString path = params.Value(QStringLiteral("Database"));
        // A missing OpenMode, like any value other than ReadOnly and ReadWrite, opens for writing
        // and creates the file if needed.
        const QString mode = params.Value(QStringLiteral("OpenMode"), QStringLiteral("CreateUTF8"));
        int flags = SQLITE_OPEN_FULLMUTEX;
        if (mode.compare(QLatin1String("ReadOnly"), Qt::CaseInsensitive) == 0)
            flags |= SQLITE_OPEN_READONLY;
        else if (mode.compare(QLatin1String("ReadWrite"), Qt::CaseInsensitive) == 0)
            flags |= SQLITE_OPEN_READWRITE;
        else
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        const QByteArray file = path.toUtf8();
        // A lambda because the file may have to be opened twice, the second time for another key.
        const auto openFile = [&] {
            sqlite3 *db = nullptr;
            const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
            if (rc != SQLITE_OK) {
                // SQLite usually hands back a connection even when opening fails, and it carries
                // the message. It is null only when memory ran out. Text and code are copied out
                // before that connection is closed.
                const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
                const int ext = db ? sqlite3_extended_errcode(db) : rc;
                sqlite3_close_v2(db);
                throw EDBEngineError(dtSQLite, KindOf(ext, nullptr), ext,
                                     msg + QStringLiteral(" (") + path + QLatin1Char(')'));
            }
            // Only a successfully opened handle reaches fDb. Extended codes are switched on for
            // KindOf(), which needs them to tell the constraint errors apart.
            fDb = db;
            sqlite3_extended_result_codes(fDb, 1);
        };
        openFile();
        try {
            const QString encrypt = params.Value(QStringLiteral("Encrypt"));
            const QByteArray key = params.Value(QStringLiteral("Password")).toUtf8();
            // Encryption takes both an Encrypt value other than "No" and a password. A password
            // alone opens the file as a plain one.
            const bool encrypted = !encrypt.isEmpty()
                                   && encrypt.compare(QLatin1String("No"), Qt::CaseInsensitive) != 0 && !key.isEmpty();
            // The key has to be set before the first page is read, and the two settings directly
            // after it, as they take part in that first read. sqlite3_key itself does not notice a
            // wrong key.
            const auto useKey = [&](const QByteArray &k) {
                if (sqlite3_key(fDb, k.constData(), int(k.size())) != SQLITE_OK)
                    Fail();
                Exec(QStringLiteral("PRAGMA kdf_iter = %1").arg(kKdfIter));
                Exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(kCipherPageSize));
            };
            const QByteArray given = encrypted ? SQLiteCipherKey(key) : key;
            if (encrypted)
                useKey(given);
            // Reading the schema proves the key (26 "file is not a database").
            try {
                Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            } catch (const EDBEngineError &) {
                // A test program's raw key does not read a file written with
                // the real derivation: the password as it is, once more.
                if (given == key)
                    throw;
                // The second key gets a fresh connection, since the first has already tried to
                // read the file. If this attempt fails too, its error is the one the caller sees.
                Close();
                openFile();
                useKey(key);
                Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            }
            const QString locking = params.Value(QStringLiteral("LockingMode"));
            if (!locking.isEmpty())
                Exec(QStringLiteral("PRAGMA locking_mode = ") + SafePragmaValue(locking));
            const QString advanced = params.Value(QStringLiteral("SQLiteAdvanced"));
            for (const QString &entry : advanced.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qsizetype eq = entry.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    continue;
                const QString name = SafePragmaValue(entry.left(eq));
                const QString value = SafePragmaValue(entry.mid(eq + 1));
                // SafePragmaValue() returns empty for unacceptable text: "journal mode=WAL" is
                // dropped because of the space in the name.
                if (name.isEmpty() || value.isEmpty())
                    continue;
                try {
                    Exec(QStringLiteral("PRAGMA %1 = %2").arg(name, value));
                } catch (const EDBEngineError &) {
                    // an unknown tuning value is not a reason to refuse the file
                }
            }
            // SQLite sets foreign key enforcement per connection. Coming last, this overrides a
            // foreign_keys entry in SQLiteAdvanced.
            Exec(QStringLiteral("PRAGMA foreign_keys = 1"));
        } catch (...) {
            // Any failure after opening leaves the object closed, so Connected() never reports a
            // half-prepared connection.
            Close();
            throw;
        }
    }

    void Close() override
    {
        // Statements go before their connection: sqlite3_close_v2 would otherwise keep the
        // connection alive until the last one is finalized.
        for (auto &entry : fCache)
            sqlite3_finalize(entry.second);
        fCache.clear();
        if (fDb) {
            sqlite3_close_v2(fDb);
            fDb = nullptr;
        }
    }

    bool Connected() const override { return fDb != nullptr; }

    // Accepts several statements in one text. They run in order and draw their values from one
    // shared list; the last one that returns columns supplies the rows.
    TDBResult Execute(const QString &sql, const std::vector<QVariant> &params) override
    {
        TDBResult result;
        // The exact UTF-8 text is the cache key, so a different space or letter case makes a
        // separate entry.
        const QByteArray text = sql.toUtf8();
        // A statement text seen before runs on its kept prepared statement.
        if (auto it = fCache.find(text); it != fCache.end()) {
            sqlite3_stmt *stmt = it->second;
            size_t next = 0;
            const qint64 changes = Run(stmt, params, next, result);
            result.RowsAffected = result.HasRows ? qint64(result.Rows.size()) : changes;
            return result;
        }
        const char *tail = text.constData();
        const char *end = tail + text.size();
        // The position in params carries over from statement to statement: with two placeholders
        // in the first and one in the second, the second takes params[2].
        size_t next = 0;
        qint64 changes = 0;
        while (tail < end) {
            sqlite3_stmt *stmt = nullptr;
            const char *rest = nullptr;
            // Prepares just the first statement of what is left and sets rest behind it. Each is
            // prepared after its predecessors ran, so an INSERT can use a table created earlier in
            // the same text.
            if (sqlite3_prepare_v2(fDb, tail, int(end - tail), &stmt, &rest) != SQLITE_OK)
                Fail();
            // True when this statement is all the text holds. Only then may the text be a cache
            // key, since a cache hit runs a single statement.
            const bool whole = tail == text.constData() && IsBlank(rest, end);
            tail = rest;
            // A stretch with nothing but blanks or a comment yields no statement.
            if (!stmt)
                continue;
            // Only statements with values are kept: those are the ones that
            // repeat, and texts without values (DDL, ATTACH) stay short-lived.
            if (whole && !params.empty() && fCache.size() < kCacheSize) {
                // From here the cache owns the statement, even if Run() throws. Nothing is
                // evicted: once 64 texts are kept, further ones are prepared anew each time.
                fCache.emplace(text, stmt);
                changes += Run(stmt, params, next, result);
                continue;
            }
            // A statement that is not kept is finalized here, also when Run() throws.
            struct Finalizer {
                sqlite3_stmt *s;
                ~Finalizer() { sqlite3_finalize(s); }
            } fin{stmt};
            changes += Run(stmt, params, next, result);
        }
        result.RowsAffected = result.HasRows ? qint64(result.Rows.size()) : changes;
        return result;
    }

    void StartTransaction(const TDBTxOptions &) override
    {
        // A plain BEGIN is deferred in SQLite: locks are taken when the first statement reads or
        // writes.
        Exec(QStringLiteral("BEGIN"));
    }
    void Commit() override { Exec(QStringLiteral("COMMIT")); }
    void Rollback() override { Exec(QStringLiteral("ROLLBACK")); }
    // Asks SQLite itself, so a BEGIN run through Execute() counts, and so does a rollback SQLite
    // made on its own after an error.
    bool InTransaction() const override { return fDb && !sqlite3_get_autocommit(fDb); }
    QVariant LastInsertId() override { return qint64(sqlite3_last_insert_rowid(fDb)); }
    // The handle stays owned by this object and is invalid after Close().
    sqlite3 *SQLiteHandle() override { return fDb; }

private:
    // Kept prepared statements: one per statement text, up to this many.
    static constexpr size_t kCacheSize = 64;

    // Semicolons count as blank, comments do not: "SELECT ?;" plus a newline can be cached, the
    // same text with a trailing comment cannot.
    static bool IsBlank(const char *p, const char *end)
    {
        for (; p && p < end; ++p)
            if (!(*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ';'))
                return false;
        return true;
    }

    // Binds the next values, steps to the end and leaves the statement reset
    // for its next use; answers the rows changed.
    qint64 Run(sqlite3_stmt *stmt, const std::vector<QVariant> &params, size_t &next, TDBResult &result)
    {
        // Runs on errors as well. A statement left in mid-step could keep its lock on the
        // database, and old bindings would keep their copies of the values.
        struct Resetter {
            sqlite3_stmt *s;
            ~Resetter()
            {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            // Placeholders beyond the supplied values are bound as NULL.
            const QVariant v = next < params.size() ? params[next] : QVariant();
            ++next;
            Bind(stmt, i, v);
        }
        const int cols = sqlite3_column_count(stmt);
        if (cols > 0) {
            // Discards the rows of an earlier statement in the same text.
            result = TDBResult();
            result.HasRows = true;
            for (int c = 0; c < cols; ++c)
                result.Columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
        }
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            // Fail() reads the error before the Resetter touches the statement.
            if (rc != SQLITE_ROW)
                Fail();
            std::vector<QVariant> row;
            row.reserve(size_t(cols));
            for (int c = 0; c < cols; ++c)
                row.push_back(Column(stmt, c));
            result.Rows.push_back(std::move(row));
        }
        // Statements with columns add nothing here; Execute() reports their number of rows
        // instead.
        return cols == 0 ? sqlite3_changes(fDb) : 0;
    }

    // Pragma names and values of the connection definition: words, numbers
    // and signs only, so a definition cannot smuggle in a statement.
    static QString SafePragmaValue(const QString &v)
    {
        const QString t = v.trimmed();
        // One unsuitable character rejects the whole value; nothing is cut out or escaped.
        for (QChar c : t)
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')))
                return {};
        return t;
    }

    // Passes no values, so these statements never enter the cache, and any rows are dropped.
    void Exec(const QString &sql) { Execute(sql, {}); }

    // Call it right after the failing call, because the next call on the connection may replace
    // code and message. The text is copied into the exception.
    [[noreturn]] void Fail()
    {
        const int ext = sqlite3_extended_errcode(fDb);
        const char *msg = sqlite3_errmsg(fDb);
        throw EDBEngineError(dtSQLite, KindOf(ext, msg), ext, QString::fromUtf8(msg));
    }

    void Bind(sqlite3_stmt *stmt, int i, const QVariant &v)
    {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::QByteArray: {
                // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; this local array
                // is gone before the statement is stepped.
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, i, v.toDouble());
                break;
            // UTC in the layout of SQLite's own CURRENT_TIMESTAMP, so stored times sort correctly
            // as text.
            case QMetaType::QDateTime: {
                const QByteArray t = v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
                rc = sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            Fail();
    }

    // SQLite types each value, not the column, so one column may give different QVariant types
    // from row to row.
    static QVariant Column(sqlite3_stmt *stmt, int c)
    {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: return qint64(sqlite3_column_int64(stmt, c));
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, c);
        case SQLITE_BLOB: {
            const void *p = sqlite3_column_blob(stmt, c);
            return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt, c));
        }
        case SQLITE_NULL: return QVariant();
        default: {
            // The text is fetched before its length, because a conversion to UTF-8 can change the
            // byte count. SQLite's buffer lasts only until the next step, so the string takes a
            // copy.
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            return QString::fromUtf8(p, sqlite3_column_bytes(stmt, c));
        }
        }
    }

    sqlite3 *fDb = nullptr;
    // Owns its statements, all of them prepared on fDb.
    std::map<QByteArray, sqlite3_stmt *> fCache;
};

} // namespace

std::unique_ptr<TDBBackend> CreateSQLiteBackend()
{
    return std::make_unique<TSQLiteBackend>();
}

} // namespace bvx
