/*
 * Checks the text side of the database layer without opening a database. Templates with blocks per
 * server kind are expanded to plain SQL, named parameters become question marks, and identifiers
 * are quoted in each server's style. Scripts are decoded from bytes and split into statements, and
 * connection parameters are stored and listed. Most checks compare exact strings, so a change in
 * blanks or quoting shows up as a failure.
 */
#include "database/db_params.h"
#include "database/sql_script.h"
#include "database/sql_template.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace {

struct TemplateCase {
    const char *sql;
    TDriverType driver;
    const char *expected;
};

// Two servers limit rows at the front and two at the end. For Firebird the first block stays and
// the other three go, and the blank left before the dropped LIMIT goes too: "SELECT FIRST 1 id
// FROM data".
const char *const kFirstRow =
    "SELECT {IF FB}FIRST 1{fi}{IF MSSQL}TOP 1{fi} id FROM data {IF SQLite}LIMIT 1{fi}{IF MySQL}LIMIT 1{fi}";
const char *const kDesc = "{iif (MSSQL, \"desc\", FB, \"desc\", SQLite, \"desc\", MySQL, `desc`)}";

TEST(SqlTemplate, ExpandsPerServerKind)
{
    // Blanks around a dropped block are joined into one, as in "SELECT x", but those inside a
    // literal are kept. Markers and braces inside a literal are ordinary text, so the scan has to
    // know each server's literal rules, including the backslash escape of MySQL.
    const TemplateCase cases[] = {
        {kFirstRow, dtFirebird, "SELECT FIRST 1 id FROM data"},
        {kFirstRow, dtMSSQL, "SELECT TOP 1 id FROM data"},
        {kFirstRow, dtSQLite, "SELECT id FROM data LIMIT 1"},
        {kFirstRow, dtMySQL, "SELECT id FROM data LIMIT 1"},
        {kDesc, dtFirebird, "\"desc\""},
        {kDesc, dtMSSQL, "\"desc\""},
        {kDesc, dtSQLite, "\"desc\""},
        {kDesc, dtMySQL, "`desc`"},
        // without parentheses
        {"{iif MSSQL, \"trigger\", MySQL, `trigger`}", dtMySQL, "`trigger`"},
        {"{iif MSSQL, \"trigger\", MySQL, `trigger`}", dtMSSQL, "\"trigger\""},
        // no pair for the kind
        {"SELECT {iif (MSSQL, a, MySQL, b)} x", dtFirebird, "SELECT x"},
        // braces inside a literal are text
        {"SELECT id FROM phrases WHERE plain LIKE '%{#%' {IF SQLite}LIMIT 1{fi}", dtFirebird,
         "SELECT id FROM phrases WHERE plain LIKE '%{#%'"},
        {"SELECT '{IF FB}x{fi}'", dtSQLite, "SELECT '{IF FB}x{fi}'"},
        // blanks inside literals stay
        {"SELECT 'a  b' {IF FB}x{fi}", dtSQLite, "SELECT 'a  b'"},
        // nested blocks: the inner one is expanded in turn
        {"{IF SQLite}CREATE TABLE {IF MSSQL}#{fi}tmp (id TEXT){fi}", dtSQLite, "CREATE TABLE tmp (id TEXT)"},
        {"{IF SQLite}CREATE TABLE {IF MSSQL}#{fi}tmp{fi}", dtMSSQL, ""},
        {"INSERT INTO levels (hk) VALUES({IF MSSQL}N{fi}'', 0)", dtMSSQL, "INSERT INTO levels (hk) VALUES(N'', 0)"},
        {"WITH {IF MySQL}RECURSIVE{fi} t AS (SELECT 1)", dtMySQL, "WITH RECURSIVE t AS (SELECT 1)"},
        {"{IF MSSQL}LEN({fi}{IF SQLite}LENGTH({fi}{IF MySQL}LENGTH({fi}{IF FB}CHAR_LENGTH({fi}x)", dtFirebird,
         "CHAR_LENGTH(x)"},
        // a MySQL literal with an escaped quote does not end early
        {"SELECT 'it\\'s {IF FB}' {IF MySQL}LIMIT 1{fi}", dtMySQL, "SELECT 'it\\'s {IF FB}' LIMIT 1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandSQLTemplate(QString::fromUtf8(c.sql), c.driver), QString::fromUtf8(c.expected))
            << c.sql << " / " << c.driver;
}

TEST(SqlTemplate, NamedParametersOutsideLiteralsAndComments)
{
    // Colons inside both kinds of quotes and both kinds of comments are text. The line break ends
    // the first comment, so the WHERE clause after it is scanned again.
    const TParsedSQL p = ParseNamedParams(
        QStringLiteral("SELECT ':x', \"a:b\" FROM t -- :c\n WHERE a = :v AND b = :w OR c = :v /* :d */"), dtSQLite);
    // A name used twice is listed twice. The question marks are filled by position, so the list
    // needs one entry for each: v, w, v.
    EXPECT_EQ(p.Names, (QStringList{QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("v")}));
    EXPECT_EQ(p.Sql, QStringLiteral("SELECT ':x', \"a:b\" FROM t -- :c\n WHERE a = ? AND b = ? OR c = ? /* :d */"));
    // Square brackets quote a name on MS SQL, so the colon between them starts no parameter.
    EXPECT_TRUE(ParseNamedParams(QStringLiteral("SELECT [a:b] FROM t"), dtMSSQL).Names.isEmpty());
}

TEST(SqlTemplate, IdentifierQuotingPerKind)
{
    // The closing quote character is doubled inside the name, otherwise it would end the
    // identifier early.
    EXPECT_EQ(QuoteSQLIdentifier(QStringLiteral("a\"b"), dtFirebird), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(QuoteSQLIdentifier(QStringLiteral("a]b"), dtMSSQL), QStringLiteral("[a]]b]"));
    EXPECT_EQ(QuoteSQLIdentifier(QStringLiteral("a`b"), dtMySQL), QStringLiteral("`a``b`"));
}

TEST(SqlScript, SplitsByTerminatorRules)
{
    // Covers each way to end a statement: the semicolon, the terminator set by SET TERM or
    // delimiter, a line with GO, and the end of the text. The lines that change the terminator are
    // not statements themselves and must not appear in the result, nor may the comments.
    const QString script = QStringLiteral(
        "/* header ; */\n"
        "CREATE TABLE a (x TEXT DEFAULT ';');\n"
        "-- comment;\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 'a;b'; END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO a VALUES (':p');\n"
        "delimiter //\n"
        "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END //\n"
        "delimiter ;\n"
        "SELECT 1\n"
        "GO\n"
        "SELECT 2\n");
    const QStringList s = SplitSQLScript(script);
    // The size is asserted because the checks below index up to s[5], which is invalid in a
    // shorter list.
    ASSERT_EQ(s.size(), 6) << s.join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(s[0], QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';')"));
    EXPECT_EQ(s[1], QStringLiteral("CREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 'a;b'; END"));
    EXPECT_EQ(s[2], QStringLiteral("INSERT INTO a VALUES (':p')"));
    EXPECT_EQ(s[3], QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END"));
    EXPECT_EQ(s[4], QStringLiteral("SELECT 1"));
    EXPECT_EQ(s[5], QStringLiteral("SELECT 2"));
}

TEST(SqlScript, DecodesResourceEncodings)
{
    EXPECT_EQ(DecodeScriptBytes(QByteArray("\xEF\xBB\xBF" "SELECT 'ä'")), QStringLiteral("SELECT 'ä'"));
    // The bytes hold zeros, so the length 6 is given; without it the array would stop at the first
    // zero. It covers a two-byte mark and two characters of two bytes each.
    EXPECT_EQ(DecodeScriptBytes(QByteArray("\xFF\xFES\0E\0", 6)), QStringLiteral("SE"));
    EXPECT_EQ(DecodeScriptBytes(QByteArray("SELECT 1")), QStringLiteral("SELECT 1"));
}

TEST(DBParams, KeysIgnoreCaseLastWinsValuesKeepSemicolons)
{
    TDBParams p;
    p.Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    // Only the first equals sign separates key and value. The rest, with its own equals sign and
    // semicolon, belongs to the value.
    p.AddText(QStringLiteral("SQLiteAdvanced=page_size=4096;cache_size=20000"));
    p.Add(QStringLiteral("driverid"), QStringLiteral("FB"));
    p.Add(QStringLiteral("Password"), QStringLiteral("secret"));
    EXPECT_EQ(p.Value(QStringLiteral("DRIVERID")), QStringLiteral("FB"));
    // Four parameters were added but "driverid" replaced "DriverID", which leaves three.
    EXPECT_EQ(p.Items().size(), 3u);
    EXPECT_EQ(p.Value(QStringLiteral("sqliteadvanced")), QStringLiteral("page_size=4096;cache_size=20000"));
    EXPECT_FALSE(p.RedactedList().join(QLatin1Char(';')).contains(QLatin1String("secret")));
}

} // namespace
