// MS SQL Server cannot run here: its statements are checked as the server
// would receive them, through a backend that records them; the FreeTDS
// client is checked against a closed loopback port.

#include "db_test_support.h"

#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "support/recording_backend.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace {

// Answers the few queries the opener reads with a healthy database: the
// rows of sys.databases and sys.tables; statements starting with a prefix of
// Refused fail with the statement in the message.
struct TServerState {
    // While false, the lookup in sys.databases gets no row from the fixture, as for a server
    // without the database.
    bool DatabaseExists = false;
    // The default stands for a filled database; the creator tests set 0 for an empty one.
    int TableCount = 30;
    QStringList Refused;
};

// Joins the recording client to the canned answers. The tests never hand fClient to a TAnyDBData:
// its existence is enough to receive the MS SQL connections opened meanwhile, so it must be built
// before them and outlive them.
class MSSQLStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        fLog = fClient.Log;
        // Reads fState on every statement, so a test can change the server's state between calls.
        // Refusals are tried first and win over an answer for the same statement.
        fLog->Answer = [this](const QString &sql, const std::vector<QVariant> &) -> std::optional<TDBResult> {
            for (const QString &prefix : fState.Refused)
                if (sql.startsWith(prefix))
                    throw EDBEngineError(dtMSSQL, TDBErrorKind::Other, 15025, QStringLiteral("Refused: ") + sql);
            if (sql.startsWith(QLatin1String("SELECT COUNT(*) AS TableCount")))
                return OneRow({fState.TableCount});
            if (sql.startsWith(QLatin1String("SELECT * FROM sys.databases")) && fState.DatabaseExists)
                return OneRow({QStringLiteral("db")});
            if (sql.startsWith(QLatin1String("SELECT oid, version FROM options")))
                return OneRow({1, PhraseDBVersionServer});
            // Leaves the reply to the recorder. It also supplies the ids of inserted rows, which
            // count up from 7 in the tests below.
            return std::nullopt;
        };
    }

    // Gives the matching statement or null. Use the pointer before clearing Statements, which it
    // belongs to.
    const TRecorded *Find(const QString &prefix) const { return fLog->Find(prefix); }
    int IndexOf(const QString &prefix) const { return fLog->IndexOf(prefix); }
    TRecordingClient fClient{dtMSSQL};
    std::shared_ptr<TRecording> fLog;
    TServerState fState;
};

TEST_F(MSSQLStatements, OpenRunsSessionSettingsAndBindsTheFirstUser)
{
    TAnyDBData db;
    // The apostrophe in the user name would end a quoted SQL text early, so the name only gets
    // through unharmed as a bound value.
    ASSERT_EQ(db.OpenPhrasesDatabase(QStringLiteral("srv01:Phrases"), QStringLiteral("O'Brien"), QString(), false,
                                     dtMSSQL, false, true, {}, QString(), QStringLiteral("admin"),
                                     QStringLiteral("s3cret"), false),
              0)
        << db.LastDBError.toStdString();
    EXPECT_TRUE(db.IsFirstUser);
    const TDBParams &p = fLog->LastParams;
    // The path is split at the colon: server "srv01", database "Phrases".
    EXPECT_EQ(p.Value(QStringLiteral("Server")), QStringLiteral("srv01"));
    EXPECT_EQ(p.Value(QStringLiteral("Database")), QStringLiteral("Phrases"));
    EXPECT_EQ(p.Value(QStringLiteral("Encrypt")), QStringLiteral("no"));
    EXPECT_EQ(p.Value(QStringLiteral("LoginTimeout")), QStringLiteral("3"));

    ASSERT_NE(Find(QStringLiteral("SET LOCK_TIMEOUT 200")), nullptr);
    ASSERT_NE(Find(QStringLiteral("SET DATEFORMAT ymd")), nullptr);
    ASSERT_NE(Find(QStringLiteral("SELECT SERVERPROPERTY('EngineEdition')")), nullptr);
    EXPECT_NE(Find(QStringLiteral("SELECT TOP 1 id FROM data")), nullptr);

    const TRecorded *user = Find(QStringLiteral("INSERT INTO users"));
    ASSERT_NE(user, nullptr);
    // OUTPUT INSERTED.uid returns the new id from the INSERT itself, so no second query is needed
    // to learn it. The column name is quoted because the statement uses it as an identifier.
    EXPECT_EQ(user->Sql, QStringLiteral("INSERT INTO users (\"value\") OUTPUT INSERTED.uid VALUES(?)"));
    ASSERT_EQ(user->Params.size(), 1u);
    // The user name is stored in lower case.
    EXPECT_EQ(user->Params[0].toString(), QStringLiteral("o'brien"));

    const TRecorded *data = Find(QStringLiteral("INSERT INTO data"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Sql, QStringLiteral("INSERT INTO data (editlid, id, pid, owner, lastmoduser, datatype, pos, "
                                        "\"desc\") VALUES(1, ?, ?, ?, ?, ?, ?, ?)"));
    // Params counts question marks, not columns: editlid is the literal 1 and has none. So index 0
    // is id, 1 pid, 2 owner, 3 lastmoduser and 4 datatype. The owner 7 is the id returned for the
    // user inserted above.
    EXPECT_EQ(data->Params[2].toLongLong(), 7);
    EXPECT_EQ(data->Params[4].toLongLong(), 2);
    EXPECT_NE(Find(QStringLiteral("INSERT INTO files (id) VALUES (?)")), nullptr);
    EXPECT_NE(Find(QStringLiteral("INSERT INTO datausers (uid, id, rights) VALUES(?, ?, 2)")), nullptr);
    EXPECT_NE(Find(QStringLiteral("UPDATE files SET filetype = 0, localpath = ?")), nullptr);
    // No value ever stands in the statement text.
    for (const auto &s : fLog->Statements)
        EXPECT_FALSE(s.Sql.contains(QLatin1String("brien"), Qt::CaseInsensitive)) << s.Sql.toStdString();
}

TEST_F(MSSQLStatements, RowHelpersUseTheServersDialect)
{
    TAnyDBData db;
    // Opened directly rather than through the phrase opener, so no first user is inserted and the
    // recorder's ids still start at 7.
    db.Database.Params().Add(QStringLiteral("DriverID"), QStringLiteral("MSSQL"));
    db.Database.Open();
    // Ids run on over all inserts of the test: 7 for the tag, 8 for the level. Another insert
    // placed before these would shift the expected numbers.
    EXPECT_EQ(AddItemTag(db.Query, QStringLiteral("Tag"), 2, QStringLiteral("ID-1")), 7);
    EXPECT_NE(Find(QStringLiteral("INSERT INTO tags (name) OUTPUT INSERTED.tid VALUES(?)")), nullptr);
    EXPECT_EQ(AddLevel(db.Query), 8);
    EXPECT_NE(Find(QStringLiteral("INSERT INTO levels (\"desc\", hk) OUTPUT INSERTED.lid VALUES(?, ?)")), nullptr);
    EXPECT_EQ(DeleteDataItems(db.Query, QStringLiteral("pid = :p"), 1, 0, dtMSSQL, {{QStringLiteral("p"), 5}}),
              drDone);
    const TRecorded *del = Find(QStringLiteral("DELETE FROM data"));
    ASSERT_NE(del, nullptr);
    // The named parameter :p of the condition reaches the server as a question mark.
    EXPECT_EQ(del->Sql, QStringLiteral("DELETE FROM data WHERE pid = ?"));
    // Emptied so that front() is the first statement of the next call, the lookup that precedes
    // any insert.
    fLog->Statements.clear();
    EXPECT_EQ(GetVariableIdOrInsert(db.Query, QStringLiteral("v"), false), 9);
    EXPECT_EQ(fLog->Statements.front().Sql, QStringLiteral("SELECT TOP 1 vid FROM variables WHERE name = ?"));
}

TEST_F(MSSQLStatements, CreatorsMakeTheDatabaseRunTheScriptAndAddTheLogins)
{
    struct Case {
        const char *Path;
        bool Stats;
        const char *Create;   // the CREATE DATABASE statement expected
        const char *Table;    // a table of the kind's script
    };
    // Only the first colon separates the server. In "srv01:D:\sql\Stats.mdf" the rest is a file
    // path, and the database takes the file's base name, Stats; a bare name gives the short CREATE
    // DATABASE without a file clause.
    const Case cases[] = {
        {"srv01:Stats", true, "CREATE DATABASE [Stats];", "CREATE TABLE [descriptions]"},
        {"srv01:D:\\sql\\Stats.mdf", true,
         "CREATE DATABASE [Stats] ON  PRIMARY ( NAME = N'Stats', FILENAME = N'D:\\sql\\Stats.mdf', SIZE = 131072KB , "
         "MAXSIZE = UNLIMITED, FILEGROWTH = 65536KB); ",
         "CREATE TABLE [actions]"},
        {"srv01:Phrases", false, "CREATE DATABASE [Phrases];", "CREATE TABLE [data]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Path);
        // All cases share one fixture; statements left from the case before would satisfy the
        // searches below.
        fLog->Statements.clear();
        fState.TableCount = 0;
        // Creation must survive a refused login: the result is still 0 and the user and role
        // statements are still expected. The refusal also puts the whole statement, password
        // included, into the error message for the log check at the end.
        fState.Refused = QStringList{QStringLiteral("CREATE LOGIN")};
        QStringList lines;
        TAnyDBData db;
        // The callback holds a reference to lines, which is declared before db and so outlives it.
        db.OnLog = [&](TAnyDBData &, const QString &l, bool) { lines << l; };
        const QString path = QString::fromLatin1(c.Path);
        const int r = c.Stats ? db.CreateStatsDatabase(path, StatsDBVersion, dtMSSQL, false, QStringLiteral("s3cret"),
                                                       QStringLiteral("admin"))
                              : db.CreatePhrasesDatabase(path, PhraseDBVersionServer, QString(), true, dtMSSQL, false,
                                                         QStringLiteral("s3cret"), QStringLiteral("admin"));
        ASSERT_EQ(r, 0) << db.LastDBError.toStdString();
        // This grant has to be the very first statement sent, ahead of the lookup and the
        // creation.
        EXPECT_EQ(IndexOf(QStringLiteral("GRANT VIEW ANY DEFINITION TO [qozclient_BrevantixSQL];")), 0);
        EXPECT_NE(Find(QStringLiteral("GRANT VIEW ANY DEFINITION TO [admin];")), nullptr);
        EXPECT_NE(Find(QStringLiteral("GRANT VIEW ANY DEFINITION TO [qoz_sql_admin];")), nullptr);
        const TRecorded *exists = Find(QStringLiteral("SELECT * FROM sys.databases WHERE name = ?"));
        ASSERT_NE(exists, nullptr);
        EXPECT_EQ(exists->Params[0].toString(), c.Stats ? QStringLiteral("Stats") : QStringLiteral("Phrases"));
        const int create = IndexOf(QString::fromLatin1(c.Create));
        ASSERT_GE(create, 0);
        const int snapshot = IndexOf(QStringLiteral("ALTER DATABASE [%1] SET ALLOW_SNAPSHOT_ISOLATION ON")
                                         .arg(c.Stats ? QStringLiteral("Stats") : QStringLiteral("Phrases")));
        const int table = IndexOf(QString::fromLatin1(c.Table));
        // Snapshot isolation is switched on after the database exists and before its first table.
        // An absent statement has a negative index, so it fails here too.
        EXPECT_LT(create, snapshot);
        EXPECT_LT(snapshot, table);
        // Client and administrator logins, each a database user with both roles.
        for (const QString &login : {QStringLiteral("qozclient_BrevantixSQL"), QStringLiteral("qoz_sql_admin")}) {
            // The search text ends at the opening quote, so the password is not compared. Logins
            // come after the script's tables.
            EXPECT_GT(IndexOf(QStringLiteral("CREATE LOGIN [%1] WITH PASSWORD = '").arg(login)), table);
            EXPECT_NE(Find(QStringLiteral("CREATE USER [%1] FOR LOGIN [%1];").arg(login)), nullptr);
            EXPECT_NE(Find(QStringLiteral("ALTER ROLE db_datareader ADD MEMBER [%1];").arg(login)), nullptr);
            EXPECT_NE(Find(QStringLiteral("ALTER ROLE db_datawriter ADD MEMBER [%1];").arg(login)), nullptr);
            EXPECT_NE(Find(QStringLiteral("GRANT EXECUTE TO [%1]").arg(login)), nullptr);
        }
        // Comparing two truth values tests both directions: the user must be there for a phrase
        // database and must be missing for a statistics one.
        EXPECT_EQ(Find(QStringLiteral("CREATE USER [admin]")) != nullptr, !c.Stats);
        const TRecorded *options = Find(QStringLiteral("INSERT INTO options (version) VALUES(?)"));
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->Params[0].toInt(), c.Stats ? StatsDBVersion : PhraseDBVersionServer);
        EXPECT_EQ(Find(QStringLiteral("INSERT INTO levels")) != nullptr, !c.Stats);
        // The statistics creator ends on a fresh connection to the new database.
        EXPECT_EQ(fLog->LastParams.Value(QStringLiteral("Database")),
                  c.Stats ? QStringLiteral("Stats") : QStringLiteral("Phrases"));
        EXPECT_GT(IndexOf(QStringLiteral("SET LOCK_TIMEOUT 200")), create);
        // The refused CREATE LOGIN echoed its password: no log line shows it.
        ASSERT_FALSE(lines.isEmpty());
        // The check above matters: with no lines at all this loop would pass without proving
        // anything.
        for (const QString &l : lines) {
            EXPECT_FALSE(l.contains(SQLClientPassword())) << l.toStdString();
            EXPECT_FALSE(l.contains(SQLAdminPassword())) << l.toStdString();
        }
    }
}

TEST_F(MSSQLStatements, CreatorsFindAFilledDatabase)
{
    fState.DatabaseExists = true;
    fState.TableCount = 6;
    TAnyDBData db;
    // Six tables make the statistics creator stop with result 7, before it creates or writes
    // anything.
    EXPECT_EQ(db.CreateStatsDatabase(QStringLiteral("srv01:Stats"), StatsDBVersion, dtMSSQL, false, {}, {}), 7);
    EXPECT_EQ(Find(QStringLiteral("CREATE DATABASE")), nullptr);
    EXPECT_NE(Find(QStringLiteral("SELECT COUNT(*) AS TableCount FROM [Stats].sys.tables;")), nullptr);
    EXPECT_EQ(Find(QStringLiteral("INSERT INTO options")), nullptr);
    // An existing phrase database named bare is filled, not created.
    fLog->Statements.clear();
    TAnyDBData phrases;
    // The table count is still 6, yet the phrase creator goes on and runs its script, unlike the
    // statistics one.
    EXPECT_EQ(phrases.CreatePhrasesDatabase(QStringLiteral("srv01:Phrases"), PhraseDBVersionServer, QString(), true,
                                            dtMSSQL, false, {}, {}),
              0);
    EXPECT_EQ(Find(QStringLiteral("CREATE DATABASE")), nullptr);
    EXPECT_NE(Find(QStringLiteral("CREATE TABLE [data]")), nullptr);
}

// Uses no fixture, so no recorder is in place and the real client makes the attempt. MS SQL writes
// a port after a comma, which leaves the colon free to separate the database name.
TEST(MSSQLClient, ClosedPortIsNotReachable)
{
    TAnyDBData db;
    EXPECT_FALSE(db.CheckDatabaseConnection(QStringLiteral("127.0.0.1,1:Phrases"), QString(), false, dtMSSQL));
    EXPECT_FALSE(db.CheckMSServerConnection(QStringLiteral("127.0.0.1,1")));
    // Result 2 is what the opener gives for a server it cannot reach.
    EXPECT_EQ(db.OpenPhrasesDatabase(QStringLiteral("127.0.0.1,1:Phrases"), QString(), QString(), false, dtMSSQL,
                                     false, true, {}, QString(), QStringLiteral("u"), QStringLiteral("p"), false),
              2);
    // PWD is the password key of an ODBC connection string; its presence would mean the string had
    // leaked into the message.
    EXPECT_FALSE(db.LastDBError.contains(QLatin1String("PWD")));
}

} // namespace
