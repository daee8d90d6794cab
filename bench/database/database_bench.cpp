// Node inserts against a bare prepared loop (SQLite, MariaDB), template
// expansion against statement preparation, and opening small and large
// SQLite phrase files.
//
// The MariaDB pair needs the server of scripts/test.d/20-mariadb.sh: source
// it with BVX_TEST_TMP set, so that BVX_TEST_MYSQL_* are exported.

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "database/sql_template.h"
#include "database/sqlite_functions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <mysql.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace bvx;

namespace {

constexpr int kFolders = 10000;

// Made at first use and removed with its contents at exit, so the database files in it serve every
// benchmark of the run.
QTemporaryDir &TempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString TempPath(const QString &name)
{
    return TempDir().filePath(name);
}

// Ids are made in bulk so that callers can do it while the timer is paused; GUID generation is no
// part of the insert cost.
std::vector<QString> NewIds(int n)
{
    std::vector<QString> ids;
    ids.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        ids.push_back(NewGUIDText());
    return ids;
}

QString RootId(TAnyDBData &db)
{
    // The query object is shared with other helpers, so parameters left by an earlier statement
    // are dropped first.
    db.Query.ClearParams();
    db.Query.Open(QStringLiteral("SELECT id FROM data WHERE datatype = 2"));
    return db.Query.AsString(0);
}

void DropFolders(TAnyDBData &db)
{
    db.Query.ClearParams();
    // The benchmarks insert their folders with datatype 3, while the root that RootId finds has
    // datatype 2 and survives, so its id stays usable in the next iteration.
    db.Query.ExecSQL(QStringLiteral("DELETE FROM data WHERE datatype = 3"));
}

// ---- InsertDataRow of 10k folders against a bare prepared loop ----------

struct TServerLogin {
    QString Host, User, Password;
    // Only the host decides; an empty user or password is passed on as it is.
    bool Valid() const { return !Host.isEmpty(); }
};

TServerLogin MariaDBLogin()
{
    // A variable that is not set gives an empty string, so without a host the login is not valid
    // and the MariaDB benchmarks report that they have no database.
    return {qEnvironmentVariable("BVX_TEST_MYSQL_HOST"), qEnvironmentVariable("BVX_TEST_MYSQL_USER"),
            qEnvironmentVariable("BVX_TEST_MYSQL_PASSWORD")};
}

// A phrase database of the kind, created once per process.
TAnyDBData *PhraseDB(TDriverType driver)
{
    // Indexed by the driver value, which therefore has to stay below 4. An opened database is kept
    // for later calls; a failed one is reset, so the next call tries again.
    static std::unique_ptr<TAnyDBData> dbs[4];
    auto &db = dbs[driver];
    if (db)
        return db.get();
    db = std::make_unique<TAnyDBData>();
    int r = 2;
    if (driver == dtSQLite) {
        r = db->OpenPhrasesDatabase(TempPath(QStringLiteral("insert.qozdb")), QStringLiteral("owner"), QString(),
                                    false, dtSQLite, true, true, {}, QString(), QString(), QString(), false);
    } else {
        const TServerLogin l = MariaDBLogin();
        if (!l.Valid()) {
            db.reset();
            return nullptr;
        }
        // Joins the host and a database name of "bvx_bench_" and ten random hex digits, so that
        // separate runs do not meet in one database. Id128 gives the UUID without braces and
        // dashes.
        const QString path = l.Host + QStringLiteral(":bvx_bench_")
            + QUuid::createUuid().toString(QUuid::Id128).left(10);
        auto open = [&] {
            return db->OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtMySQL, true, true, {},
                                           QString(), l.User, l.Password, false);
        };
        r = open();
        // One result of 0 is not enough for MariaDB: the same call is made a second time on the
        // same object, and that second result decides.
        if (r == 0)
            r = open();
    }
    // 0 is the only result taken as success, for both drivers.
    if (r != 0) {
        db.reset();
        return nullptr;
    }
    return db.get();
}

void BM_InsertDataRowFolders(benchmark::State &state)
{
    const TDriverType driver = TDriverType(state.range(0));
    TAnyDBData *db = PhraseDB(driver);
    if (!db) {
        state.SkipWithError("no database (MariaDB: source scripts/test.d/20-mariadb.sh)");
        return;
    }
    const QString root = RootId(*db);
    for (auto _ : state) {
        // Making the ids and, further down, deleting the folders are kept out of the time. What
        // remains is the transaction with its 10,000 calls and the commit.
        state.PauseTiming();
        const std::vector<QString> ids = NewIds(kFolders);
        state.ResumeTiming();
        db->Transaction.StartTransaction();
        for (int i = 0; i < kFolders; ++i) {
            QString newId;
            // Round 7 adds "folder 7" below the root with the seventh prepared id counted from 0.
            // The 3 is the datatype that DropFolders deletes.
            if (!InsertDataRow(db->Query, QStringLiteral("folder %1").arg(i), ids[size_t(i)], root, 1, -1, i, 3, true,
                               newId)) {
                state.SkipWithError("InsertDataRow failed");
                return;
            }
        }
        // Commits only a transaction that is still open after the inserts.
        if (db->Transaction.Active())
            db->Transaction.Commit();
        state.PauseTiming();
        // Each iteration begins without folders; otherwise the table would grow by 10,000 rows a
        // time and later iterations would insert into a larger index.
        DropFolders(*db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFolders);
}
// Real time is reported because part of the work is waiting for the disk or the server, which the
// CPU time of this process does not show.
BENCHMARK(BM_InsertDataRowFolders)->Arg(dtSQLite)->Arg(dtMySQL)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same three rows per folder (data, folders, datausers for "*"), three
// statements prepared once, values bound, one transaction.
void BM_BarePreparedLoopSQLite(benchmark::State &state)
{
    // The same cached database as in the InsertDataRow benchmark, so both write to one file under
    // the same settings.
    TAnyDBData *db = PhraseDB(dtSQLite);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    const QString root = RootId(*db);
    // Looked up, or inserted, once before the loop; the rights rows only bind the number.
    const qint64 everyone = GetUserIdOrInsert(db->Query, QStringLiteral("*"));
    sqlite3 *h = db->Database.SQLiteHandle();
    const char *sql[3] = {
        "INSERT INTO data (editlid, id, pid, owner, lastmoduser, datatype, pos, \"desc\") "
        "VALUES(1, ?, ?, ?, ?, ?, ?, ?)",
        "INSERT INTO folders (id) VALUES (?)",
        "INSERT INTO datausers (uid, id, rights) VALUES(?, ?, 2)"};
    sqlite3_stmt *st[3] = {};
    // Preparing once is the point of this baseline: the loop pays for binding and stepping, not
    // for parsing SQL.
    for (int i = 0; i < 3; ++i)
        sqlite3_prepare_v2(h, sql[i], -1, &st[i], nullptr);
    const QByteArray rootUtf8 = root.toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<QString> ids = NewIds(kFolders);
        state.ResumeTiming();
        // Without an explicit transaction SQLite would commit after each statement, 30,000 times
        // an iteration.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kFolders; ++i) {
            const QByteArray id = ids[size_t(i)].toUtf8();
            const QByteArray desc = QStringLiteral("folder %1").arg(i).toUtf8();
            // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy of the
            // bytes, so the byte arrays may go away after the round.
            sqlite3_bind_text(st[0], 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st[0], 2, rootUtf8.constData(), int(rootUtf8.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st[0], 3, 1);
            sqlite3_bind_int64(st[0], 4, 1);
            sqlite3_bind_int64(st[0], 5, 3);
            sqlite3_bind_int64(st[0], 6, i);
            sqlite3_bind_text(st[0], 7, desc.constData(), int(desc.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st[1], 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st[2], 1, everyone);
            sqlite3_bind_text(st[2], 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            // Runs in array order: the data row, its folders row, then the rights row that uses
            // the same id.
            for (sqlite3_stmt *s : st) {
                if (sqlite3_step(s) != SQLITE_DONE) {
                    state.SkipWithError(sqlite3_errmsg(h));
                    return;
                }
                // A stepped statement must be reset before new values can be bound to it in the
                // next round.
                sqlite3_reset(s);
            }
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        DropFolders(*db);
        state.ResumeTiming();
    }
    for (sqlite3_stmt *s : st)
        sqlite3_finalize(s);
    // Counts folders, not rows: the three rows of a folder are one item, as in the InsertDataRow
    // benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kFolders);
}
BENCHMARK(BM_BarePreparedLoopSQLite)->Unit(benchmark::kMillisecond)->UseRealTime();

// A libmariadb binary-protocol statement with its bound buffers.
struct TMyStmt {
    // Binds holds pointers into the other vectors of the same object and the destructor closes
    // Stmt, so an object is used where it was made and not copied.
    MYSQL_STMT *Stmt = nullptr;
    std::vector<MYSQL_BIND> Binds;
    std::vector<std::string> Texts;
    std::vector<unsigned long> Lengths;
    std::vector<long long> Ints;

    // One letter for each placeholder, in order. "ssiiiis" makes parameters 0, 1 and 6 text and 2
    // to 5 integers; the index counts from 0 here, unlike in SQLite's bind calls.
    TMyStmt(MYSQL *db, const char *sql, const char *kinds)  // kinds: "s" text, "i" integer
    {
        Stmt = mysql_stmt_init(db);
        mysql_stmt_prepare(Stmt, sql, (unsigned long)std::strlen(sql));
        const size_t n = std::strlen(kinds);
        // All vectors get their final size before addresses of their elements are taken; resizing
        // later would leave the bindings pointing at freed memory.
        Binds.resize(n);
        Texts.resize(n);
        Lengths.resize(n);
        Ints.resize(n);
        for (size_t i = 0; i < n; ++i) {
            std::memset(&Binds[i], 0, sizeof Binds[i]);
            if (kinds[i] == 'i') {
                Binds[i].buffer_type = MYSQL_TYPE_LONGLONG;
                // The address of an integer never changes, so Int only has to store the value.
                Binds[i].buffer = &Ints[i];
            } else {
                Binds[i].buffer_type = MYSQL_TYPE_STRING;
                // The length has a fixed place as well, but the text buffer is set in Text, since
                // a string may move its bytes when it grows.
                Binds[i].length = &Lengths[i];
            }
        }
    }
    ~TMyStmt() { mysql_stmt_close(Stmt); }
    void Text(size_t i, const QByteArray &v)
    {
        // Copies the bytes, so the caller may pass a temporary. The buffer pointer is taken after
        // the copy, because assign may have moved the storage.
        Texts[i].assign(v.constData(), size_t(v.size()));
        Binds[i].buffer = Texts[i].data();
        Binds[i].buffer_length = (unsigned long)Texts[i].size();
        Lengths[i] = (unsigned long)Texts[i].size();
    }
    void Int(size_t i, long long v) { Ints[i] = v; }
    bool Run()
    {
        // Binds again before each execution, since the client library works on its own copy of the
        // bindings and Text may have changed a pointer. If binding fails, nothing is executed.
        return mysql_stmt_bind_param(Stmt, Binds.data()) == 0 && mysql_stmt_execute(Stmt) == 0;
    }
};

void BM_BarePreparedLoopMariaDB(benchmark::State &state)
{
    TAnyDBData *db = PhraseDB(dtMySQL);
    if (!db) {
        state.SkipWithError("no MariaDB server (source scripts/test.d/20-mariadb.sh)");
        return;
    }
    const QString root = RootId(*db);
    const qint64 everyone = GetUserIdOrInsert(db->Query, QStringLiteral("*"));
    const TServerLogin l = MariaDBLogin();
    // The host may carry a port after a slash: "server/3307" gives "server" and 3307. Without a
    // slash the second section is empty and the port becomes 0, which stands for the client
    // library's default.
    const QString server = l.Host.section(QLatin1Char('/'), 0, 0);
    const unsigned port = l.Host.section(QLatin1Char('/'), 1, 1).toUInt();
    MYSQL *h = mysql_init(nullptr);
    // Options take effect when the connection is made, so the character set is chosen before
    // connecting.
    mysql_optionsv(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A connection of its own to the database that PhraseDB made; the name is random, so it is
    // read from the open connection. The UTF-8 temporaries live until the call returns.
    if (!mysql_real_connect(h, server.toUtf8().constData(), l.User.toUtf8().constData(),
                            l.Password.toUtf8().constData(),
                            db->Database.Params().Value(QStringLiteral("Database")).toUtf8().constData(), port,
                            nullptr, 0)) {
        // The error text belongs to the handle, so it is passed on before the handle is closed.
        state.SkipWithError(mysql_error(h));
        mysql_close(h);
        return;
    }
    {
        // The three statements live in this inner block so that their destructors close them
        // before mysql_close ends the connection.
        TMyStmt data(h,
                     "INSERT INTO data (editlid, id, pid, owner, lastmoduser, datatype, pos, `desc`) "
                     "VALUES(1, ?, ?, ?, ?, ?, ?, ?)",
                     "ssiiiis");
        TMyStmt folders(h, "INSERT INTO folders (id) VALUES (?)", "s");
        TMyStmt rights(h, "INSERT INTO datausers (`uid`, id, rights) VALUES(?, ?, 2)", "is");
        const QByteArray rootUtf8 = root.toUtf8();
        for (auto _ : state) {
            state.PauseTiming();
            const std::vector<QString> ids = NewIds(kFolders);
            state.ResumeTiming();
            mysql_query(h, "START TRANSACTION");
            for (int i = 0; i < kFolders; ++i) {
                const QByteArray id = ids[size_t(i)].toUtf8();
                data.Text(0, id);
                data.Text(1, rootUtf8);
                data.Int(2, 1);
                data.Int(3, 1);
                data.Int(4, 3);
                data.Int(5, i);
                data.Text(6, QStringLiteral("folder %1").arg(i).toUtf8());
                folders.Text(0, id);
                rights.Int(0, everyone);
                rights.Text(1, id);
                if (!data.Run() || !folders.Run() || !rights.Run()) {
                    state.SkipWithError(mysql_error(h));
                    break;
                }
            }
            mysql_query(h, "COMMIT");
            state.PauseTiming();
            // Has to come after COMMIT: the deletion runs on the program's own connection, which
            // works with the rows once they are committed.
            DropFolders(*db);
            state.ResumeTiming();
        }
    }
    mysql_close(h);
    state.SetItemsProcessed(state.iterations() * kFolders);
}
BENCHMARK(BM_BarePreparedLoopMariaDB)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Template expansion against sqlite3_prepare_v2 of a 1 KB statement ---

// A node query of about 1 KB with the usual templates.
QString KilobyteStatement()
{
    // Each driver name is paired with its way of quoting the reserved word desc: backticks for
    // MySQL, double quotes for the others.
    const QString desc = QStringLiteral("{iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", MySQL, `desc`)}");
    const QString trig = QStringLiteral("{iif (MSSQL, \"trigger\", FB, \"trigger\", SQLite, \"trigger\", "
                                        "MySQL, `trigger`)}");
    // Mixes driver templates with string literals such as '%{#%' and '%{IF x}%', whose braces name
    // no driver, so the expansion also meets braces of other kinds.
    QString s = QStringLiteral("SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} d.id, d.pid, d.owner, d.lastmoduser, "
                               "d.color, d.icon, d.createdate, d.moddate, d.pos, d.datatype, d.") + desc
        + QStringLiteral(", d.atexttype, d.allowedapps, d.declinedapps, d.timingtype, d.timinginterval, d.cm, "
                         "d.editlid, d.tag, d.restorepath, d.comment, d.") + trig
        + QStringLiteral(", p.plain, p.rtf, p.html, p.rtf1, p.rtfd, p.lang, p.viewmode, f.popupvis, f.active, "
                         "f.istemplate, f.info, f.ltextadd, f.rtextadd, f.sortfield, f.sortdir, f.sortmode, "
                         "{IF MSSQL}LEN({fi}{IF SQLite}LENGTH({fi}{IF MySQL}LENGTH({fi}{IF FB}CHAR_LENGTH({fi}"
                         "p.plain) AS plainlen FROM data d LEFT JOIN phrases p ON p.id = d.id AND p.lid = :lid "
                         "LEFT JOIN folders f ON f.id = d.id LEFT JOIN datalevels dl ON dl.id = d.id AND "
                         "dl.lid = :lid WHERE d.pid = :pid AND (d.") + desc
        + QStringLiteral(" LIKE {IF MSSQL}N{fi}'%{#%' OR d.comment LIKE '%{IF x}%' OR d.datatype IN (3, 4, 6, 8, "
                         "9, 10)) AND NOT EXISTS (SELECT 1 FROM datausers du WHERE du.id = d.id AND du.rights = 0 "
                         "AND du.uid = :uid) ORDER BY d.pos, d.") + desc
        + QStringLiteral(" {IF SQLite}COLLATE NOCASE{fi} {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}");
    return s;
}

void BM_ExpandSQLTemplate1KB(benchmark::State &state)
{
    const QString sql = KilobyteStatement();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpandSQLTemplate(sql, dtSQLite));
    // The statement is plain ASCII, so its number of characters is also its size in bytes.
    state.SetBytesProcessed(state.iterations() * sql.size());
    state.counters["chars"] = double(sql.size());
}
BENCHMARK(BM_ExpandSQLTemplate1KB);

// Expansion and the named-parameter pass, as every statement goes.
void BM_ExpandAndParseParams1KB(benchmark::State &state)
{
    // The statement holds four named parameters with three different names, as :lid occurs twice.
    const QString sql = KilobyteStatement();
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseNamedParams(ExpandSQLTemplate(sql, dtSQLite), dtSQLite));
}
BENCHMARK(BM_ExpandAndParseParams1KB);

void BM_SQLitePrepare1KB(benchmark::State &state)
{
    TAnyDBData *db = PhraseDB(dtSQLite);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    // Expanded and parsed once outside the loop, since SQLite understands neither the templates
    // nor this program's parameter handling; only its own compiling is timed.
    const QByteArray sql = ParseNamedParams(ExpandSQLTemplate(KilobyteStatement(), dtSQLite), dtSQLite).Sql.toUtf8();
    sqlite3 *h = db->Database.SQLiteHandle();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(h));
            return;
        }
        // Freed in the same iteration, so the figure covers a statement's whole life without
        // execution.
        sqlite3_finalize(st);
    }
}
BENCHMARK(BM_SQLitePrepare1KB);

// ---- OpenPhrasesDatabase of a 1 MB and a 100 MB SQLite file -------------

// A phrase file of about the given size: phrases with 4 KB texts.
QString PhraseFileOf(int megabytes)
{
    const QString path = TempPath(QStringLiteral("open-%1mb.qozdb").arg(megabytes));
    // The benchmark library may call a benchmark function several times while it looks for an
    // iteration count; the file is built the first time and then reused.
    if (QFileInfo::exists(path))
        return path;
    TAnyDBData db;
    if (db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtSQLite, true, true, {},
                               QStringLiteral("pw"), QString(), QString(), false)
        != 0)
        return {};
    const QString root = RootId(db);
    const QString text = QString(4000, QLatin1Char('x'));
    // Reckons 4,200 bytes for a phrase, 4,000 of them text. 1 MB gives 249 phrases and 100 MB
    // gives 24,966.
    const int phrases = megabytes * 1024 * 1024 / 4200;
    db.Transaction.StartTransaction();
    for (int i = 0; i < phrases; ++i) {
        QString id;
        InsertDataRow(db.Query, QStringLiteral("phrase %1").arg(i), QString(), root, 1, -1, i, 4, true, id);
        // If no transaction is open after the insert, a new one is started, so that the update
        // does not commit on its own for each phrase.
        if (!db.Transaction.Active())
            db.Transaction.StartTransaction();
        db.Query.ClearParams();
        // The number at the end makes each text different.
        db.Query.SetParam(QStringLiteral("t"), text + QString::number(i));
        // No id was passed to InsertDataRow; the one it chose comes back through its last argument
        // and finds the row to update.
        db.Query.SetParam(QStringLiteral("id"), id);
        db.Query.ExecSQL(QStringLiteral("UPDATE phrases SET plain = :t WHERE id = :id"));
    }
    if (db.Transaction.Active())
        db.Transaction.Commit();
    return path;
}

void BM_OpenPhrasesDatabase(benchmark::State &state)
{
    const QString path = PhraseFileOf(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("file not built");
        return;
    }
    // Reports the real size, since the phrase count only aims at the nominal one.
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    for (auto _ : state) {
        // A new object for each iteration, so its destruction is timed along with the opening.
        TAnyDBData db;
        // Passes the same "pw" as PhraseFileOf did when it built the file; the flag after dtSQLite
        // is false here and true there.
        if (db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtSQLite, false, true, {},
                                   QStringLiteral("pw"), QString(), QString(), false)
            != 0) {
            state.SkipWithError("open failed");
            return;
        }
    }
}
BENCHMARK(BM_OpenPhrasesDatabase)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
