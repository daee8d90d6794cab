// The upgrade chain on old phrase databases that the tests build themselves:
// local SQLite files and the private MariaDB and Firebird servers.

#include "db_test_support.h"

#include "database/db_settings.h"
#include "database/sql_script.h"
#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/macro_crypt.h"
#include "support/test_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

using namespace bvx;
using namespace bvx::test;

namespace {

// Columns and tables that later versions added to the SQLite schema.
const char *const kLaterColumns[] = {"hubchrowid", "pastetarget", "pasteparams", "hint", "abbr",
                                     "historynum", "historydays", "syncver"};

void RawExec(TDBConnection &c, const QString &sql)
{
    c.ExecuteRaw(sql);
}

// Builds an SQLite phrase database as an older program left it: the schema
// without the later columns and tables, one file row, a node with a
// description stored as UTF-8 bytes read as ANSI, and a phrase text.
void MakeOldSQLite(const QString &path, int version, const QString &plain)
{
    QStringList lines;
    // ASSERT_TRUE works only in a function returning void, and on failure it leaves this helper,
    // not the test that called it.
    ASSERT_TRUE(LoadSQLScriptResource(QStringLiteral("CREATEDB2"), lines));
    TDBConnection c;
    c.Params().Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().Add(QStringLiteral("Database"), path);
    // These settings must match those with which OpenPhrasesDatabase opens a local file, or the
    // upgrade could not read what is built here.
    c.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
    c.Params().Add(QStringLiteral("Password"), DBKeyPrefix());
    c.Open();
    // Each statement is taken by value because the loop edits it before running it.
    for (QString stmt : SplitSQLScript(lines.join(QLatin1Char('\n')))) {
        if (stmt.contains(QLatin1String("\"synclog\"")))
            continue;
        // Cuts a column from its leading comma up to the next comma or closing bracket: ("id"
        // TEXT, "hint" TEXT, "x" INT) becomes ("id" TEXT, "x" INT). This works only for columns
        // that are not the first of their table and whose definition has no comma or bracket of
        // its own.
        for (const char *col : kLaterColumns)
            stmt.remove(QRegularExpression(QStringLiteral(",\\s*\"%1\"[^,)]*").arg(QLatin1String(col))));
        // These two names are removed from this table only, since data, levels and datalevels need
        // their "desc" in the inserts below.
        if (stmt.contains(QLatin1String("CREATE TABLE \"deleteditems\"")))
            stmt.remove(QRegularExpression(QStringLiteral(",\\s*\"(desc|datatype)\"[^,)]*")));
        RawExec(c, stmt);
    }
    const QString root = QStringLiteral("00000000-0000-0000-0000-00000000000A");
    const QString node = QStringLiteral("00000000-0000-0000-0000-00000000000B");
    // Rows are inserted parents first: the level and the root node come before the rows that point
    // to them, so the order also holds when foreign keys are checked.
    RawExec(c, QStringLiteral("INSERT INTO options (oid, version) VALUES (1, %1)").arg(version));
    RawExec(c, QStringLiteral("INSERT INTO levels (lid, hk, \"desc\") VALUES (1, 0, '')"));
    RawExec(c, QStringLiteral("INSERT INTO data (id, datatype, \"desc\") VALUES ('%1', 2, '')").arg(root));
    // "ä" is C3 A4 in UTF-8, and these bytes read as Windows-1252 give the two characters stored
    // here. The upgrade has to turn them back into one.
    RawExec(c, QStringLiteral("INSERT INTO files (id, info) VALUES ('%1', 'Ã¤')").arg(root));
    // The same damage twice in one word: ü is C3 BC and ß is C3 9F. The byte 9F is the letter Ÿ
    // only in Windows-1252, not in Latin-1, so this row also pins down the code page.
    RawExec(c, QStringLiteral("INSERT INTO data (id, pid, datatype, \"desc\") VALUES ('%1', '%2', 4, 'GrÃ¼ÃŸe')")
                   .arg(node, root));
    RawExec(c, QStringLiteral("INSERT INTO datalevels (id, lid, \"desc\") VALUES ('%1', 1, 'Ã¶')").arg(node));
    TDBQuery q(&c);
    // The text goes in as a parameter, so macros with quotes need no escaping.
    q.SetParam(QStringLiteral("p"), plain);
    q.SetParam(QStringLiteral("id"), node);
    q.ExecSQL(QStringLiteral("INSERT INTO phrases (id, lid, plain, viewmode) VALUES (:id, 1, :p, 0)"));
    c.Close();
}

// Returns the result code of the open: 0 for success, 6 for an outdated database. The false after
// dtSQLite is the argument that OpenServer below calls canCreate, so the file has to exist
// already.
int OpenSQLite(TAnyDBData &db, const QString &path, bool canUpdate)
{
    return db.OpenPhrasesDatabase(path, QString(), QString(), false, dtSQLite, false, canUpdate, {}, QString(),
                                  QString(), QString(), false);
}

// Gives the first column of the first row. No row and an empty value both come back as an empty
// string, which toInt() turns into 0. Parameters left from an earlier statement on the shared
// query are cleared first.
QString One(TDBQuery &q, const QString &sql)
{
    q.ClearParams();
    q.Open(sql);
    const QString s = q.Eof() ? QString() : q.AsString(0);
    q.Close();
    return s;
}

// Each test gets its own fixture and with it a fresh folder, which is deleted with all its files
// when the test ends.
class SQLiteUpgrade : public ::testing::Test {
protected:
    QString Path(const char *name) const { return fDir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir fDir;
};

TEST_F(SQLiteUpgrade, OldDatabaseEndsAtTheCurrentSchemaWithRepairedTextAndEncipheredParameters)
{
    const QString macro = QStringLiteral("Hi {#sendkeys secret text} there");
    const QString path = Path("old.qozdb");
    MakeOldSQLite(path, 16000050, macro);
    TAnyDBData db;
    // Passes without permission to update because 16000050 lies in the range that is upgraded
    // silently.
    ASSERT_EQ(OpenSQLite(db, path, false), 0) << db.LastDBError.toStdString();
    EXPECT_EQ(db.DBVersion, PhraseDBVersionSQLite);
    EXPECT_EQ(One(db.Query, QStringLiteral("SELECT version FROM options")).toInt(), PhraseDBVersionSQLite);
    const auto expected = ExpectedPhraseColumns(dtSQLite);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Both lists are sorted because only the set of columns counts: a column added by ALTER
        // TABLE stands at the end of its table, while a newly created table may have it elsewhere.
        QStringList have = TableColumns(db, it.key()), want = it.value();
        have.sort();
        want.sort();
        EXPECT_EQ(have, want) << it.key().toStdString();
    }
    // Datatype 4 picks the child node; the root has datatype 2 and an empty description.
    EXPECT_EQ(One(db.Query, QStringLiteral("SELECT \"desc\" FROM data WHERE datatype = 4")), QStringLiteral("Grüße"));
    EXPECT_EQ(One(db.Query, QStringLiteral("SELECT \"desc\" FROM datalevels")), QStringLiteral("ö"));
    EXPECT_EQ(One(db.Query, QStringLiteral("SELECT info FROM files")), QStringLiteral("ä"));
    const QString plain = One(db.Query, QStringLiteral("SELECT plain FROM phrases"));
    EXPECT_EQ(plain, EncryptMacroText(macro, false, false));
    // Rules out that the comparison above passes merely because enciphering left the text as it
    // was.
    EXPECT_NE(plain, macro);
    EXPECT_EQ(DecryptMacroText(plain, false, false, false), macro);
    // The step functions are gone once the chain is through.
    EXPECT_FALSE(db.Database.FunctionRegistered(QStringLiteral("UTF8CONVERT")));
    EXPECT_FALSE(db.Database.FunctionRegistered(QStringLiteral("ENCRYPTPLAINMACROS")));
}

TEST_F(SQLiteUpgrade, ExactlyVersion16000086MakesEmbedParametersReadable)
{
    const QString param = QStringLiteral("C:\\docs\\file.txt");
    // The parameter is enciphered here in the same way as in the MS SQL test, and both backends
    // must end with the same readable text.
    const QString old = QStringLiteral("{#embed %1}").arg(EncryptStr(param, GetMacroKey(), GetCodecIV()));
    const QString path = Path("v86.qozdb");
    MakeOldSQLite(path, 16000086, old);
    TAnyDBData db;
    ASSERT_EQ(OpenSQLite(db, path, true), 0) << db.LastDBError.toStdString();
    EXPECT_EQ(db.DBVersion, PhraseDBVersionSQLite);
    const QString plain = One(db.Query, QStringLiteral("SELECT plain FROM phrases"));
    EXPECT_EQ(plain, QStringLiteral("{#embed %1}").arg(param));
}

TEST_F(SQLiteUpgrade, VersionRulesWithoutPermission)
{
    struct Case {
        const char *name;
        int version;
        bool canUpdate;
        // The result code of the open; the next field is the version that must be in the file
        // afterwards. A refused open must leave the old number.
        int expected;
        int stored;
    };
    // The first and third rows lie on either side of the silent range and are refused with 6. The
    // last row repeats 16002000 with permission, so only canUpdate makes the difference between 6
    // and a full upgrade.
    const Case cases[] = {
        {"older than the silent range", 16000005, false, 6, 16000005},
        {"silent range", 16000050, false, 0, PhraseDBVersionSQLite},
        {"above the silent range", 16002000, false, 6, 16002000},
        {"above the silent range, allowed", 16002000, true, 0, PhraseDBVersionSQLite},
    };
    for (const Case &c : cases) {
        // The case name serves as file name and must therefore be unique, or two cases would share
        // a database.
        const QString path = Path(c.name);
        MakeOldSQLite(path, c.version, QStringLiteral("x"));
        {
            // Lives in its own block so that it is destroyed before the file is opened again
            // below.
            TAnyDBData db;
            EXPECT_EQ(OpenSQLite(db, path, c.canUpdate), c.expected) << c.name << db.LastDBError.toStdString();
        }
        // A bare connection reads the version without going through OpenPhrasesDatabase, which
        // could upgrade the file and so change the value being checked.
        TDBConnection raw;
        raw.Params().Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        raw.Params().Add(QStringLiteral("Database"), path);
        raw.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        raw.Params().Add(QStringLiteral("Password"), DBKeyPrefix());
        raw.Open();
        TDBQuery q(&raw);
        EXPECT_EQ(One(q, QStringLiteral("SELECT version FROM options")).toInt(), c.stored) << c.name;
    }
}

TEST_F(SQLiteUpgrade, ReadOnlyFileInTheSilentRangeAnswersOutdated)
{
    const QString path = Path("ro.qozdb");
    MakeOldSQLite(path, 16000050, QStringLiteral("x"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    // Some accounts, such as root, can write in spite of the file mode; the refusal could not be
    // seen there.
    if (QFileInfo(path).isWritable())
        GTEST_SKIP() << "running with rights that ignore file modes";
    TAnyDBData db;
    // The same version opens with 0 when the file is writable, so 6 here comes from the file being
    // read-only.
    EXPECT_EQ(OpenSQLite(db, path, false), 6);
    EXPECT_EQ(db.LastDBError, QStringLiteral("Database is outdated!"));
}

TEST_F(SQLiteUpgrade, CurrentVersionRunsNoStep)
{
    const QString path = Path("current.qozdb");
    {
        TAnyDBData db;
        ASSERT_EQ(db.OpenPhrasesDatabase(path, QStringLiteral("o"), QString(), false, dtSQLite, true, true, {}, {},
                                         {}, {}, false),
                  0);
        // Leaves a macro in clear text in a database that already has the current version. If the
        // enciphering step ran on the next open, this text would change.
        db.Query.ExecSQL(QStringLiteral("INSERT INTO phrases (id, lid, plain) SELECT id, 1, '{#sendkeys abc}' FROM data"));
    }
    TAnyDBData db;
    ASSERT_EQ(OpenSQLite(db, path, true), 0);
    EXPECT_EQ(One(db.Query, QStringLiteral("SELECT plain FROM phrases")), QStringLiteral("{#sendkeys abc}"));
}

// Servers of the test run.
struct TServer {
    TDriverType Driver;
    QString Host, User, Password, Dir;
};

// Reads the server's access data from the environment. Every driver other than MySQL is treated as
// Firebird. Without a host there is no server, and the caller skips its case.
std::optional<TServer> ServerFor(TDriverType driver)
{
    TServer s{driver, {}, {}, {}, {}};
    const bool my = driver == dtMySQL;
    s.Host = EnvOr(my ? "BVX_TEST_MYSQL_HOST" : "BVX_TEST_FB_HOST");
    s.User = EnvOr(my ? "BVX_TEST_MYSQL_USER" : "BVX_TEST_FB_USER");
    s.Password = EnvOr(my ? "BVX_TEST_MYSQL_PASSWORD" : "BVX_TEST_FB_PASSWORD");
    s.Dir = EnvOr("BVX_TEST_FB_DIR");
    if (s.Host.isEmpty())
        return std::nullopt;
    return s;
}

// Makes a new database name for each call, so that runs on the same server don't meet. Id128 is
// plain hex without braces or dashes, and 12 digits of it are kept: host:bvx_0123456789ab on
// MariaDB, host:dir/bvx_0123456789ab.fdb on Firebird.
QString NewServerPath(const TServer &s)
{
    const QString n = QStringLiteral("bvx_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    return s.Host + QLatin1Char(':') + (s.Driver == dtMySQL ? n : s.Dir + QLatin1Char('/') + n + QStringLiteral(".fdb"));
}

// Updating is always allowed here; only creating is left to the caller.
int OpenServer(TAnyDBData &db, const TServer &s, const QString &path, bool canCreate)
{
    return db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, s.Driver, canCreate, true, {}, {},
                                  s.User, s.Password, false);
}

TEST(ServerUpgrade, OlderServerDatabases)
{
    struct Case {
        const char *name;
        TDriverType driver;
        int version;
        int stored;
    };
    // The first row expects a successful open whose version stays at 16000007: before GUID keys
    // the chain stops without an error code. The other two must reach the current server version.
    const Case cases[] = {
        {"Firebird before GUID keys stops unconverted", dtFirebird, 16000007, 16000007},
        {"Firebird 16001000", dtFirebird, 16001000, PhraseDBVersionServer},
        {"MariaDB 16002000", dtMySQL, 16002000, PhraseDBVersionServer},
    };
    int ran = 0;
    for (const Case &c : cases) {
        const auto s = ServerFor(c.driver);
        if (!s)
            continue;
        ++ran;
        const QString path = NewServerPath(*s);
        {
            TAnyDBData db;
            // The database is created with the current schema and only its version number is set
            // back below. The upgrade steps therefore run on tables that already have the later
            // columns and must cope with that.
            const int r = OpenServer(db, *s, path, true);
            ASSERT_EQ(r, 0) << c.name << db.LastDBError.toStdString();
            if (OpenServer(db, *s, path, false) != 0)
                FAIL() << c.name << db.LastDBError.toStdString();
            db.Query.ClearParams();
            db.Query.SetParam(QStringLiteral("v"), c.version);
            db.Query.ExecSQL(QStringLiteral("UPDATE options SET version = :v"));
            // An update left in an open transaction would be lost with the connection, and the
            // next open would find the current version and run no step.
            if (db.Transaction.Active())
                db.Transaction.Commit();
        }
        TAnyDBData db;
        EXPECT_EQ(OpenServer(db, *s, path, false), 0) << c.name << db.LastDBError.toStdString();
        EXPECT_EQ(db.DBVersion, c.stored) << c.name;
        EXPECT_EQ(One(db.Query, QStringLiteral("SELECT version FROM options")).toInt(), c.stored) << c.name;
    }
    // Skips only when neither server is configured; with one of them, the test runs the cases for
    // that one.
    if (ran == 0)
        GTEST_SKIP() << "no test servers";
}

} // namespace
