// The find box's background counts on real databases: SQLite files and the
// private MariaDB and Firebird servers of the test run. Each thread counts
// on a connection of its own and reports to the main thread, which can stop it.
#include "popupmenu/background_search.h"

#include "phrasedata_sql/db_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace bvx;
using namespace bvx::test;

namespace
{

class BackgroundCounts : public DBFixture
{
protected:
    // Runs a thread to its end, noting its reports as "field:count".
    QStringList Run(std::vector<TBackgroundSearchThread::TCount> Counts, const QString &Id,
                    bool StopAtFirst)
    {
        QStringList reports;
        QObject receiver;
        auto report = [&](const QString &, const QString &, TSearchType Type, int Count,
                          bool &Stop) {
            reports << QStringLiteral("%1:%2").arg(Type).arg(Count);
            Stop = StopAtFirst;
        };
        // A local file is counted on its own connection, a server on a new one.
        std::unique_ptr<TBackgroundSearchThread> made =
            GetParam() == dtSQLite
                ? std::make_unique<TBackgroundSearchThread>(Id, QStringLiteral("GUID"), &fDB.Database,
                                                            std::move(Counts), false, &receiver,
                                                            report, nullptr)
                : std::make_unique<TBackgroundSearchThread>(Id, QStringLiteral("GUID"),
                                                            fDB.Database.Params(), std::move(Counts),
                                                            false, &receiver, report, nullptr);
        TBackgroundSearchThread &th = *made;
        QElapsedTimer t;
        t.start();
        while (!th.Finished() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(th.Finished());
        return reports;
    }
};

TEST_P(BackgroundCounts, EachFieldIsCountedOnTheThreadsOwnConnection)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *a = Saved(t.Phrase(f, QStringLiteral("Dear friend")));
    a->SetData(QStringLiteral("dear text"), {}, false, false, {}, {}, nullptr, nullptr, {});
    TQozPhrase *b = t.Phrase(f, QStringLiteral("Memo"));
    b->SetData(QStringLiteral("a DEAR memo 100%"), {}, false, false, {}, {}, nullptr, nullptr, {});
    QString added;
    ASSERT_TRUE(b->AddTag(QStringLiteral("dearest"), added));
    b->SaveAllSQL(false);
    a->SaveAllSQL(false);
    TQozPhrase *c = Saved(t.Phrase(f, QStringLiteral("other")));
    c->SetData(QStringLiteral("50 percent"), {}, false, false, {}, {}, nullptr, nullptr, {});
    c->SaveAllSQL(false);
    CommitIfActive();

    const TQozSearchTypes all = SearchTypeBit(1) | SearchTypeBit(3) | SearchTypeBit(4) |
                                SearchTypeBit(5);
    const int lid = f->CurrentLevelID();
    const bool fb = GetParam() == dtFirebird;
    StartSearch(QStringLiteral("dear"), 0, f, SearchTypeBit(1), false, false, false, false, false,
                false, false, true, true, false);
    EXPECT_EQ(Run(TBackgroundSearchThread::BuildCounts(all, lid, false, fb),
                  QStringLiteral("a"), false),
              (QStringList{"1:1", "5:2", "3:1"}));
    // A percent sign is no wildcard: "0%" is found in one text only.
    StartSearch(QStringLiteral("0%"), 0, f, SearchTypeBit(1), false, false, false, false, false,
                false, false, true, true, false);
    EXPECT_EQ(Run(TBackgroundSearchThread::BuildCounts(SearchTypeBit(5), lid, false, fb),
                  QStringLiteral("b"), false),
              (QStringList{"5:1"}));
    // Answered Stop at its first report, the thread counts nothing more.
    StartSearch(QStringLiteral("dear"), 0, f, SearchTypeBit(1), false, false, false, false, false,
                false, false, true, true, false);
    EXPECT_EQ(Run(TBackgroundSearchThread::BuildCounts(all, lid, false, fb),
                  QStringLiteral("c"), true),
              (QStringList{"1:1"}));
    ResetSearch();
    SearchState().SearchRoot = SearchState().SearchStart = nullptr;
}

TEST_P(BackgroundCounts, AThreadStoppedWhileItWaitsEndsAtOnce)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    Saved(t.Phrase(f, QStringLiteral("dear")));
    CommitIfActive();
    StartSearch(QStringLiteral("dear"), 0, f, SearchTypeBit(5), false, false, false, false, false,
                false, false, true, true, false);
    QObject receiver;
    int reports = 0;
    {
        // The report waits for the main thread, which never gets to it: the
        // destructor stops and joins without a deadlock.
        auto counts = TBackgroundSearchThread::BuildCounts(SearchTypeBit(1), f->CurrentLevelID(),
                                                           false, GetParam() == dtFirebird);
        auto report = [&](const QString &, const QString &, TSearchType, int, bool &) { ++reports; };
        std::unique_ptr<TBackgroundSearchThread> th =
            GetParam() == dtSQLite
                ? std::make_unique<TBackgroundSearchThread>(QStringLiteral("x"), QStringLiteral("GUID"),
                                                            &fDB.Database, std::move(counts), false,
                                                            &receiver, report, nullptr)
                : std::make_unique<TBackgroundSearchThread>(QStringLiteral("x"), QStringLiteral("GUID"),
                                                            fDB.Database.Params(), std::move(counts),
                                                            false, &receiver, report, nullptr);
        QThread::msleep(300);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
    ResetSearch();
    SearchState().SearchRoot = SearchState().SearchStart = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Drivers, BackgroundCounts,
                         ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

} // namespace
