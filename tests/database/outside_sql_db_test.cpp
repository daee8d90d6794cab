// The user's own databases: a local SQLite file, the private MariaDB server
// and MS SQL connection definitions through a recording backend.

#include "database/db_backend.h"
#include "database/outside_sql.h"
#include "support/recording_backend.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bvx;
using namespace bvx::test;

namespace {

TEST(OutsideSQL, EnvironmentInDatabasePathAndDelimitedRows)
{
    QTemporaryDir dir;
    ::setenv("BVX_TMP", dir.path().toLocal8Bit().constData(), 1);
    // BVX_TMP was set for the whole test process and stays set after this test.
    TSQL sql;
    // The variable name ends at the slash, so "$BVX_TMP/x.db" becomes the temporary folder plus
    // "/x.db".
    ASSERT_TRUE(sql.Connect(QStringLiteral("DriverID=SQLite;Database=$BVX_TMP/x.db;"))) << sql.LastError().toStdString();
    EXPECT_EQ(sql.Database.Params().Value(QStringLiteral("Database")), dir.filePath(QStringLiteral("x.db")));
    sql.Query.ExecSQL(QStringLiteral("CREATE TABLE t (k Integer, a TEXT, b TEXT)"));
    sql.Query.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 'a', ''), (2, 'b', 'c')"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("x.db"))));
    struct Case {
        const char *name;
        QString fieldSep, rowSep, empty;
        bool skip;
        QString want;
    };
    // The rows are (a, '') and (b, c). Skipping drops the empty field together with its separator,
    // "a"; keeping it leaves "a;". In the last case "-" replaces the empty text, so nothing is
    // left to skip and the row reads "a,-".
    const Case cases[] = {
        {"skip empty", QStringLiteral(";"), QStringLiteral("|"), QString(), true, QStringLiteral("a|b;c")},
        {"keep empty", QStringLiteral(";"), QStringLiteral("|"), QString(), false, QStringLiteral("a;|b;c")},
        {"empty text", QStringLiteral(","), QStringLiteral("\n"), QStringLiteral("-"), true, QStringLiteral("a,-\nb,c")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sql.Fetch(QStringLiteral("SELECT a, b FROM t ORDER BY k"), c.fieldSep, c.rowSep, c.empty, c.skip),
                  c.want)
            << c.name;
    EXPECT_TRUE(sql.LastError().isEmpty());
    // A failed query returns the same empty string as an empty result; only LastError tells them
    // apart.
    EXPECT_EQ(sql.Fetch(QStringLiteral("SELECT nothing FROM nowhere"), QStringLiteral(";"), QStringLiteral("|"),
                        QString(), true),
              QString());
    EXPECT_FALSE(sql.LastError().isEmpty());
}

TEST(OutsideSQL, UnknownDriverAndMissingServer)
{
    TSQL sql;
    // For an unknown driver the error text carries the failure, as LastDriverExists is true here
    // as well.
    EXPECT_FALSE(sql.Connect(QStringLiteral("DriverID=Nope;Database=x")));
    EXPECT_FALSE(sql.LastError().isEmpty());
    EXPECT_TRUE(sql.LastDriverExists());
    TSQL fb;
    // Firebird writes the port after a slash. The driver is there, but nothing is expected to
    // answer on port 1.
    EXPECT_FALSE(fb.Connect(QStringLiteral("DriverID=FB;Server=127.0.0.1/1;Database=/x.fdb;User_Name=a;Password=b")));
    EXPECT_TRUE(fb.LastDriverExists());
    EXPECT_TRUE(IsSQLDriverAvailable(QStringLiteral("FB")));
    EXPECT_TRUE(IsSQLDriverAvailable(QStringLiteral("MySQL")));
    EXPECT_TRUE(IsSQLDriverAvailable(QStringLiteral("SQLite")));
    EXPECT_FALSE(IsSQLDriverAvailable(QStringLiteral("MSExcel")));
}

TEST(OutsideSQL, PasswordPromptOnMariaDB)
{
    const QString host = EnvOr("BVX_TEST_MYSQL_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no MariaDB test server";
    // A login of its own whose password holds ";" and "}".
    const QString user = QStringLiteral("bvx_p") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // A semicolon ends a value in the connection definition, so this password shows that a
    // prompted answer is not cut up as definition text.
    const QString pwd = QStringLiteral("a;b}c=d");
    TSQL admin;
    ASSERT_TRUE(admin.Connect(QStringLiteral("DriverID=MySQL;Server=%1;User_Name=%2;Password=%3")
                                  .arg(host, EnvOr("BVX_TEST_MYSQL_USER"), EnvOr("BVX_TEST_MYSQL_PASSWORD"))))
        << admin.LastError().toStdString();
    // Both hosts are needed: for a local connection the server prefers an anonymous 'localhost'
    // account, if there is one, to a named account at '%'.
    for (const char *h : {"localhost", "%"}) {
        // The three values go in with one arg call, which replaces in a single pass, so the host
        // "%" is not mistaken for a place marker.
        admin.Query.ExecSQL(
            QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3'").arg(user, QLatin1String(h), pwd));
    }
    // No Password key: this is what makes Connect ask.
    const QString con = QStringLiteral("DriverID=MySQL;Server=%1;User_Name=%2").arg(host, user);

    // Two wrong answers must each lead to a new question. The list holds exactly three, so a
    // fourth question would find it empty.
    QStringList answers{QStringLiteral("wrong"), QStringLiteral("also wrong"), pwd};
    int asked = 0;
    TSQL sql;
    EXPECT_TRUE(sql.Connect(con, [&] {
        ++asked;
        return answers.takeFirst();
    })) << sql.LastError().toStdString();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(sql.Fetch(QStringLiteral("SELECT 1, 'x'"), QStringLiteral(";"), QStringLiteral("|"), QString(), true),
              QStringLiteral("1;x"));

    TSQL cancel;
    // An empty answer means the user cancelled: the connection fails, but without an error text to
    // show.
    EXPECT_FALSE(cancel.Connect(con, [] { return QString(); }));
    EXPECT_TRUE(cancel.LastError().isEmpty());
    // A password given in the string is never replaced by a prompt.
    TSQL given;
    EXPECT_FALSE(given.Connect(con + QStringLiteral(";Password=bad"), [&] {
        ADD_FAILURE() << "asked";
        return pwd;
    }));
    EXPECT_FALSE(given.LastError().isEmpty());

    // The checks since the accounts were created are EXPECT, not ASSERT, so a failed one still
    // reaches this removal.
    for (const char *h : {"localhost", "%"})
        admin.Query.ExecSQL(QStringLiteral("DROP USER '%1'@'%2'").arg(user, QLatin1String(h)));
}

TEST(OutsideSQL, MSSQLGetsEncryptOnlyWhenNoneIsGiven)
{
    // Keeps the definition the MS SQL connection was opened with.
    TRecordingClient client(dtMSSQL);
    struct Case {
        QString con, encrypt;
    };
    const Case cases[] = {
        {QStringLiteral("DriverID=MSSQL;Server=srv;Database=db"), QStringLiteral("no")},
        {QStringLiteral("DriverID=MSSQL;Server=srv;Database=db;Encrypt=yes"), QStringLiteral("yes")},
    };
    // The recorder keeps only the latest parameters, so they are checked within each round.
    for (const Case &c : cases) {
        TSQL sql;
        EXPECT_TRUE(sql.Connect(c.con));
        EXPECT_EQ(client.Log->LastParams.Value(QStringLiteral("Encrypt")), c.encrypt) << c.con.toStdString();
        // Neither definition names an ODBC driver, so Connect must have filled it in.
        EXPECT_FALSE(client.Log->LastParams.Value(QStringLiteral("ODBCDriver")).isEmpty());
    }
}

TEST(OutsideSQL, ConnectionTestThreadReportsOnTheMainThread)
{
    QTemporaryDir dir;
    struct Case {
        QString con;
        bool ok;
    };
    const Case cases[] = {
        {QStringLiteral("DriverID=SQLite;Database=") + dir.filePath(QStringLiteral("t.db")), true},
        {QStringLiteral("DriverID=Nope"), false},
    };
    for (const Case &c : cases) {
        TSQLThread t(c.con);
        bool reported = false;
        t.OnSQLResult = [&](TSQLThread &s) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_EQ(s.SQLResult(), c.ok);
            // The error text is empty exactly when the connection succeeded.
            EXPECT_EQ(s.SQLError().isEmpty(), c.ok);
            reported = true;
        };
        t.Start();
        QDeadlineTimer deadline(20000);
        // The result arrives through the main thread's event loop, so events must be processed
        // here; a plain wait would block the very thread that has to run the callback. After 20
        // seconds the check below reports the failure.
        while (!reported && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(reported) << c.con.toStdString();
    }
}

} // namespace
