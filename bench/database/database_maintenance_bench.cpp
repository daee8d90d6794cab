// Upgrade function cost, backup against VACUUM, and the statistics queue
// while the writer sends a large batch.

#include "database/any_db_data.h"
#include "database/db_settings.h"
#include "database/sql_stats_thread.h"
#include "database/sqlite_functions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace bvx;

namespace {

// Holds the phrase, filler, backup and statistics files of this program until it exits.
QTemporaryDir &Dir()
{
    static QTemporaryDir d;
    return d;
}

// The same conversions to and from text as the upgrade functions, and no work.
void IdentityFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // sqlite3_value_text returns null for an SQL NULL, which becomes an empty string here. The
    // byte count is asked for afterwards, so it belongs to the UTF-8 form.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString s = p ? QString::fromUtf8(p, sqlite3_value_bytes(argv[0])) : QString();
    const QByteArray b = s.toUtf8();
    // b is gone when the function returns, so SQLite has to take a copy.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// A phrase database with Rows phrase rows holding macro texts.
TAnyDBData &PhraseDB(int rows)
{
    static std::unique_ptr<TAnyDBData> db;
    // Built by the first call only; a later call gets the same database whatever number of rows it
    // asks for, and both users ask for 100,000.
    if (!db) {
        db = std::make_unique<TAnyDBData>();
        const QString path = Dir().filePath(QStringLiteral("phrases.qozdb"));
        db->OpenPhrasesDatabase(path, QStringLiteral("o"), QString(), false, dtSQLite, true, true, {}, {}, {}, {},
                                false);
        // A helper table with the numbers 1 to rows, from which both inserts below draw, so the
        // data and phrases rows get matching ids N1, N2 and so on.
        db->Query.ExecSQL(QStringLiteral("CREATE TEMP TABLE n (i Integer)"));
        db->Query.ExecSQL(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                                         "INSERT INTO n SELECT i FROM c")
                              .arg(rows));
        db->Query.ExecSQL(QStringLiteral("INSERT INTO data (id, datatype) SELECT 'N' || i, 4 FROM n"));
        // Row 7 starts with "Dear {#sendkeys Alice 7}, see", and each text holds four macros.
        db->Query.ExecSQL(QStringLiteral(
            "INSERT INTO phrases (id, lid, plain) SELECT 'N' || i, 1, 'Dear {#sendkeys Alice ' || i || '}, see "
            "{#date dd.mm.yyyy} and {#insert other} and {#sql DriverID=SQLite;Database=x}.' FROM n"));
    }
    return *db;
}

void RunUpdate(benchmark::State &state, const char *name, void (*func)(sqlite3_context *, int, sqlite3_value **))
{
    TAnyDBData &db = PhraseDB(100000);
    // Registers the function under the name that the UPDATE calls, with one argument. SQLite then
    // calls it once for each phrase that has a text.
    db.Database.RegisterFunction({QString::fromLatin1(name), 1, func, nullptr});
    for (auto _ : state) {
        db.Transaction.StartTransaction();
        db.Query.ExecSQL(QStringLiteral("UPDATE phrases SET \"plain\" = %1(\"plain\") WHERE \"plain\" IS NOT NULL")
                             .arg(QLatin1String(name)));
        // Puts the original texts back. Without the rollback, the second iteration would work on
        // the output of the first. The rollback is part of the measured time.
        db.Transaction.Rollback();
    }
    db.Database.UnregisterFunction(QString::fromLatin1(name));
    // Has to match the number of rows given to PhraseDB above.
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_EncryptPlainMacros100k(benchmark::State &state)
{
    RunUpdate(state, "ENCRYPTPLAINMACROS", &SQLiteEncPlainFuncCalculate);
}
BENCHMARK(BM_EncryptPlainMacros100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IdentityFunction100k(benchmark::State &state)
{
    // Runs the same UPDATE with a function that only converts its text, so the gap to the macro
    // benchmark is the cost of the macro work itself.
    RunUpdate(state, "IDENTITYTEXT", &IdentityFunc);
}
BENCHMARK(BM_IdentityFunction100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// An encrypted database of about 100 MB.
QString BigDB()
{
    static QString path;
    if (path.isEmpty()) {
        path = Dir().filePath(QStringLiteral("big.qozdb"));
        // Local to this block, so the connection is gone before the path is returned to a
        // benchmark that opens the file itself.
        TAnyDBData db;
        db.OpenPhrasesDatabase(path, QStringLiteral("o"), QString(), false, dtSQLite, true, true, {}, {}, {}, {},
                               false);
        db.Query.ExecSQL(QStringLiteral("CREATE TABLE filler (b BLOB)"));
        // 25,000 blobs of 4,000 bytes give 100,000,000 bytes of filler.
        db.Query.ExecSQL(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < "
                                        "25000) INSERT INTO filler SELECT randomblob(4000) FROM c"));
    }
    return path;
}

void BM_Backup100MB(benchmark::State &state)
{
    TAnyDBData db;
    db.OpenPhrasesDatabase(BigDB(), QString(), QString(), false, dtSQLite, false, true, {}, {}, {}, {}, false);
    // All iterations write to this one path, so from the second on there is already a file there.
    const QString dest = Dir().filePath(QStringLiteral("big.bak"));
    for (auto _ : state)
        if (!db.Backup(dest, QString(), QStringLiteral("d")))
            state.SkipWithError("backup failed");
    // The size of the written backup in units of 1,000,000 bytes.
    state.counters["MB"] = double(QFile(dest).size()) / 1e6;
}
BENCHMARK(BM_Backup100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// VACUUM of the same file on a connection of its own.
void BM_Vacuum100MB(benchmark::State &state)
{
    TDBConnection c;
    c.Params().Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().Add(QStringLiteral("Database"), BigDB());
    c.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
    c.Params().Add(QStringLiteral("Password"), DBKeyPrefix());
    // No transaction is started around the loop, because SQLite refuses VACUUM inside one. Each
    // run rebuilds the whole file, which makes it a raw figure for copying the same amount of
    // data.
    c.Open();
    for (auto _ : state)
        c.ExecuteRaw(QStringLiteral("VACUUM"));
}
BENCHMARK(BM_Vacuum100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Queueing cost while the writer sends a batch of 10k entries.
void BM_AddStatsEntryDuringBatch(benchmark::State &state)
{
    const QString file = Dir().filePath(QStringLiteral("stats.db"));
    TSQLStatsThread t(nullptr, QStringLiteral("02|") + file, QStringLiteral("u"), QStringLiteral("d"), QString(), 1,
                      0.0L);
    // Waits until the thread has its connection, so that connecting does not fall into the
    // samples.
    while (!t.Connected())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const QString guid = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    std::vector<double> ns;
    for (auto _ : state) {
        // Cleared for each iteration, so the percentiles come from the 5,000 samples of the last
        // one.
        ns.clear();
        // These entries are not timed one by one; they give the writer a batch to work on while
        // the next loop queues its own.
        for (int i = 0; i < 10000; ++i)
            t.AddStatsEntry(5, guid, QStringLiteral("P"), QStringLiteral("N"), 3, 4, i, QStringLiteral("text"), 0,
                            QString());
        for (int i = 0; i < 5000; ++i) {
            const auto a = std::chrono::steady_clock::now();
            t.AddStatsEntry(6, guid, QString(), QString(), 0, 0, i, QString(), 0, QString());
            // The clock is read before push_back runs, so storing the sample is not part of it.
            ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - a).count());
        }
        // Gives the writer time to work through the queue before the next iteration. The pause is
        // part of the reported iteration time, so the counters are the figures to read.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::sort(ns.begin(), ns.end());
    // With 5,000 sorted samples these are the elements 2,500 and 4,950.
    const double p50 = ns[ns.size() / 2], p99 = ns[ns.size() * 99 / 100];
    state.counters["p50_ns"] = p50;
    state.counters["p99_ns"] = p99;
    // A value near 1 means that even slow calls cost about as much as the usual one; a large value
    // shows calls held up while entries are being written.
    state.counters["p99_over_p50"] = p99 / p50;
}
BENCHMARK(BM_AddStatsEntryDuringBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
