// Background counts beside a find-box search: the count of a 100,000-phrase
// SQLite phrase database (descriptions and phrase texts) as the find box
// starts it, through the count thread and its reports to the main thread,
// against the same COUNT statements run bare on the connection.

#include "database/any_db_data.h"
#include "popupmenu/background_search.h"
#include "popupmenu/phrase_search.h"

#include "common/offscreen_app.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace bvx
{
namespace
{

constexpr int kPhrases = 100000;

struct BigDatabase {
    QTemporaryDir dir;
    TAnyDBData db;
    bool ok = false;
    BigDatabase()
    {
        const QString path = dir.filePath(QStringLiteral("big.qozdb"));
        auto open = [&](bool create) {
            return db.OpenPhrasesDatabase(path, QStringLiteral("bench"), QString(), false, dtSQLite,
                                          create, true, {}, QString(), QString(), QString(), false);
        };
        if (open(true) != 0 || (!db.Database.Connected() && open(false) != 0))
            return;
        // The rows of a big library: every phrase with a description and a
        // text of about 300 characters in level 1; one in a hundred holds
        // the searched word.
        const QString filler = QStringLiteral(
            "Thank you for your message about the delivery of the order; we will come back to you "
            "as soon as the warehouse confirms the dates. Kind regards from the customer service "
            "team, who read every letter and answer within two working days, also on holidays. ");
        const QString rows =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) ")
                .arg(kPhrases);
        db.Query.ClearParams();
        db.Query.SetParam(QStringLiteral("filler"), filler.left(280));
        ok = db.Query.ExecSQL(
                 rows +
                 QStringLiteral("INSERT INTO data (id, datatype) SELECT 'p' || i, 4 FROM n")) &&
             db.Query.ExecSQL(
                 rows +
                 QStringLiteral("INSERT INTO datalevels (id, lid, \"desc\") SELECT 'p' || i, 1, "
                                "'Reply ' || i || CASE WHEN i % 100 = 0 THEN ' invoice' ELSE "
                                "'' END FROM n")) &&
             db.Query.ExecSQL(
                 rows + QStringLiteral("INSERT INTO phrases (id, lid, plain) SELECT 'p' || i, 1, "
                                       ":filler || ' ref ' || i || CASE WHEN i % 100 = 7 THEN "
                                       "' invoice' ELSE '' END FROM n"));
        if (db.Transaction.Active())
            db.Transaction.Commit();
        // The search the counts belong to.
        StartSearch(QStringLiteral("invoice"), 0, nullptr, SearchTypeBit(3), false, false, false,
                    false, false, false, false, true, true, false);
    }
};

BigDatabase &Database()
{
    // One application for every benchmark of the program.
    bench::OffscreenApp();
    static BigDatabase db;
    return db;
}

constexpr TQozSearchTypes kCounted = SearchTypeBit(1) | SearchTypeBit(5);

// The find box's count of one file: the thread, its statements and its
// reports, until the last report has reached the main thread.
void BM_BackgroundCount100k(benchmark::State &state)
{
    BigDatabase &b = Database();
    if (!b.ok) {
        state.SkipWithError("the database could not be made");
        return;
    }
    QObject receiver;
    int total = 0;
    for (auto _ : state) {
        total = 0;
        auto report = [&total](const QString &, const QString &, TSearchType, int Count, bool &) {
            total += Count;
        };
        TBackgroundSearchThread th(QStringLiteral("bench"), QStringLiteral("GUID"), &b.db.Database,
                                   TBackgroundSearchThread::BuildCounts(kCounted, 1, false, false),
                                   false, &receiver, report, nullptr);
        while (!th.Finished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (total != 2 * kPhrases / 100)
        state.SkipWithError("wrong count");
    state.counters["found"] = total;
}
BENCHMARK(BM_BackgroundCount100k)->Unit(benchmark::kMillisecond);

// The bare work: the same two COUNT statements on the same connection.
void BM_BareCount100k(benchmark::State &state)
{
    BigDatabase &b = Database();
    if (!b.ok) {
        state.SkipWithError("the database could not be made");
        return;
    }
    const std::vector<TBackgroundSearchThread::TCount> counts =
        TBackgroundSearchThread::BuildCounts(kCounted, 1, false, false);
    int total = 0;
    for (auto _ : state) {
        total = 0;
        TDBQuery q(&b.db.Database);
        for (const auto &c : counts) {
            q.ClearParams();
            q.SetSQL(c.SQL);
            for (const auto &[n, v] : c.Params)
                q.SetParam(n, v);
            q.Open();
            total += q.Eof() ? 0 : int(q.AsInteger(0));
            q.Close();
        }
    }
    if (total != 2 * kPhrases / 100)
        state.SkipWithError("wrong count");
    state.counters["found"] = total;
}
BENCHMARK(BM_BareCount100k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bvx
