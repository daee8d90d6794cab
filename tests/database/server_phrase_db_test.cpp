// Phrase databases on the private MariaDB and Firebird servers of the test
// run (scripts/test.d); skipped when a server is not there.

#include "db_test_support.h"

#include "database/row_helpers.h"
#include "database/sqlite_functions.h"
#include "support/test_paths.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <thread>

using namespace bvx;
using namespace bvx::test;

namespace {

// Makes a single open and passes its code on untouched, so a test can tell the outcomes apart: the
// tests below expect 0 for success, 2 for a missing database that may not be created and 3 for a
// wrong password. An empty password argument selects the server's own password, so a login with an
// empty password can't be tried through this helper or through OpenOn.
int OpenOnce(TAnyDBData &db, const TServer &s, const QString &database, bool canCreate = true,
             const QString &password = {})
{
    return db.OpenPhrasesDatabase(PathOf(s, database), QStringLiteral("owner"), QString(), false, s.Driver,
                                  canCreate, true, {}, QString(), s.User,
                                  password.isEmpty() ? s.Password : password, false);
}

// Opens a database; a missing one is created first (creation answers with
// the creator's result, so the database is then opened again).
int OpenOn(TAnyDBData &db, const TServer &s, const QString &database, bool canCreate = true,
           const QString &password = {})
{
    const int r = OpenOnce(db, s, database, canCreate, password);
    // The second open runs only after a 0 with canCreate true, and it passes false, so a 0 from
    // here means the database was there to open. An existing database is therefore opened twice on
    // the same object. A non-zero first code is returned as it is.
    return r == 0 && canCreate ? OpenOnce(db, s, database, false, password) : r;
}

// The parameter is the driver, so each TEST_P body below runs once for each driver listed in
// INSTANTIATE_TEST_SUITE_P. Where the servers differ, the body branches on GetParam().
class ServerPhraseDB : public ::testing::TestWithParam<TDriverType> {
protected:
    // GTEST_SKIP leaves SetUp, and googletest then doesn't run the test body. A body can therefore
    // rely on fServer being filled.
    void SetUp() override
    {
        auto s = ServerFor(GetParam());
        if (!s)
            GTEST_SKIP() << "no test server for " << DriverIdOf(GetParam()).toStdString();
        fServer = *s;
    }
    TServer fServer;
};

TEST_P(ServerPhraseDB, MissingDatabaseIsCreatedWithTheSchema)
{
    TAnyDBData db;
    const QString name = NewDatabase(fServer);
    // OpenOnce is used instead of OpenOn so that the creating open and the plain open are checked
    // one by one. The properties below are read after the second.
    ASSERT_EQ(OpenOnce(db, fServer, name), 0) << db.LastDBError.toStdString();
    ASSERT_EQ(OpenOnce(db, fServer, name, false), 0) << db.LastDBError.toStdString();
    EXPECT_EQ(db.DBVersion, PhraseDBVersionServer);
    // The first plain open after creation has to report a first user. The later open through check
    // expects false for the same database.
    EXPECT_TRUE(db.IsFirstUser);
    const auto expected = ExpectedPhraseColumns(GetParam());
    // Whole lists are compared, so an extra table fails just as a missing one does, and the order
    // of the names counts too. The loop then does the same for the columns of each table.
    EXPECT_EQ(TableNames(db), QStringList(expected.keys()));
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(TableColumns(db, it.key()), it.value()) << it.key().toStdString();
    // A new database already holds these three rows. The row with datatype 2 matters to the other
    // tests, which read its id and insert their phrases under it.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM options")), 1);
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM levels WHERE lid = 1")), 1);
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM data WHERE datatype = 2")), 1);

    // Creating it again finds it and changes nothing.
    TAnyDBData again;
    // Here 7 is the answer for a database that already exists. The open through check then shows
    // that the options row wasn't added a second time.
    EXPECT_EQ(again.CreatePhrasesDatabase(PathOf(fServer, name), PhraseDBVersionServer, QString(), true, GetParam(),
                                          false, fServer.Password, fServer.User),
              7);
    TAnyDBData check;
    ASSERT_EQ(OpenOn(check, fServer, name, false), 0);
    EXPECT_EQ(CountRows(check.Query, QStringLiteral("SELECT COUNT(*) FROM options")), 1);
    EXPECT_FALSE(check.IsFirstUser);
}

TEST_P(ServerPhraseDB, WrongPasswordAndMissingDatabase)
{
    const QString name = NewDatabase(fServer);
    {
        // The inner scope destroys the creating object before the failing logins are tried on
        // fresh ones.
        TAnyDBData db;
        ASSERT_EQ(OpenOn(db, fServer, name), 0) << db.LastDBError.toStdString();
    }
    TAnyDBData db;
    EXPECT_EQ(OpenOn(db, fServer, name, false, QStringLiteral("not-the-password")), 3);
    // The error text may reach a user or a log, so it must not repeat the password that was tried.
    EXPECT_FALSE(db.LastDBError.contains(QLatin1String("not-the-password")));
    TAnyDBData none;
    // This name is new and canCreate is false, so the open has to end with the code for a missing
    // database instead of making one.
    EXPECT_EQ(OpenOn(none, fServer, NewDatabase(fServer), false), 2);
}

TEST_P(ServerPhraseDB, HistoryKeepsTheNewestEntriesOfTheChangedPhraseOnly)
{
    TAnyDBData db;
    ASSERT_EQ(OpenOn(db, fServer, NewDatabase(fServer)), 0) << db.LastDBError.toStdString();
    db.Query.ClearParams();
    // The limit of two history entries is kept in a different table on each server, so the same
    // setting needs two statements.
    if (GetParam() == dtFirebird)
        db.Query.ExecSQL(QStringLiteral("UPDATE files SET doudp = 2"));
    else
        db.Query.ExecSQL(QStringLiteral("UPDATE options SET historynum = 2"));
    db.Query.Open(QStringLiteral("SELECT id FROM data WHERE datatype = 2"));
    const QString root = db.Query.AsString(0);
    QString a, b;
    // InsertDataRow hands the new row's id back through its last argument. The two phrases are
    // siblings under the root row, which lets the test see whether history is trimmed per phrase.
    ASSERT_TRUE(InsertDataRow(db.Query, QStringLiteral("a0"), QString(), root, -1, -1, 0, 4, true, a));
    ASSERT_TRUE(InsertDataRow(db.Query, QStringLiteral("b0"), QString(), root, -1, -1, 1, 4, true, b));
    // The query object is shared by the whole test, so old parameters are cleared before new ones
    // are set. The iif template picks the quoting of the reserved word desc for the connected
    // server.
    auto change = [&](const QString &id, const QString &desc, int cm) {
        db.Query.ClearParams();
        db.Query.SetParam(QStringLiteral("d"), desc);
        db.Query.SetParam(QStringLiteral("cm"), cm);
        db.Query.SetParam(QStringLiteral("id"), id);
        db.Query.ExecSQL(QStringLiteral("UPDATE data SET {iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", "
                                        "MySQL, `desc`)} = :d, cm = :cm WHERE id = :id"));
    };
    // This change comes first, so b0 is the oldest entry of all. It has to survive the later
    // changes to a, which it wouldn't if the limit of two counted entries of all phrases together.
    change(b, QStringLiteral("b1"), -1);
    for (int i = 1; i <= 3; ++i)
        change(a, QStringLiteral("a%1").arg(i), -1);
    // With cm = 0 the change must leave no entry. The three changes before it store a0, a1 and a2,
    // and the limit drops a0. If this one were stored as well, a3 would come in and the list would
    // read a2, a3.
    change(a, QStringLiteral("a4"), 0);
    auto entries = [&](const QString &id) {
        db.Query.ClearParams();
        db.Query.SetParam(QStringLiteral("id"), id);
        db.Query.Open(QStringLiteral("SELECT {iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", MySQL, `desc`)} "
                                     "FROM datahistory WHERE id = :id ORDER BY hid"));
        QStringList out;
        for (; !db.Query.Eof(); db.Query.Next())
            out << db.Query.AsString(0);
        return out;
    };
    // Each entry holds the state before its change: a1 and a2 are the two newest.
    EXPECT_EQ(entries(a), (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    EXPECT_EQ(entries(b), (QStringList{QStringLiteral("b0")}));
    // Two entries left for a and one for b make three, so trimming has to reach this table as well
    // as datahistory.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM phraseshistory")), 3);
}

TEST_P(ServerPhraseDB, LockedRowAndConcurrentKeys)
{
    const QString name = NewDatabase(fServer);
    TAnyDBData one, two;
    ASSERT_EQ(OpenOn(one, fServer, name), 0) << one.LastDBError.toStdString();
    ASSERT_EQ(OpenOn(two, fServer, name, false), 0) << two.LastDBError.toStdString();
    one.Query.Open(QStringLiteral("SELECT id FROM data WHERE datatype = 2"));
    const QString root = one.Query.AsString(0);
    QString phrase;
    ASSERT_TRUE(InsertDataRow(one.Query, QStringLiteral("p"), QString(), root, -1, -1, 0, 4, true, phrase));

    // The second connection keeps its update uncommitted and so holds the row's lock. The delete
    // on the first connection has to come back with drLocked instead of waiting for the other side
    // or reporting another error.
    two.Transaction.StartTransaction();
    two.Query.ClearParams();
    two.Query.SetParam(QStringLiteral("id"), phrase);
    two.Query.ExecSQL(QStringLiteral("UPDATE data SET pos = 5 WHERE id = :id"));
    EXPECT_EQ(DeleteDataRow(one.Query, phrase), drLocked) << one.LastDBError.toStdString();
    two.Transaction.Rollback();
    // The refused delete must have left the row in place. The last line of the test deletes the
    // same row again and expects drDone, now that the lock is gone.
    EXPECT_EQ(CountRows(one.Query, QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :id"),
                        {{QStringLiteral("id"), phrase}}),
              1);

    // Each connection gets the key of its own insert.
    constexpr int kNames = 40;
    // Each thread writes to its own element and uses its own connection, so no mutex is needed.
    // The results are read only after both joins, which also matters because the check reuses
    // one.Query.
    std::vector<std::pair<QString, qint64>> got[2];
    auto work = [&](TAnyDBData *db, int side) {
        for (int i = 0; i < kNames; ++i) {
            // The side is part of the name, so the two threads never ask for the same one. If a
            // connection picked up the other's key, user-0-5 could read back as user-1-5 and the
            // comparison below would fail.
            const QString n = QStringLiteral("user-%1-%2").arg(side).arg(i);
            got[side].emplace_back(n, GetUserIdOrInsert(db->Query, n));
        }
    };
    std::thread t1(work, &one, 0), t2(work, &two, 1);
    t1.join();
    t2.join();
    for (const auto &side : got) {
        for (const auto &[n, uid] : side) {
            ASSERT_GT(uid, 0) << n.toStdString();
            one.Query.ClearParams();
            one.Query.SetParam(QStringLiteral("u"), uid);
            one.Query.Open(QStringLiteral("SELECT {iif (FB, \"value\", MySQL, `value`)} FROM users WHERE uid = :u"));
            EXPECT_EQ(one.Query.AsString(0), n);
        }
    }

    // Both connections storing the same new names: each gets a key of a row
    // with that name; where the name is unique (MySQL) it is the same key.
    std::vector<qint64> shared[2];
    auto same = [&](TAnyDBData *db, int side) {
        // Both sides walk the names in the same order, so index i stands for the same name in both
        // vectors.
        for (int i = 0; i < kNames; ++i)
            shared[side].push_back(GetUserIdOrInsert(db->Query, QStringLiteral("shared-%1").arg(i)));
    };
    std::thread t3(same, &one, 0), t4(same, &two, 1);
    t3.join();
    t4.join();
    for (int i = 0; i < kNames; ++i) {
        for (const auto &side : shared) {
            ASSERT_GT(side[size_t(i)], 0) << i;
            one.Query.ClearParams();
            one.Query.SetParam(QStringLiteral("u"), side[size_t(i)]);
            one.Query.Open(QStringLiteral("SELECT {iif (FB, \"value\", MySQL, `value`)} FROM users WHERE uid = :u"));
            EXPECT_EQ(one.Query.AsString(0), QStringLiteral("shared-%1").arg(i));
        }
        if (GetParam() == dtMySQL) {
            EXPECT_EQ(shared[0][size_t(i)], shared[1][size_t(i)]) << i;
        }
    }
    EXPECT_EQ(DeleteDataRow(one.Query, phrase), drDone);
}

// The driver id becomes the suffix of the test name. Googletest accepts only letters, digits and
// underscores there, and the suffixes must differ from each other.
INSTANTIATE_TEST_SUITE_P(Servers, ServerPhraseDB, ::testing::Values(dtMySQL, dtFirebird),
                         [](const auto &info) { return DriverIdOf(info.param).toStdString(); });

TEST(MariaDBPhraseDB, ExactNameDecidesExistence)
{
    const auto s = ServerFor(dtMySQL);
    if (!s)
        GTEST_SKIP() << "no MariaDB test server";
    // The eight hex digits make the stem differ between runs, while both names below share it and
    // differ in a single character.
    const QString stem = QStringLiteral("bvx_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    TAnyDBData db;
    // In a LIKE pattern an underscore matches any one character, so a_b would also match aXb. With
    // only aXb on the server, a lookup by pattern would report a_b as present, and the check below
    // has to answer false.
    ASSERT_EQ(OpenOn(db, *s, stem + QStringLiteral("aXb")), 0) << db.LastDBError.toStdString();
    TAnyDBData other;
    EXPECT_FALSE(other.MySQLDatabaseExists(s->Host, stem + QStringLiteral("a_b"), s->User, s->Password));
    EXPECT_EQ(OpenOn(other, *s, stem + QStringLiteral("a_b")), 0) << other.LastDBError.toStdString();
    EXPECT_TRUE(other.MySQLDatabaseExists(s->Host, stem + QStringLiteral("a_b"), s->User, s->Password));
}

TEST(FirebirdPhraseDB, RoleGrantsChecksAndServerTime)
{
    const auto s = ServerFor(dtFirebird);
    if (!s)
        GTEST_SKIP() << "no Firebird test server";
    const QString name = NewDatabase(*s);
    TAnyDBData db;
    ASSERT_EQ(OpenOn(db, *s, name), 0) << db.LastDBError.toStdString();
    // Firebird may return system names padded with blanks, so TRIM is needed before they are
    // compared.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE TRIM(RDB$ROLE_NAME) = 'QOZUSER'")),
              1);
    // RDB$USER_PRIVILEGES holds a row for each single privilege, so the test asks for at least one
    // and doesn't depend on how many rights were granted.
    EXPECT_GE(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE TRIM(RDB$USER) = "
                                                 "'QOZUSER' AND TRIM(RDB$RELATION_NAME) = 'DATA'")),
              1);
    EXPECT_GE(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE TRIM(RDB$USER) = "
                                                 "'QOZCLIENT_BREVANTIXSQL' AND TRIM(RDB$RELATION_NAME) = 'STARTEDIT'")),
              1);
    // The expected offset comes from the environment because it depends on the server's clock
    // setting. Without the variable, 0 minutes is expected.
    EXPECT_EQ(db.ServerTimeOffsetMinutes, EnvOr("BVX_TEST_FB_UTC_OFFSET_MINUTES", QStringLiteral("0")).toInt());

    TAnyDBData check;
    // The shared client login is not known to this server: it answers, so the
    // database counts as reachable.
    EXPECT_TRUE(check.CheckDatabaseConnection(PathOf(*s, name), QString(), false, dtFirebird));
    // In a Firebird path the part after the slash is the port. The test counts on no server
    // listening on port 1, so this connection fails without any answer and must count as
    // unreachable, unlike the refused login above.
    EXPECT_FALSE(check.CheckDatabaseConnection(QStringLiteral("127.0.0.1/1:") + name, QString(), false, dtFirebird));
}

} // namespace
