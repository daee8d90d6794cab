// Statistics databases on the private Firebird server of the test run,
// created by an administrator and written under the shared client login.

#include "db_test_support.h"

#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "database/sql_template.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// QMap returns its keys sorted, so the table names are compared in alphabetical order whatever the
// order here. Each column list is split at single blanks and compared in sequence, so a column
// added to the schema must be put at its right place in the string.
QMap<QString, QStringList> ExpectedStatsColumns()
{
    auto cols = [](const char *s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); };
    return {
        {QStringLiteral("domains"), cols("did name")},
        {QStringLiteral("users"), cols("uid did name groups speed loan")},
        {QStringLiteral("files"), cols("fid guid")},
        {QStringLiteral("descriptions"), cols("descid fid dataid name")},
        {QStringLiteral("actions"), cols("aid uid fid pid parenttype dataid datatype action actiondata actiondata2 "
                                         "actiondatastr actiondatastr2 date")},
        {QStringLiteral("options"), cols("oid version")},
    };
}

// Statements as the statistics writer sends them (templates expanded for the
// connection, a Firebird batch wrapped in one block).
void RunAsWriter(TAnyDBData &db, const QString &sql)
{
    // Parameters left by an earlier query on the same object are cleared, as the statements here
    // carry their values in the text.
    db.Query.ClearParams();
    // The block is what lets several statements go to Firebird in one call, and it needs each of
    // them to end with a semicolon. For example, "UPDATE users ...;" is sent as "execute block as
    // begin UPDATE users ...; end".
    db.Query.ExecSQL(QStringLiteral("{IF FB}execute block as begin {fi}") + sql + QStringLiteral("{IF FB} end{fi} "));
}

// Googletest builds a new fixture object for each test, so fPath names a different database each
// time and the tests don't see each other's rows.
class FirebirdStatsDB : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto s = ServerFor(dtFirebird);
        if (!s)
            GTEST_SKIP() << "no Firebird test server";
        fServer = *s;
        // Only the path is prepared here. Creating the database is left to the tests, since that
        // is part of what they check.
        fPath = PathOf(fServer, NewDatabase(fServer));
    }
    TServer fServer;
    QString fPath;
};

TEST_F(FirebirdStatsDB, CreatedByTheAdministratorWithTablesAndOptionsRow)
{
    TAnyDBData db;
    // A single call creates the database and leaves it open, which the Connected check and the
    // queries below rely on. The phrase database tests open a second time after creation instead.
    ASSERT_EQ(db.OpenStatsDatabase(fPath, StatsDBVersion, fServer.User, fServer.Password, QString(), false,
                                   dtFirebird, true, false),
              0)
        << db.LastDBError.toStdString();
    ASSERT_TRUE(db.Database.Connected());
    const auto expected = ExpectedStatsColumns();
    EXPECT_EQ(TableNames(db), QStringList(expected.keys()));
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(TableColumns(db, it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM options")), 1);
    // CountRows returns the number in the first column, so it serves to read the version as well.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT version FROM options")), StatsDBVersion);
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE TRIM(RDB$ROLE_NAME) = "
                                                 "'QOZUSER'")),
              1);

    TAnyDBData again;
    // The path already holds a database, so creation has to answer 7. The reopen that follows
    // checks that there is still one options row.
    EXPECT_EQ(again.CreateStatsDatabase(fPath, StatsDBVersion, dtFirebird, false, fServer.Password, fServer.User), 7);
    TAnyDBData reopen;
    EXPECT_EQ(reopen.OpenStatsDatabase(fPath, StatsDBVersion, fServer.User, fServer.Password, QString(), false,
                                       dtFirebird, false, false),
              0)
        << reopen.LastDBError.toStdString();
    EXPECT_EQ(CountRows(reopen.Query, QStringLiteral("SELECT COUNT(*) FROM options")), 1);
    // A newer client's database is refused.
    reopen.Query.ExecSQL(QStringLiteral("UPDATE options SET version = version + 1"));
    // The stored version is now StatsDBVersion + 1 while the caller still passes StatsDBVersion,
    // and that has to give 5 instead of a normal open.
    TAnyDBData old;
    EXPECT_EQ(old.OpenStatsDatabase(fPath, StatsDBVersion, fServer.User, fServer.Password, QString(), false,
                                    dtFirebird, false, false),
              5);
}

TEST_F(FirebirdStatsDB, ClientLoginWritesUsersFilesActionsAndDescriptions)
{
    {
        // The administrator's connection ends with this scope, before the client logs in. CREATE
        // OR ALTER also copes with a login left behind when an earlier run stopped before its
        // cleanup.
        TAnyDBData admin;
        ASSERT_EQ(admin.CreateStatsDatabase(fPath, StatsDBVersion, dtFirebird, false, fServer.Password, fServer.User),
                  0)
            << admin.LastDBError.toStdString();
        // The shared client login, as an installation's administrator sets it up.
        admin.Query.ExecSQL(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'")
                                .arg(SQLClientLogin(), SQLClientPassword()));
    }
    TAnyDBData db;
    // User and password are empty, which makes the open fall back to the shared client login. The
    // User_Name check below confirms it. The role is passed along because the login's rights on
    // the tables come through it.
    ASSERT_EQ(db.OpenStatsDatabase(fPath, StatsDBVersion, QString(), QString(), QStringLiteral("QOZUSER"), false,
                                   dtFirebird, false, false),
              0)
        << db.LastDBError.toStdString();
    EXPECT_EQ(db.Database.Params().Value(QStringLiteral("User_Name")), SQLClientLogin());

    const qint64 uid = GetStatsUserId(db.Query, QStringLiteral("Alice"), QStringLiteral("Corp"), QStringLiteral("a,b"));
    ASSERT_GT(uid, 0) << db.LastDBError.toStdString();
    // User and domain are matched without regard to case, so no second row appears. The groups are
    // replaced by the newer call: "a,b" gives way to "c", which is read back as "(c)" further
    // down.
    EXPECT_EQ(GetStatsUserId(db.Query, QStringLiteral("alice"), QStringLiteral("corp"), QStringLiteral("c")), uid);
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 fid = GetStatsFileId(db.Query, guid);
    ASSERT_GT(fid, 0) << db.LastDBError.toStdString();
    // The same holds for the file's guid: its upper-case form must find the row stored a moment
    // ago.
    EXPECT_EQ(GetStatsFileId(db.Query, guid.toUpper()), fid);

    RunAsWriter(db, QStringLiteral("UPDATE users SET speed = 7, loan = '1.50000000' WHERE uid = %1;").arg(uid));
    // Two inserts travel in one batch. The first carries a doubled quote, so 'it''s' must be
    // stored as it's. The second names just two columns, so the table has to accept a row without
    // the others.
    RunAsWriter(db, QStringLiteral("INSERT INTO actions (uid, {iif MSSQL, \"action\", FB, \"action\", SQLite, "
                                   "\"action\", MySQL, `action`}, actiondata, actiondata2, actiondatastr, pid, "
                                   "parenttype, dataid, datatype, fid) VALUES(%1, 3, 1, 2, 'it''s', 'P-1', 3, 'D-1', "
                                   "4, %2); INSERT INTO actions (uid, \"action\") VALUES(%1, 0);")
                                .arg(uid)
                                .arg(fid));
    // Both rounds use the same fid and dataid, so MATCHING turns the second insert into an update.
    // One row with the name "second" is left.
    for (const char *name : {"first", "second"})
        RunAsWriter(db, QStringLiteral("UPDATE OR INSERT INTO descriptions (fid, dataid, name) VALUES (%1, 'D-1', "
                                       "'%2') MATCHING (fid, dataid);")
                            .arg(fid)
                            .arg(QLatin1String(name)));

    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM actions WHERE uid = :u"),
                        {{QStringLiteral("u"), uid}}),
              2);
    db.Query.Open(QStringLiteral("SELECT actiondatastr, fid, \"date\" FROM actions WHERE \"action\" = 3"));
    EXPECT_EQ(db.Query.AsString(0), QStringLiteral("it's"));
    EXPECT_EQ(db.Query.AsInteger(1), fid);
    // Neither insert names the date column, so a value here shows that the database fills it in.
    EXPECT_FALSE(db.Query.Field(2).isNull());
    db.Query.ClearParams();
    db.Query.SetParam(QStringLiteral("u"), uid);
    db.Query.Open(QStringLiteral("SELECT groups, speed, loan FROM users WHERE uid = :u"));
    EXPECT_EQ(db.Query.AsString(0), QStringLiteral("(c)"));
    EXPECT_EQ(db.Query.AsInteger(1), 7);
    // The loan was sent as the quoted text '1.50000000' and has to come back as the number 1.5.
    EXPECT_DOUBLE_EQ(db.Query.Field(2).toDouble(), 1.5);
    db.Query.Open(QStringLiteral("SELECT name FROM descriptions"));
    ASSERT_EQ(db.Query.RecordCount(), 1u);
    EXPECT_EQ(db.Query.AsString(0), QStringLiteral("second"));
    // The client's connection is closed before the administrator drops the login it was using.
    db.Database.Close();

    // The server's users are shared by every test: the client login goes again.
    TAnyDBData admin;
    ASSERT_EQ(admin.OpenStatsDatabase(fPath, StatsDBVersion, fServer.User, fServer.Password, QString(), false,
                                      dtFirebird, false, false),
              0);
    admin.Query.ExecSQL(QStringLiteral("DROP USER %1").arg(SQLClientLogin()));
}

} // namespace
