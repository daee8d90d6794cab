// Logins, database users and their rights on the private MariaDB and
// Firebird servers of the test run; MS SQL statements through a recording
// backend.

#include "db_test_support.h"

#include "support/recording_backend.h"
#include "support/test_paths.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace {

// Ten hex digits of a random UUID keep names from different tests and runs apart on the shared
// servers.
QString NewName(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// Opens a connection as the given login; false when the server refuses it.
bool CanConnect(TDriverType driver, const QString &host, const QString &db, const QString &user, const QString &pwd,
                const QString &role = {}, const QString &probe = {})
{
    // Builds a plain connection of its own, so the answer doesn't depend on the state of a
    // TAnyDBData object. Only EDBEngineError counts as a refusal; another kind of exception goes
    // through and fails the test.
    TDBConnection c;
    TDBParams &p = c.Params();
    p.Add(QStringLiteral("DriverID"), DriverIdOf(driver));
    p.Add(QStringLiteral("Server"), host);
    p.Add(QStringLiteral("Database"), db);
    p.Add(QStringLiteral("User_Name"), user);
    p.Add(QStringLiteral("Password"), pwd);
    if (!role.isEmpty())
        p.Add(QStringLiteral("RoleName"), role);
    try {
        c.Open();
        // A login can be let in and still have no rights on the tables. The probe query makes such
        // missing rights return false as well. The query object goes out of scope before the
        // connection is closed.
        if (!probe.isEmpty()) {
            TDBQuery q(&c);
            q.Open(probe);
        }
        c.Close();
        return true;
    } catch (const EDBEngineError &) {
        return false;
    }
}

TEST(MariaDBUsers, QuotedNameGetsRightsOnThePhraseDatabaseOnlyAndIsDeleted)
{
    const QString host = EnvOr("BVX_TEST_MYSQL_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no MariaDB test server";
    const QString admin = EnvOr("BVX_TEST_MYSQL_USER"), adminPwd = EnvOr("BVX_TEST_MYSQL_PASSWORD");
    const QString dbName = NewName("bvx_u_"), other = NewName("bvx_o_");
    TAnyDBData db;
    // The second database exists only to show that the new user can't reach it.
    for (const QString &n : {dbName, other}) {
        ASSERT_EQ(db.OpenPhrasesDatabase(host + QLatin1Char(':') + n, QStringLiteral("owner"), QString(), false,
                                         dtMySQL, true, true, {}, {}, admin, adminPwd, false),
                  0)
            << db.LastDBError.toStdString();
    }
    // CreateUser is given the host but no database name, so the rights depend on the database db
    // has open. The loop ended with other, and this open brings db back to dbName.
    ASSERT_EQ(db.OpenPhrasesDatabase(host + QLatin1Char(':') + dbName, QStringLiteral("owner"), QString(), false,
                                     dtMySQL, false, true, {}, {}, admin, adminPwd, false),
              0);
    // NewName("_").left(6) is the underscore plus five hex digits, so the name looks like
    // o'neil_1a2b3. The quote checks that the name is escaped in the statements for creating,
    // granting and dropping.
    const QString user = QStringLiteral("o'neil") + NewName("_").left(6);
    // The value is p;w'd\x. Its semicolon could end a connection string entry too early, and the
    // quote and the backslash are special inside a MySQL string literal.
    const QString pwd = QStringLiteral("p;w'd\\x");
    ASSERT_TRUE(db.CreateUser(admin, adminPwd, user, pwd, host, false, false, dtMySQL)) << db.LastDBError.toStdString();
    EXPECT_TRUE(CanConnect(dtMySQL, host, dbName, user, pwd, {}, QStringLiteral("SELECT COUNT(*) FROM data")));
    // This is the password without its last two characters, the backslash and the x. If it were
    // accepted, the password would have been cut off on its way to the server.
    EXPECT_FALSE(CanConnect(dtMySQL, host, dbName, user, QStringLiteral("p;w'd")));
    EXPECT_FALSE(CanConnect(dtMySQL, host, other, user, pwd));
    // No global rights and no grant option.
    db.Query.ClearParams();
    db.Query.SetParam(QStringLiteral("u"), user);
    db.Query.Open(QStringLiteral("SELECT Select_priv, Grant_priv, Create_user_priv FROM mysql.user WHERE User = :u"));
    // MySQL keeps an account per user and host, and CreateUser is expected to make two of them for
    // this name. Both have to show N in all three columns, as the rights come from the grant on
    // the database alone.
    ASSERT_EQ(db.Query.RecordCount(), 2u);
    for (; !db.Query.Eof(); db.Query.Next())
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(db.Query.AsString(i), QStringLiteral("N"));
    // Creating again keeps the accounts.
    EXPECT_TRUE(db.CreateUser(admin, adminPwd, user, pwd, host, false, false, dtMySQL));

    EXPECT_TRUE(db.DeleteDBUser(adminPwd, user, host, false, dtMySQL)) << db.LastDBError.toStdString();
    // Both accounts have to be gone, not just the one that matches the current host.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = :u"),
                        {{QStringLiteral("u"), user}}),
              0);
    EXPECT_FALSE(CanConnect(dtMySQL, host, dbName, user, pwd));
}

TEST(FirebirdUsers, ExistingUserChangesPasswordAndRoleGivesAndTakesAccess)
{
    const QString host = EnvOr("BVX_TEST_FB_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no Firebird test server";
    const QString sysPwd = EnvOr("BVX_TEST_FB_PASSWORD");
    const QString file = EnvOr("BVX_TEST_FB_DIR") + QLatin1Char('/') + NewName("u") + QStringLiteral(".fdb");
    const QString path = host + QLatin1Char(':') + file;
    {
        // This object only creates the phrase database and is destroyed before the user tests
        // start on a fresh one.
        TAnyDBData db;
        ASSERT_EQ(db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtFirebird, true, true, {},
                                         {}, QStringLiteral("SYSDBA"), sysPwd, false),
                  0)
            << db.LastDBError.toStdString();
    }
    const QString user = NewName("bvxu");
    TAnyDBData db;
    ASSERT_TRUE(db.CreateUser(QString(), sysPwd, user, QStringLiteral("first'1"), host, false, false, dtFirebird))
        << db.LastDBError.toStdString();
    // The user exists by now, so the same call has to change the password and still answer true.
    // The old password is refused below.
    ASSERT_TRUE(db.CreateUser(QString(), sysPwd, user, QStringLiteral("second"), host, false, false, dtFirebird))
        << db.LastDBError.toStdString();
    const QString probe = QStringLiteral("SELECT COUNT(*) FROM DATA");
    const QString role = QStringLiteral("QOZUSER");
    EXPECT_FALSE(CanConnect(dtFirebird, host, file, user, QStringLiteral("first'1")));
    // The login is valid here but the role hasn't been granted yet, so reading DATA must fail.
    // This call is repeated unchanged after the grant and after the revoke, so a different answer
    // can only come from those two steps.
    EXPECT_FALSE(CanConnect(dtFirebird, host, file, user, QStringLiteral("second"), role, probe));

    ASSERT_TRUE(db.GrantAccessToUser(path, QStringLiteral("SYSDBA"), sysPwd, user, false, false, dtFirebird))
        << db.LastDBError.toStdString();
    EXPECT_TRUE(CanConnect(dtFirebird, host, file, user, QStringLiteral("second"), role, probe));
    ASSERT_TRUE(db.RevokeAccessFromUser(path, QStringLiteral("SYSDBA"), sysPwd, user, false, false, dtFirebird))
        << db.LastDBError.toStdString();
    EXPECT_FALSE(CanConnect(dtFirebird, host, file, user, QStringLiteral("second"), role, probe));

    EXPECT_TRUE(db.DeleteDBUser(sysPwd, user, host, false, dtFirebird)) << db.LastDBError.toStdString();
    EXPECT_FALSE(CanConnect(dtFirebird, host, file, user, QStringLiteral("second")));
    // The user is already deleted, so a second delete has to answer false and not pass as done.
    EXPECT_FALSE(db.DeleteDBUser(sysPwd, user, host, false, dtFirebird));
    // A wrong administrator password answers False with the reason.
    EXPECT_FALSE(db.CreateUser(QString(), QStringLiteral("wrong"), user, QStringLiteral("x"), host, false, false,
                               dtFirebird));
    EXPECT_FALSE(db.LastDBError.isEmpty());
}

// Records the statements an MS SQL server would receive; statements that
// contain a marker of Record fail.
class MSSQLUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler sees each statement before an answer is given. One that contains a marker
        // from fFailing ends in an engine error with the number 15023 and a text naming the
        // marker, which a test below looks for in LastDBError. The lambda holds this, so a later
        // call of Record takes effect without setting it again.
        fClient.Log->Answer = [this](const QString &sql, const std::vector<QVariant> &) -> std::optional<TDBResult> {
            for (const QString &f : fFailing)
                if (sql.contains(f))
                    throw EDBEngineError(dtMSSQL, TDBErrorKind::Other, 15023, QStringLiteral("refused: ") + f);
            return std::nullopt;
        };
    }
    // Replaces the list of markers, so calling it without arguments lets all statements through
    // again. It doesn't touch the log, just as Clear doesn't touch the markers.
    void Record(QStringList failing = {}) { fFailing = std::move(failing); }
    // The statements sent since the last Clear.
    QStringList Sent() const
    {
        // Statements that were refused are listed too, which lets a test see the failed attempt
        // next to its replacement. Parameter values are left out.
        QStringList r;
        for (const auto &s : fClient.Log->Statements)
            r << s.Sql;
        return r;
    }
    void Clear() { fClient.Log->Statements.clear(); }
    // The tests never hand this object to a TAnyDBData. Constructing it for dtMSSQL is enough for
    // their statements to arrive in its log, so it must live as long as the test does.
    TRecordingClient fClient{dtMSSQL};
    QStringList fFailing;
};

TEST_F(MSSQLUsers, CreateLoginStatementsByAdministratorAndQuoting)
{
    struct Case {
        const char *name;
        QString sysUsr;
        bool isAdmin;
        QStringList want;
    };
    // The name holds the characters that matter for each kind of quoting. As a string literal only
    // the single quote is doubled, giving 'a]b"c''d'. As a quoted identifier only the double quote
    // is, giving "a]b""c'd".
    const QString user = QStringLiteral("a]b\"c'd");
    // An empty sysUsr stands for the built-in administrator. Both cases ask for an admin user, but
    // with a named administrator the list ends after CREATE LOGIN: the three statements giving
    // server-wide rights are not sent.
    const Case cases[] = {
        {"built-in administrator, admin user", QString(), true,
         {QStringLiteral("SELECT 1 FROM sys.sysusers WHERE name = 'a]b\"c''d';"),
          QStringLiteral("CREATE LOGIN \"a]b\"\"c'd\" WITH PASSWORD = 'p''w';"),
          QStringLiteral("GRANT VIEW ANY DEFINITION TO \"a]b\"\"c'd\";"),
          QStringLiteral("ALTER SERVER ROLE dbcreator ADD MEMBER \"a]b\"\"c'd\";"),
          QStringLiteral("ALTER SERVER ROLE securityadmin ADD MEMBER \"a]b\"\"c'd\";")}},
        {"named administrator", QStringLiteral("boss"), true,
         {QStringLiteral("SELECT 1 FROM sys.sysusers WHERE name = 'a]b\"c''d';"),
          QStringLiteral("CREATE LOGIN \"a]b\"\"c'd\" WITH PASSWORD = 'p''w';")}},
    };
    // The log is cleared and a new db is used for each case, so the statements of one can't show
    // up in the list of the next.
    for (const Case &c : cases) {
        Clear();
        Record();
        TAnyDBData db;
        EXPECT_TRUE(db.CreateUserMS(c.sysUsr, QStringLiteral("s"), user, QStringLiteral("p'w"), QStringLiteral("srv"),
                                    false, c.isAdmin))
            << c.name;
        EXPECT_EQ(Sent(), c.want) << c.name;
    }
}

TEST_F(MSSQLUsers, GrantFallsBackToStoredProceduresAndFailsAtExistingUser)
{
    // Just the reader role is refused, so the expected list shows the fallback right after the
    // failed statement, while the writer role goes through at the first try. The call as a whole
    // still has to answer true.
    Record({QStringLiteral("ALTER ROLE db_datareader")});
    TAnyDBData db;
    EXPECT_TRUE(db.GrantAccessToUser(QStringLiteral("srv:phrases"), QStringLiteral("sa"), QStringLiteral("x"),
                                     QStringLiteral("u]1"), false, false, dtMSSQL));
    // The user name shows two ways of quoting. Inside double quotes the bracket stays single, as
    // in "u]1", but inside square brackets it is doubled, as in [u]]1].
    const QStringList want{QStringLiteral("CREATE USER \"u]1\" FOR LOGIN \"u]1\";"),
                           QStringLiteral("ALTER ROLE db_datareader ADD MEMBER \"u]1\";"),
                           QStringLiteral("sp_addrolemember 'db_datareader', 'u]1';"),
                           QStringLiteral("ALTER ROLE db_datawriter ADD MEMBER \"u]1\";"),
                           QStringLiteral("GRANT EXECUTE TO \"u]1\";"),
                           QStringLiteral("GRANT ALTER ON levels TO [u]]1]")};
    EXPECT_EQ(Sent(), want);

    Clear();
    // There is no fallback for CREATE USER. Its failure ends the grant with false, and the
    // engine's text and number have to reach LastDBError and LastDBErrorCode unchanged.
    Record({QStringLiteral("CREATE USER")});
    TAnyDBData again;
    EXPECT_FALSE(again.GrantAccessToUser(QStringLiteral("srv:phrases"), QStringLiteral("sa"), QStringLiteral("x"),
                                         QStringLiteral("u1"), false, false, dtMSSQL));
    EXPECT_EQ(again.LastDBError, QStringLiteral("refused: CREATE USER"));
    EXPECT_EQ(again.LastDBErrorCode, 15023);
}

TEST_F(MSSQLUsers, RevokeDeleteViewDefinitionAndOSClients)
{
    Record();
    TAnyDBData db;
    // The roles are taken away before DROP USER, from the server role down to the two database
    // roles. The lists are compared in order, so moving a statement fails the test.
    EXPECT_TRUE(db.RevokeAccessFromUser(QStringLiteral("srv:phrases"), QStringLiteral("sa"), QStringLiteral("x"),
                                        QStringLiteral("u"), true, false, dtMSSQL));
    EXPECT_EQ(Sent(), (QStringList{QStringLiteral("ALTER SERVER ROLE securityadmin DROP MEMBER \"u\";"),
                                  QStringLiteral("ALTER ROLE db_datareader DROP MEMBER \"u\";"),
                                  QStringLiteral("ALTER ROLE db_datawriter DROP MEMBER \"u\";"),
                                  QStringLiteral("DROP USER \"u\";")}));
    Clear();
    EXPECT_TRUE(db.DeleteDBUser(QStringLiteral("x"), QStringLiteral("u"), QStringLiteral("srv"), false, dtMSSQL));
    // This removes the server login only. The database user was dropped by RevokeAccessFromUser
    // above, so the two calls together undo a user's access.
    EXPECT_EQ(Sent(), QStringList{QStringLiteral("DROP LOGIN \"u\";")});
    Clear();
    EXPECT_TRUE(db.TrySetViewDefinitionForClients(QStringLiteral("srv:phrases"), QStringLiteral("adm"),
                                                  QStringLiteral("x"), false, {QStringLiteral("v1")}));
    // The administrator and the shared client login are served first although the caller passed
    // only v1. Each name gets a statement of its own.
    EXPECT_EQ(Sent(), (QStringList{QStringLiteral("GRANT VIEW ANY DEFINITION TO \"adm\";"),
                                  QStringLiteral("GRANT VIEW ANY DEFINITION TO \"qozclient_BrevantixSQL\";"),
                                  QStringLiteral("GRANT VIEW ANY DEFINITION TO \"v1\";")}));
    // No names: nothing reaches the server.
    Clear();
    TAnyDBData empty;
    // Having no one to grant to counts as success, so the answer is true even with an empty log.
    EXPECT_TRUE(empty.GrantAccessForOSClients());
    EXPECT_TRUE(Sent().isEmpty());
    // SQLite has no users.
    EXPECT_FALSE(empty.CreateUser(QString(), QString(), QStringLiteral("u"), QString(), QString(), false, false,
                                  dtSQLite));
}

} // namespace
