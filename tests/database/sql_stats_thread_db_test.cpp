// The statistics writer against a local SQLite file and the private
// Firebird server; the owner's notices arrive on the main thread.

#include "db_test_support.h"

#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "database/sql_stats_thread.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Records what the writer reports. Each callback checks that it runs on the main thread, which is
// why plain members without a lock are enough and the tests may read them between events.
struct TOwner : ISQLStatsOwner {
    QStringList Log, Errors;
    int ConnectedOn = 0, ConnectedOff = 0, Disconnects = 0;
    bool State = false;
    void Check() { EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread()); }
    void SQLStatsServerLogMessage(const QString &m) override { Check(), Log << m; }
    void SQLStatsServerErrMessage(const QString &m) override { Check(), Errors << m; }
    void SetSQLStatsConnected(bool v) override
    {
        Check();
        State = v;
        // Both branches are int members, so the conditional expression names one of them and the
        // increment changes that member itself.
        ++(v ? ConnectedOn : ConnectedOff);
    }
    void SQLStatsDisconnect() override { Check(), ++Disconnects; }
};

// The writer's notices are queued to the main thread and delivered only while its events are
// processed, so waiting has to pump the loop.
bool WaitUntil(const std::function<bool()> &cond, int ms = 20000)
{
    QDeadlineTimer d(ms);
    while (!cond() && !d.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

// Rows of a statistics database after the writer is gone.
struct TStatsReader {
    TAnyDBData DB;
    qint64 Count(const QString &sql) { return CountRows(DB.Query, sql); }
};

const QString kFile = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

// Feeds a fixed set of entries to a writer, lets it finish, then reads the tables through a
// separate connection. Both server kinds share it; openReader hides how each database is opened.
// An ASSERT leaves only this function, not the calling test.
void RunScenario(const QString &location, const std::function<bool(TStatsReader &)> &openReader, TDriverType driver)
{
    // The owner is declared outside the block so that it outlives the writer that reports to it.
    TOwner owner;
    {
        TSQLStatsThread t(&owner, location, QStringLiteral("Alice"), QStringLiteral("dom"), QStringLiteral("g1,g2"),
                          42, 1.5L);
        ASSERT_TRUE(WaitUntil([&] { return owner.State; })) << owner.Errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(t.Connected());
        ASSERT_FALSE(owner.Log.isEmpty());
        EXPECT_TRUE(owner.Log.first().startsWith(QLatin1String("Connected to the database: ")));
        // A description alone does not wake the writer; it goes with the next action.
        t.AddDescEntry(kFile, QStringLiteral("It's a phrase"), QStringLiteral("N1"));
        // This entry names the same file and the same item N1 as the description. The quote in
        // "o'k" would break the statement if the text were pasted in without care.
        t.AddStatsEntry(5, kFile, QStringLiteral("P"), QStringLiteral("N1"), 3, 4, 7, QStringLiteral("o'k"), 8,
                        QString());
        // The 2000 characters are far more than the column takes; the length check below expects
        // them cut to SQLKeyTextLength.
        t.AddStatsEntry(6, kFile, QString(), QString(), 0, 0, 1, QString(), 2, QString(2000, QLatin1Char('x')));
        t.AddStatsEntry(9, QString(), QString(), QString(), 0, 0, 0, QString(), 0, QString());
        // One description and two actions name the same file, yet its id may be looked up only
        // once; later uses have to take the remembered id.
        ASSERT_TRUE(WaitUntil([&] { return t.FileIdLookups() == 1; }));
        // Let the batch land, then stop while the writer waits for work.
        QThread::msleep(300);
        t.Stop();
    }
    EXPECT_TRUE(owner.Errors.isEmpty()) << owner.Errors.join(QLatin1Char('\n')).toStdString();
    TStatsReader r;
    ASSERT_TRUE(openReader(r));
    // The Firebird table is created with this column name in quotes, which makes it lower case and
    // case-sensitive. It must be quoted in each query too, while SQLite takes it plain.
    const QString act = driver == dtFirebird ? QStringLiteral("\"action\"") : QStringLiteral("action");
    EXPECT_EQ(r.Count(QStringLiteral("SELECT COUNT(*) FROM files")), 1);
    EXPECT_EQ(r.Count(QStringLiteral("SELECT COUNT(*) FROM users")), 1);
    EXPECT_EQ(r.Count(QStringLiteral("SELECT speed FROM users")), 42);
    // The loan is a floating-point column, so it is compared with a narrow range around 1.5 and
    // not for equality.
    EXPECT_EQ(r.Count(QStringLiteral("SELECT COUNT(*) FROM users WHERE loan > 1.49 AND loan < 1.51")), 1);
    // The test adds no entries of kind 0 or 1. These two rows come from the writer itself, one of
    // each per run.
    EXPECT_EQ(r.Count(QStringLiteral("SELECT COUNT(*) FROM actions WHERE %1 = 0").arg(act)), 1);
    EXPECT_EQ(r.Count(QStringLiteral("SELECT COUNT(*) FROM actions WHERE %1 = 1").arg(act)), 1);
    // Selecting actiondata2 with the other columns as conditions checks the whole row at once: 8
    // comes back only if the quoted text, item, parent type and file id were all stored.
    EXPECT_EQ(r.Count(QStringLiteral("SELECT actiondata2 FROM actions WHERE %1 = 5 AND actiondatastr = 'o''k' AND "
                                     "dataid = 'N1' AND parenttype = 3 AND fid IS NOT NULL")
                          .arg(act)),
              8);
    // SQLite calls its character count "length" and has no CHAR_LENGTH, so the function name is
    // swapped for that driver.
    EXPECT_EQ(r.Count(QStringLiteral("SELECT CHAR_LENGTH(actiondatastr2) FROM actions WHERE %1 = 6").arg(act)
                          .replace(QLatin1String("CHAR_LENGTH"), driver == dtSQLite ? QLatin1String("length")
                                                                                    : QLatin1String("CHAR_LENGTH"))),
              SQLKeyTextLength);
    // Empty strings are expected as NULL, not as empty text, and an entry without a file must not
    // create a row in files.
    EXPECT_EQ(r.Count(QStringLiteral("SELECT COUNT(*) FROM actions WHERE %1 = 9 AND fid IS NULL AND dataid IS NULL")
                          .arg(act)),
              1);
    EXPECT_EQ(r.Count(QStringLiteral("SELECT COUNT(*) FROM descriptions WHERE name = 'It''s a phrase'")), 1);
    // Notices still queued when the writer is destroyed are dropped.
    EXPECT_EQ(owner.Errors.size(), 0);
}

// Nothing here creates stats.db, so the writer has to make the file and its tables. The writer
// gets the location with the "02|" prefix, the reader the bare file name.
TEST(StatsWriter, SQLiteFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stats.db"));
    RunScenario(QStringLiteral("02|") + file,
                [&](TStatsReader &r) {
                    return r.DB.OpenStatsDatabase(file, StatsDBVersion, {}, {}, {}, false, dtSQLite, false, false)
                        == 0;
                },
                dtSQLite);
}

// A statistics database on the Firebird server that the built-in client
// login may write.
QString MakeFBStats(const QString &host, const QString &file, const QString &sysPwd)
{
    // Returns an empty string on success and the error text otherwise. The login is created first
    // because the role is granted to it at the end.
    TAnyDBData admin;
    if (!admin.CreateUser(QString(), sysPwd, SQLClientLogin(), SQLClientPassword(), host, false, false, dtFirebird))
        return admin.LastDBError;
    TDBConnection c;
    TDBParams &p = c.Params();
    p.Add(QStringLiteral("DriverID"), QStringLiteral("FB"));
    p.Add(QStringLiteral("Server"), host);
    p.Add(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    p.Add(QStringLiteral("Password"), sysPwd);
    try {
        // The three values go into one arg call, which replaces them in a single pass; a percent
        // sign and digit inside a path or password is then not taken for another place marker.
        c.ExecuteSpecial(QStringLiteral("CREATE DATABASE '%1:%2' USER 'SYSDBA' PASSWORD '%3' DEFAULT CHARACTER SET UTF8")
                             .arg(host, file, sysPwd));
        const QStringList ddl{
            QStringLiteral("CREATE TABLE DOMAINS (did INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, name "
                           "VARCHAR(127))"),
            QStringLiteral("CREATE TABLE USERS (uid INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, did INTEGER, "
                           "name VARCHAR(127), groups VARCHAR(2000), speed INTEGER, loan DOUBLE PRECISION)"),
            QStringLiteral("CREATE TABLE FILES (fid INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, guid "
                           "VARCHAR(127))"),
            QStringLiteral("CREATE TABLE DESCRIPTIONS (descid INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, fid "
                           "INTEGER, dataid VARCHAR(36), name VARCHAR(127), UNIQUE (fid, dataid))"),
            QStringLiteral("CREATE TABLE ACTIONS (aid INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, uid "
                           "INTEGER, fid INTEGER, pid VARCHAR(36), parenttype INTEGER DEFAULT 0, dataid VARCHAR(36), "
                           "datatype INTEGER DEFAULT 0, \"action\" INTEGER, actiondata INTEGER DEFAULT 0, actiondata2 "
                           "INTEGER DEFAULT 0, actiondatastr VARCHAR(127), actiondatastr2 VARCHAR(127), \"date\" "
                           "TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"),
            QStringLiteral("CREATE TABLE OPTIONS (oid INTEGER NOT NULL PRIMARY KEY, version INTEGER)"),
        };
        for (const QString &s : ddl)
            c.ExecuteRaw(s);
        // The version row holds the same StatsDBVersion that the reader later passes when it opens
        // the database.
        c.ExecuteRaw(QStringLiteral("INSERT INTO OPTIONS (oid, version) VALUES (1, %1)").arg(StatsDBVersion));
        c.ExecuteRaw(QStringLiteral("CREATE ROLE QOZUSER"));
        // The rights go to the role and the role to the login, so a table added to the list above
        // also needs its name here.
        for (const char *t : {"DOMAINS", "USERS", "FILES", "DESCRIPTIONS", "ACTIONS", "OPTIONS"})
            c.ExecuteRaw(QStringLiteral("GRANT ALL ON %1 TO QOZUSER").arg(QLatin1String(t)));
        c.ExecuteRaw(QStringLiteral("GRANT QOZUSER TO %1").arg(SQLClientLogin().toUpper()));
        c.Close();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(StatsWriter, FirebirdServer)
{
    const QString host = EnvOr("BVX_TEST_FB_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no Firebird test server";
    // Eight characters of a new UUID make the file name differ from run to run, so CREATE DATABASE
    // does not meet a file left by an earlier one.
    const QString file = EnvOr("BVX_TEST_FB_DIR") + QStringLiteral("/stats_") +
        QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".fdb");
    const QString made = MakeFBStats(host, file, EnvOr("BVX_TEST_FB_PASSWORD"));
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    RunScenario(QStringLiteral("00|") + host + QLatin1Char(':') + file,
                [&](TStatsReader &r) {
                    return r.DB.OpenStatsDatabase(host + QLatin1Char(':') + file, StatsDBVersion, QStringLiteral("SYSDBA"),
                                                  EnvOr("BVX_TEST_FB_PASSWORD"), {}, false, dtFirebird, false, false)
                        == 0;
                },
                dtFirebird);
}

TEST(StatsWriter, UnreachableServerGivesOneErrorPerCycleAndStopsPromptly)
{
    TOwner owner;
    // Held by pointer so that the test can destroy the writer at a chosen moment. The owner is
    // declared first and therefore outlives it.
    auto t = std::make_unique<TSQLStatsThread>(&owner, QStringLiteral("00|127.0.0.1/1:/none.fdb"), QStringLiteral("a"),
                                               QString(), QString(), 0, 0.0L);
    // A short wait between attempts lets three failed cycles pass quickly; three errors show that
    // the writer goes on trying after a failure.
    t->RetryInterval = 300;
    ASSERT_TRUE(WaitUntil([&] { return owner.Errors.size() >= 3; }));
    // Each cycle ends in one error and the writer never connects.
    EXPECT_EQ(owner.ConnectedOn, 0);
    EXPECT_TRUE(owner.Log.isEmpty());
    EXPECT_FALSE(owner.Errors.first().isEmpty());
    // The longer interval takes effect only for a later wait, so the loop is pumped for 400 ms to
    // let the writer leave the short one. The condition that is never true turns WaitUntil into a
    // plain delay that still delivers notices.
    t->RetryInterval = 600000;
    WaitUntil([&] { return false; }, 400);
    const int before = owner.Errors.size();
    t.reset();  // ends the long retry wait at once
    WaitUntil([&] { return false; }, 100);
    // One more error is allowed, since an attempt may have been under way when the count was
    // taken.
    EXPECT_LE(owner.Errors.size(), before + 1);
}

} // namespace
