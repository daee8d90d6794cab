#include "foundation/errors.h"
#include "foundation/sql_text.h"

#include "support/test_paths.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bvx;

TEST(SqlText, QuoteCutsBeforeDoubling)
{
    EXPECT_EQ(SQLQuote("O'Brien", 100, TSQLQuoteKind::Standard), "O''Brien");
    EXPECT_EQ(SQLQuote("O'Brien", 2, TSQLQuoteKind::Standard), "O''");
    EXPECT_EQ(SQLQuote("abc", 0, TSQLQuoteKind::Standard), "");
    EXPECT_EQ(SQLQuote("a\\'b", 10, TSQLQuoteKind::Standard), "a\\''b");
    // A trailing backslash must not escape the closing quote on MySQL.
    EXPECT_EQ(SQLQuote("a\\'b\\", 10, TSQLQuoteKind::BackslashEscaping), "a\\\\''b\\\\");
}

TEST(SqlText, TwoArgumentQuoteFollowsProcessKind)
{
    SetSQLQuoteKind(TSQLQuoteKind::BackslashEscaping);
    EXPECT_EQ(SQLQuote("x\\", 10), "x\\\\");
    SetSQLQuoteKind(TSQLQuoteKind::Standard);
    EXPECT_EQ(SQLQuote("x\\", 10), "x\\");
}

TEST(SqlText, LikeEscape)
{
    struct Case { QString in; QString pattern; QString clause; };
    const Case cases[] = {
        {"50%_off", "50~%~_off", "ESCAPE '~'"},
        {"abc", "abc", ""},
        {"a~[b", "a~~~[b", "ESCAPE '~'"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        QString p, e;
        SQLLikeEscape(c.in, u'~', p, e);
        EXPECT_EQ(p, c.pattern) << c.in.toStdString();
        EXPECT_EQ(e, c.clause) << c.in.toStdString();
    }
}

TEST(SqlText, Literals)
{
    EXPECT_EQ(FloatToStrComma(1.5), "1,5000000000");
    EXPECT_DOUBLE_EQ(StrToFloatComma("1,25"), 1.25);
    EXPECT_EQ(StrToFloatComma("1.25"), 0);
    EXPECT_EQ(StrToFloatComma("x"), 0);
    EXPECT_EQ(FloatToSQLStr(2, 1.5), "1.50");
    EXPECT_EQ(FloatToSQLStr(0, 2.0), "2");
    EXPECT_TRUE(StrToBoolDef("1", false));
    EXPECT_FALSE(StrToBoolDef("0", true));
    EXPECT_TRUE(StrToBoolDef("true", false));
    EXPECT_FALSE(StrToBoolDef("False", true));
    EXPECT_TRUE(StrToBoolDef("maybe", true));
    EXPECT_TRUE(SQLBool(-3));
    EXPECT_EQ(IfInt(false, 5), 0);
    EXPECT_EQ(IfInt(true, 5), 5);
}

TEST(SqlText, DateTimes)
{
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 1));
    EXPECT_EQ(SQLDateTimeStr(t), "2024-03-07 09:05:01");
    EXPECT_EQ(SQLStrToDateTime("2024-03-07 09:05:01"), t);
    EXPECT_EQ(SQLStrToDateTime("2024-03-07 09:05:01.250"), t.addMSecs(250));
    EXPECT_EQ(SQLStrToDateTime("2024-03-07").date(), QDate(2024, 3, 7));
    EXPECT_THROW(SQLStrToDateTime("07.03.2024 x"), EConvertError);
}

TEST(SqlText, ConnectionPathParts)
{
    QString p = "C:\\data\\phrases.db";
    EXPECT_EQ(ExtractSQLHost(p), "");
    EXPECT_EQ(p, "C:\\data\\phrases.db");
    p = "srv:db";
    EXPECT_EQ(ExtractSQLHost(p), "srv");
    EXPECT_EQ(p, "db");
    EXPECT_EQ(ExtractSQLDatabase("srv:db"), "db");
    EXPECT_EQ(ExtractSQLDatabase("C:\\x.fdb"), "C:\\x.fdb");
    EXPECT_EQ(StripSQLPathPrefix("11|srv:db"), "srv:db");
    EXPECT_EQ(StripSQLPathPrefix("srv:db"), "srv:db");
    EXPECT_EQ(GetSQLHost("13|dbhost:phr", "none"), "dbhost");
    EXPECT_EQ(GetSQLHost("2|C:\\a.db", "none"), "none");
    EXPECT_EQ(ExtractFileBaseName("C:\\data\\phrases.db"), "phrases");
    EXPECT_EQ(ExtractFileBaseName("/var/x/y.fdb"), "y");
    EXPECT_EQ(ExtractFileBaseName(".db"), ".db");
    EXPECT_EQ(GetSQLPathDisplayName("srv:C:\\data\\phrases.fdb"), "srv:phrases");
    EXPECT_EQ(GetSQLPathDisplayName("11|srv01:Phrases"), "srv01:Phrases");
    EXPECT_EQ(GetSQLPathDisplayName("C:\\data\\phrases.db"), "phrases");
}

TEST(SqlText, HostKinds)
{
    const std::pair<QString, int> cases[] = {
        {"", 0}, {"LOCALHOST", 0}, {"server1", 2}, {".x", 2}, {"db.example.org", 1}, {"10.0.0.1", 1},
    };
    for (const auto &[host, kind] : cases)
        EXPECT_EQ(GetSQLHostKind(host), kind) << host.toStdString();
}

TEST(SqlText, ConnectionStrings)
{
    EXPECT_EQ(SQLPathToConnStr("11|srv01:Phrases"),
              "DriverID=MSSQL;Server=srv01;Database=Phrases;OSAuthent=Yes;");
    EXPECT_EQ(SQLPathToConnStr("srv:/data/p.fdb"), "DriverID=FB;Server=srv;Database=/data/p.fdb;");
    EXPECT_EQ(SQLPathToConnStr("02|C:\\p.db"), "DriverID=SQLite;Database=C:\\p.db;");
    EXPECT_EQ(SQLPathToConnStr("|srv:db"), "DriverID=FB;Server=|srv;Database=db;");
    EXPECT_EQ(SQLPathToConnStr("13|host:"), "DriverID=MySQL;Server=host;OSAuthent=Yes;");
    EXPECT_EQ(SQLPathToConnStr("03|h:x"), "DriverID=MySQL;Database=h:x;");
    EXPECT_THROW(SQLPathToConnStr("14|srv:db"), ERangeError);
}

TEST(SqlText, EscapedUrls)
{
    EXPECT_EQ(PathToEscapedURL("\\\\srv\\share\\my file.txt"), "//srv/share/my%20file.txt");
    EXPECT_EQ(PathToEscapedURL("C:\\a b\\x"), "//C:/a%20b/x");
    EXPECT_EQ(PathToEscapedURL("srv\\ä"), "//srv/%C3%A4");
}

TEST(SqlText, OdbcDriversFromPrivateIni)
{
    const QByteArray dir = test::FixturePath("odbc").toLocal8Bit();
    setenv("ODBCSYSINI", dir.constData(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    EXPECT_TRUE(ODBCDriverExists("odbc driver"));
    EXPECT_FALSE(ODBCDriverExists("Oracle"));
    SetForceMSSQLDriver("");
    EXPECT_EQ(FindODBCDriver({"ODBC Driver 17", "FreeTDS"}, "x"), "ODBC Driver 17 for SQL Server");
    EXPECT_EQ(FindODBCDriver({"FreeTDS", "ODBC Driver 17"}, "x"), "FreeTDS");
    EXPECT_EQ(FindODBCDriver({"Oracle"}, "x"), "x");
    SetForceMSSQLDriver("Free");
    EXPECT_EQ(FindODBCDriver({"ODBC Driver 17", "FreeTDS"}, "x"), "FreeTDS");
    SetForceMSSQLDriver("Oracle");
    EXPECT_EQ(FindODBCDriver({"ODBC Driver 17"}, "x"), "x");
    SetForceMSSQLDriver("");
    EXPECT_EQ(GetODBCDriverDLL("ODBC Driver 17 for SQL Server"), "/opt/test/libmsodbcsql-17.so");
    EXPECT_EQ(GetODBCDriverDLL("Nope"), "");
}
