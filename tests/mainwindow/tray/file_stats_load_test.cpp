// The shared statistics database read back for a phrase file that keeps no
// statistics of its own: the window connects to the statistics database of
// its setting (a real SQLite file) and the items take their counts from it.
#include "mainwindow/window_home.h"

#include "database/any_db_data.h"
#include "foundation/logger.h"
#include "mainwindow/tray/stats_commands.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/phrase_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

bool WaitConnected(TqozMWnd4 &W, bool State)
{
    QDeadlineTimer until(20000);
    while (W.Stats().SQLStatsConnected != State && !until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return W.Stats().SQLStatsConnected == State;
}

QString LogText()
{
    return Log.LogStrings().join(QLatin1Char('\n'));
}

// The writer answers on its own thread: its line reaches the log later.
bool WaitLogged(const QString &Line)
{
    QDeadlineTimer until(20000);
    while (!LogText().contains(Line) && !until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return LogText().contains(Line);
}

} // namespace

TEST(FileSQLStats, TheItemsOfAFileTakeTheirRunsFromTheStatisticsDatabase)
{
    TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    auto w = home.StartWindow();
    TQozFile *team = home.AddFile(*w, QStringLiteral("Team"), QStringLiteral("team.qzp"));
    ASSERT_NE(team, nullptr);
    ASSERT_FALSE(team->IsSQL());
    auto *often = dynamic_cast<TQozData *>(AddItem(team, dtPhrase, "often"));
    auto *once = dynamic_cast<TQozData *>(AddItem(team, dtPhrase, "once"));
    auto *never = dynamic_cast<TQozData *>(AddItem(team, dtPhrase, "never"));
    ASSERT_TRUE(often && once && never);
    // The ids the statistics writer sends for them.
    QStringList ids;
    for (TQozData *d : {often, once, never}) {
        d->ID();
        ids << d->IDStr();
        ASSERT_FALSE(ids.last().isEmpty());
    }

    // The writer makes the statistics database; the file has no row there yet.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("stats.db"));
    const QString location = QStringLiteral("02|") + db;
    w->Settings().SetValue(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"), location);
    ASSERT_TRUE(WaitConnected(*w, true)) << qPrintable(LogText().right(2000));
    EXPECT_TRUE(WaitLogged(QStringLiteral("No stats found for file: ") + team->LocalLocation()))
        << qPrintable(LogText().right(2000));
    w->Settings().SetValue(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"), QString());
    ASSERT_EQ(w->Stats().StatsWriter(), nullptr);
    w->Stats().SQLStatsConnected = false;

    // Runs of other users, as the writers of other computers left them.
    {
        TAnyDBData r;
        ASSERT_EQ(r.OpenStatsDatabase(db, StatsDBVersion, {}, {}, {}, false, dtSQLite, false, false), 0);
        r.Query.ClearParams();
        r.Query.SetParam(QStringLiteral("g"), team->GetFileGUID().toLower());
        ASSERT_TRUE(r.Query.ExecSQL(QStringLiteral("INSERT INTO files (guid) VALUES (:g)")));
        r.Query.Open(QStringLiteral("SELECT MAX(fid) FROM files"));
        const qint64 fid = r.Query.AsInteger(0, -1);
        ASSERT_GT(fid, 0);
        const struct {
            TQozData *Item;
            int Action, DataType;
            qint64 Fid;
            const char *Date;
        } rows[] = {
            {often, 5, dtPhrase, fid, "2026-03-01 08:00:00"},
            {often, 11, dtPhrase, fid, "2026-03-04 05:06:07"},
            {often, 12, dtPhrase, fid, "2026-03-02 10:00:00"},
            {often, 6, dtPhrase, fid, "2026-04-01 00:00:00"},  // edited: no run
            {once, 5, dtPhrase, fid, "2026-02-02 02:02:02"},
            {once, 5, 3, fid, "2026-05-05 05:05:05"},          // not an item of phrases
            {never, 5, dtPhrase, fid + 7, "2026-01-01 01:01:01"}, // another file's item
        };
        for (const auto &row : rows) {
            r.Query.ClearParams();
            r.Query.SetParam(QStringLiteral("fid"), row.Fid);
            r.Query.SetParam(QStringLiteral("did"), row.Item->IDStr());
            r.Query.SetParam(QStringLiteral("dt"), row.DataType);
            r.Query.SetParam(QStringLiteral("act"), row.Action);
            r.Query.SetParam(QStringLiteral("d"), QString::fromLatin1(row.Date));
            ASSERT_TRUE(r.Query.ExecSQL(QStringLiteral(
                "INSERT INTO actions (fid, dataid, datatype, \"action\", \"date\") VALUES (:fid, :did, :dt, :act, :d)")));
        }
    }

    // Connecting again reads them for the open file.
    w->Settings().SetValue(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"), location);
    ASSERT_TRUE(WaitConnected(*w, true));
    ASSERT_TRUE(WaitLogged(QStringLiteral("Statistics loaded in "))) << qPrintable(LogText().right(2000));
    EXPECT_EQ(often->GetExecCount(), 3);
    EXPECT_EQ(often->LastExecTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc()).toLocalTime());
    EXPECT_EQ(once->GetExecCount(), 1);
    EXPECT_EQ(once->LastExecTime(), QDateTime(QDate(2026, 2, 2), QTime(2, 2, 2), QTimeZone::utc()).toLocalTime());
    EXPECT_EQ(never->GetExecCount(), 0);
    EXPECT_FALSE(LogText().contains(QStringLiteral("Failed to load SQL stats")));

    // A database file keeps its own counts: nothing is read for it.
    TQozFile *own = w->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(own && own->IsSQL());
    const qsizetype before = Log.LogStrings().size();
    w->Stats().LoadFileSQLStats(own);
    EXPECT_EQ(Log.LogStrings().size(), before) << qPrintable(LogText().right(500));
    w->Settings().SetValue(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"), QString());
    w.reset();
    Log.SetActive(false);
}
