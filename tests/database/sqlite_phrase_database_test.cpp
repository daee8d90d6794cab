// Local SQLite phrase, statistics, users and changes databases.

#include "db_test_support.h"

#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "database/sqlite_functions.h"
#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/macro_crypt.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Matches a GUID without braces in upper-case hex, 8-4-4-4-12 digits and 36 characters with the
// hyphens. Both ends are anchored, so braces around the value or a single lower-case letter fail
// the match.
const QRegularExpression kGuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// Every test gets its own fixture object and so its own directory, which is why two tests can both
// use the name enc.qozdb. The usual pattern is to make a file with Open or RawExec in an inner
// block, let that connection go out of scope, open the file again with other arguments, and check
// the return code, LastDBError and the contents.
class SQLitePhraseDB : public ::testing::Test {
protected:
    // Only builds a path inside the temporary directory; the file is not created, so tests can
    // also name files that must be missing.
    QString Path(const char *name) const { return fDir.filePath(QString::fromLatin1(name)); }

    // Opens (creating when missing) a phrase database owned by "owner".
    int Open(TAnyDBData &db, const QString &path, const QString &pwd = {}, const DBPwdCallbackProc &cb = {},
             bool readOnly = false)
    {
        // The two true flags after dtSQLite matter to the callers: with the first one false a
        // missing file gives 2 instead of being created, and with both false an older database
        // gives 6 instead of being upgraded. Tests for those cases call OpenPhrasesDatabase
        // directly.
        return db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtSQLite, true, true, cb,
                                      pwd, QString(), QString(), readOnly);
    }

    // A raw connection with the given key, for preparing files by hand.
    static void RawExec(const QString &path, const QString &key, const QStringList &sql)
    {
        // The connection is local, so it is destroyed before the caller opens the same file
        // through TAnyDBData.
        TDBConnection c;
        c.Params().Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().Add(QStringLiteral("Database"), path);
        c.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        // The key is used exactly as given. Files that Open made without a password are reached
        // with DBKeyPrefix() alone, and an empty key gives a plain SQLite file.
        c.Params().Add(QStringLiteral("Password"), key);
        c.Open();
        // Statements run one by one in list order, so a CREATE TABLE has to stand before the
        // INSERT that fills it.
        for (const QString &s : sql)
            c.ExecuteRaw(s);
    }

    // Deletes the directory with its contents when the fixture is destroyed. The databases are
    // locals of the test bodies, so they are gone by then.
    QTemporaryDir fDir;
};

TEST_F(SQLitePhraseDB, NewDatabaseHasExactlyTheSchemaOneOptionsRowAndLevelOne)
{
    TAnyDBData db;
    const QString path = Path("new.qozdb");
    // The fourth argument asks for the first level row; CreationWithoutLevelsLeavesThemToTheCaller
    // passes false there and finds the table empty.
    ASSERT_EQ(db.CreatePhrasesDatabase(path, PhraseDBVersionSQLite, QString(), true, dtSQLite, false, {}, {}), 0)
        << db.LastDBError.toStdString();
    const auto expected = ExpectedPhraseColumns(dtSQLite);
    // Comparing whole lists catches an additional table as well as a missing one. It also depends
    // on order: TableNames has to return the names in the order of expected.keys().
    EXPECT_EQ(TableNames(db), QStringList(expected.keys()));
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(TableColumns(db, it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM options")), 1);
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT version FROM options")), PhraseDBVersionSQLite);
    // The column name desc is quoted because DESC is an SQL keyword.
    db.Query.Open(QStringLiteral("SELECT lid, \"desc\", hk FROM levels"));
    ASSERT_EQ(db.Query.RecordCount(), 1u);
    EXPECT_EQ(db.Query.AsInteger(0), 1);
    // Qt treats a null and an empty QString as equal, so this accepts both NULL and an empty text.
    EXPECT_EQ(db.Query.AsString(1), QString());
    // Closed before the file is read as bytes, so the snapshot is not taken while this connection
    // still holds the file.
    db.Database.Close();

    // A second creation finds the file and changes nothing.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TAnyDBData again;
    // Code 7 reports that the file already exists. The byte comparison below proves that the
    // refused call did not rewrite the options or add a second row on its way.
    EXPECT_EQ(again.CreatePhrasesDatabase(path, PhraseDBVersionSQLite, QString(), true, dtSQLite, false, {}, {}), 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(SQLitePhraseDB, CreationWithoutLevelsLeavesThemToTheCaller)
{
    TAnyDBData db;
    ASSERT_EQ(db.CreatePhrasesDatabase(Path("nolevels.qozdb"), PhraseDBVersionSQLite, QString(), false, dtSQLite,
                                       false, {}, {}),
              0);
    // The count also needs the table itself: without it the query would fail instead of returning
    // 0.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM levels")), 0);
}

TEST_F(SQLitePhraseDB, MissingFileWithPasswordIsCreatedEncryptedWithRootRow)
{
    TAnyDBData db;
    const QString path = Path("enc.qozdb");
    // One call covers the whole first use: the file is created, encrypted with the password, and
    // given a root row and its owner as first user.
    ASSERT_EQ(Open(db, path, QStringLiteral("pw")), 0) << db.LastDBError.toStdString();
    EXPECT_TRUE(db.IsEncrypted);
    EXPECT_TRUE(db.IsFirstUser);
    EXPECT_FALSE(db.IsReadOnly);
    EXPECT_EQ(db.DBVersion, PhraseDBVersionSQLite);
    // The inner joins make one row prove three things: a single data row, its files row and the
    // users row of its owner. If either counterpart were missing, the result would have no rows.
    db.Query.Open(QStringLiteral("SELECT d.datatype, d.pid, f.localpath, u.value FROM data d "
                                 "JOIN files f ON f.id = d.id JOIN users u ON u.uid = d.owner"));
    ASSERT_EQ(db.Query.RecordCount(), 1u);
    // The root row has datatype 2 and no parent. Other tests rely on this when they find it by a
    // NULL pid or insert rows of datatype 3 beside it.
    EXPECT_EQ(db.Query.AsInteger(0), 2);
    EXPECT_TRUE(db.Query.Field(1).isNull());
    EXPECT_TRUE(kGuid.match(db.Query.AsString(2)).hasMatch()) << db.Query.AsString(2).toStdString();
    EXPECT_EQ(db.Query.AsString(3), QStringLiteral("owner"));
    db.Database.Close();

    // The file is not readable with the key prefix alone, nor as plain SQLite.
    for (const QString &key : {DBKeyPrefix(), QString()}) {
        // DBKeyPrefix() opens files made without a password, so trying it here shows that the
        // password really became part of the key.
        TDBConnection c;
        c.Params().Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().Add(QStringLiteral("Database"), path);
        c.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
        c.Params().Add(QStringLiteral("Password"), key);
        EXPECT_THROW(c.Open(), EDBEngineError);
    }

    // Opening again: the file exists and has its first user.
    TAnyDBData second;
    // The same password must open the file again. IsFirstUser is now false because the owner was
    // stored by the first open.
    ASSERT_EQ(Open(second, path, QStringLiteral("pw")), 0);
    EXPECT_FALSE(second.IsFirstUser);
}

TEST_F(SQLitePhraseDB, WrongPasswordAsksTheCallback)
{
    const QString path = Path("ask.qozdb");
    {
        TAnyDBData db;
        ASSERT_EQ(Open(db, path, QStringLiteral("right")), 0);
    }
    // One row describes how the callback behaves and the code Open must then return.
    struct Case {
        const char *name;
        bool answer;
        // A value of -1 means the callback leaves E untouched. Refusing with E set to 9 returns 9,
        // while refusing without a code returns 2.
        int code;
        QString newPwd;
        int expected;
    };
    const Case cases[] = {
        {"refused with code 9", false, 9, QString(), 9},
        {"refused without code", false, -1, QString(), 2},
        {"retried with the right password", true, -1, QStringLiteral("right"), 0},
    };
    // All cases share one file. Failed attempts must leave it intact, since the last case still
    // opens it with the right password.
    for (const Case &c : cases) {
        TAnyDBData db;
        int calls = 0;
        QString askedFor;
        const int r = Open(db, path, QStringLiteral("wrong"), [&](const QString &file, QString &pwd, int &E) {
            ++calls;
            askedFor = file;
            // A second question is refused, so the test ends even if the retry fails; a callback
            // that kept answering true could otherwise be asked again without end.
            if (calls > 1)
                return false;
            if (c.code >= 0)
                E = c.code;
            // The new password goes back through the reference parameter. It counts only when the
            // callback returns true, as in the third case, where "wrong" is replaced by "right"
            // and Open returns 0.
            pwd = c.newPwd;
            return c.answer;
        });
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_GE(calls, 1) << c.name;
        EXPECT_EQ(askedFor, path) << c.name;
    }
}

// Only a file that can be an encrypted database asks for a password; a
// damaged file or another kind of file says what it is.
TEST_F(SQLitePhraseDB, ADamagedFileIsNotAskedAPasswordFor)
{
    const QString good = Path("good.qozdb");
    {
        TAnyDBData db;
        ASSERT_EQ(Open(db, good, QStringLiteral("right")), 0);
    }
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    // Makes sure the cut below leaves a long file: from 8192 bytes, 7192 remain. As 1000 is not a
    // multiple of any SQLite page size (powers of two from 512 up), the cut always ends inside a
    // page.
    ASSERT_GE(bytes.size(), 8192);
    // The 100 bytes beyond 64 KiB make the length 65636, which is no whole number of pages either.
    QByteArray random(64 * 1024 + 100, '\0');
    // Fills the buffer with the same scattered bytes on every run. The product wraps modulo 2^32
    // as unsigned arithmetic, and the cast keeps the low eight bits after the shift: i = 1 gives
    // 2654435761 >> 13 = 324027, stored as 0xBB.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 2654435761u) >> 13);
    const QString plain = Path("plain.sqlite");
    // A valid, unencrypted database with whole pages, so it has to be recognised by its content
    // and not by its length.
    RawExec(plain, QString(), {QStringLiteral("CREATE TABLE t (a)"), QStringLiteral("INSERT INTO t VALUES (1)")});
    QFile p(plain);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    const struct {
        const char *Name;
        QByteArray Bytes;
        // Whether the password callback is expected. Only the intact encrypted file sets it,
        // because there another password could still help.
        bool Asks;
    } cases[] = {
        {"cut inside a page", bytes.left(bytes.size() - 1000), false},
        {"shorter than a page", bytes.left(100), false},
        {"random bytes", random, false},
        {"plain SQLite", p.readAll(), false},
        {"encrypted with another key", bytes, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path("case.qozdb");
        QFile::remove(path);
        {
            // The inner block closes the file, so all bytes are written out before the database
            // opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Bytes);
        }
        TAnyDBData db;
        int asks = 0;
        // Both flags after dtSQLite are false, so the file is taken as it is found. The callback
        // counts the questions and refuses without setting a code, which gives 2 in the case that
        // asks.
        const int r = db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtSQLite, false,
                                             false, [&](const QString &, QString &, int &) {
                                                 ++asks;
                                                 return false;
                                             },
                                             QStringLiteral("wrong"), QString(), QString(), false);
        // Exactly one question is expected: a refusal must not lead to a second one.
        EXPECT_EQ(asks, c.Asks ? 1 : 0);
        if (c.Asks) {
            EXPECT_EQ(r, 2);
        } else {
            // A separate code keeps a damaged file apart from the 2 of a refused password, so a
            // caller can tell the user which it is.
            EXPECT_EQ(r, TAnyDBData::kNotAPhraseDatabase);
            EXPECT_EQ(db.LastDBError, QStringLiteral("damaged or not a phrase database"));
        }
    }
}

TEST_F(SQLitePhraseDB, ReadOnlyFileOpensReadOnly)
{
    const QString path = Path("ro.qozdb");
    {
        TAnyDBData db;
        ASSERT_EQ(Open(db, path), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // A superuser can write whatever the mode says. The file would then not be read-only at all,
    // so the test is skipped rather than failed.
    if (QFileInfo(path).isWritable())
        GTEST_SKIP() << "running with rights that ignore file modes";
    TAnyDBData db;
    // Open passes readOnly as false here, so IsReadOnly can only come from the state of the file.
    EXPECT_EQ(Open(db, path), 0) << db.LastDBError.toStdString();
    EXPECT_TRUE(db.IsReadOnly);
}

TEST_F(SQLitePhraseDB, ReadOnlyRequestGivesReadOnlyConnection)
{
    const QString path = Path("ro2.qozdb");
    {
        TAnyDBData db;
        ASSERT_EQ(Open(db, path), 0);
    }
    TAnyDBData db;
    // The counterpart of the test above: the file is writable and only the last argument asks for
    // read-only access.
    ASSERT_EQ(db.OpenPhrasesDatabase(path, QString(), QString(), false, dtSQLite, true, true, {}, QString(),
                                     QString(), QString(), true),
              0);
    EXPECT_TRUE(db.IsReadOnly);
    // The flag alone would not prove much; the engine itself has to refuse the write.
    EXPECT_THROW(db.Query.ExecSQL(QStringLiteral("DELETE FROM levels")), EDBEngineError);
}

// Children are read by their parent, and every deleted row's cascade looks for
// rows below it: both have to find them through an index, not by reading the
// whole table once per folder or per deleted row.
TEST_F(SQLitePhraseDB, RowsAreFoundByTheirParentThroughAnIndexAlsoInOlderFiles)
{
    // Returns the query plan as text without running the query, so 'x' needs no matching row.
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail, which names the index when one is
    // used and otherwise shows a scan of the table.
    const auto plan = [](TAnyDBData &db) {
        db.Query.Open(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM data WHERE pid = 'x'"));
        QString text;
        for (; !db.Query.Eof(); db.Query.Next())
            text += db.Query.AsString(3) + u'\n';
        db.Query.Close();
        return text;
    };
    const QString index = QStringLiteral("data_pid_idx");
    const QString path = Path("parents.qozdb");
    {
        TAnyDBData db;
        ASSERT_EQ(Open(db, path), 0) << db.LastDBError.toStdString();
        EXPECT_TRUE(plan(db).contains(index)) << plan(db).toStdString();
    }
    // A file made before the index existed gets it at its next open for writing.
    RawExec(path, DBKeyPrefix(), {QStringLiteral("DROP INDEX data_pid_idx")});
    {
        TAnyDBData db;
        // This has to come before the open for writing, which recreates the index and would leave
        // nothing to check here.
        ASSERT_EQ(Open(db, path, {}, {}, true), 0);
        EXPECT_FALSE(plan(db).contains(index)) << "a read-only open writes nothing";
    }
    TAnyDBData db;
    ASSERT_EQ(Open(db, path), 0) << db.LastDBError.toStdString();
    EXPECT_TRUE(plan(db).contains(index)) << plan(db).toStdString();
    // The cascade below a deleted folder still reaches its rows.
    db.Query.Open(QStringLiteral("SELECT id FROM data WHERE pid IS NULL"));
    // The new folder needs an existing parent, and the root is the row without one.
    const QString root = db.Query.AsString(0);
    db.Query.Close();
    ASSERT_FALSE(root.isEmpty());
    db.Query.SetParam(QStringLiteral("root"), root);
    db.Query.ExecSQL(QStringLiteral("INSERT INTO data (id, pid, datatype) VALUES ('f', :root, 3)"));
    // Clears :root so that the value does not stay set for the statements that follow.
    db.Query.ClearParams();
    db.Query.ExecSQL(QStringLiteral(
        "INSERT INTO data (id, pid, datatype) VALUES ('p1', 'f', 4), ('p2', 'f', 4)"));
    // Only the folder is deleted by name. A count of 0 for all three ids shows that p1 and p2 went
    // with it through the cascade.
    db.Query.ExecSQL(QStringLiteral("DELETE FROM data WHERE id = 'f'"));
    EXPECT_EQ(CountRows(db.Query,
                        QStringLiteral("SELECT COUNT(*) FROM data WHERE id IN ('f', 'p1', 'p2')")),
              0);
}

TEST_F(SQLitePhraseDB, VersionAndOptionsChecks)
{
    struct Case {
        const char *name;
        const char *sql;
        int expected;
        const char *message;
    };
    // The first case holds only while 18000045 lies above PhraseDBVersionSQLite, so raising that
    // constant means raising this literal too.
    const Case cases[] = {
        {"newer database", "UPDATE options SET version = 18000045", 5, "SQL Client is outdated!"},
        {"no options row", "DELETE FROM options", 2, "Options row is not filled correctly"},
    };
    for (const Case &c : cases) {
        // The case name is also the file name, so names must differ and be valid in a path.
        const QString path = Path(c.name);
        {
            TAnyDBData db;
            ASSERT_EQ(Open(db, path), 0);
        }
        RawExec(path, DBKeyPrefix(), {QString::fromLatin1(c.sql)});
        TAnyDBData db;
        EXPECT_EQ(Open(db, path), c.expected) << c.name;
        // The text is needed besides the code, because 2 is also returned for a missing file and a
        // refused password.
        EXPECT_EQ(db.LastDBError, QString::fromLatin1(c.message)) << c.name;
    }
    // An older database that may not be upgraded is never stamped with the new version.
    const QString older = Path("older database");
    {
        TAnyDBData db;
        ASSERT_EQ(Open(db, older), 0);
    }
    RawExec(older, DBKeyPrefix(), {QStringLiteral("UPDATE options SET version = 18000043")});
    TAnyDBData db;
    EXPECT_EQ(db.OpenPhrasesDatabase(older, QString(), QString(), false, dtSQLite, false, false, {}, {}, {}, {}, false),
              6);
    EXPECT_EQ(db.LastDBError, QStringLiteral("Database is outdated!"));
    // The refused open leaves its connection usable, so the stored version can be read through the
    // same object.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT version FROM options")), 18000043);
}

TEST_F(SQLitePhraseDB, MissingFileWithoutCreateFails)
{
    TAnyDBData db;
    EXPECT_EQ(db.OpenPhrasesDatabase(Path("none.qozdb"), QString(), QString(), false, dtSQLite, false, true, {}, {},
                                     {}, {}, false),
              2);
    // SQLite can create a file merely by opening it, so the test also checks that the failed call
    // left none behind.
    EXPECT_FALSE(QFileInfo::exists(Path("none.qozdb")));
}

TEST_F(SQLitePhraseDB, CustomFunctions)
{
    TAnyDBData db;
    ASSERT_EQ(Open(db, Path("f.qozdb")), 0);
    db.ActivateSQLiteFuncs();
    // The second call checks that registering the same functions again does no harm.
    db.ActivateSQLiteFuncs();
    TDBQuery &q = db.Query;
    // A temporary table belongs to the connection and does not change the schema of the phrase
    // file.
    q.ExecSQL(QStringLiteral("CREATE TEMP TABLE n (id Integer)"));
    // The recursive query counts from 1 and stops at 1000, giving one row for each call of NEWID.
    q.ExecSQL(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000) "
                             "INSERT INTO n SELECT i FROM c"));
    // NEWID is called with an argument here and without one further down; both forms must work.
    q.Open(QStringLiteral("SELECT NEWID(id) FROM n"));
    QSet<QString> ids;
    for (; !q.Eof(); q.Next()) {
        const QString g = q.AsString(0);
        EXPECT_TRUE(kGuid.match(g).hasMatch()) << g.toStdString();
        ids.insert(g);
    }
    // The set drops duplicates, so a single repeated GUID would give 999.
    EXPECT_EQ(ids.size(), 1000);

    struct Case {
        const char *sql;
        QString expected;
    };
    // Upper-casing may lengthen a text: "straße" has six characters and "STRASSE" seven. NULL
    // input must give an empty text and not NULL, which the isNull check below confirms, since
    // comparing strings cannot tell the two apart.
    const Case cases[] = {
        {"SELECT LOWERUNICODE('ÄÖÜ')", QStringLiteral("äöü")},
        {"SELECT UPPERUNICODE('straße')", QStringLiteral("STRASSE")},
        {"SELECT UPPERUNICODE(NULL)", QString()},
        {"SELECT LOWERUNICODE(NULL)", QString()},
        {"SELECT length(NEWID())", QStringLiteral("36")},
    };
    for (const Case &c : cases) {
        q.Open(QString::fromUtf8(c.sql));
        EXPECT_EQ(q.Field(0).toString(), c.expected) << c.sql;
        EXPECT_FALSE(q.Field(0).isNull()) << c.sql;
    }
    // DEFAULT (NEWID()) on a row inserted without key.
    q.ExecSQL(QStringLiteral("INSERT INTO data (datatype) VALUES (3)"));
    // The root row has datatype 2, so this finds only the row just inserted.
    q.Open(QStringLiteral("SELECT id FROM data WHERE datatype = 3"));
    EXPECT_TRUE(kGuid.match(q.AsString(0)).hasMatch());
}

// The step functions of the upgrades, registered on a phrase file the way the
// upgrade registers them, rewrite the stored texts in place.
TEST_F(SQLitePhraseDB, MacroEncryptionFunctionsRewriteStoredTexts)
{
    const QString path = Path("enc.qozdb");
    TAnyDBData db;
    ASSERT_EQ(Open(db, path, QStringLiteral("pw")), 0) << db.LastDBError.toStdString();
    const TSQLiteFunction funcs[] = {
        {QStringLiteral("ENCRYPTPLAINMACROS"), 1, &SQLiteEncPlainFuncCalculate, nullptr},
        {QStringLiteral("ENCRYPTRTFMACROS"), 1, &SQLiteEncRTFFuncCalculate, nullptr},
        {QStringLiteral("UPDENCRYPTPLAINMACROS"), 1, &SQLiteUpdEncPlainFuncCalculate, nullptr},
        {QStringLiteral("UPDENCRYPTRTFMACROS"), 1, &SQLiteUpdEncRTFFuncCalculate, nullptr},
        {QStringLiteral("UTF8CONVERT"), 1, &SQLiteUtf8ConvFuncCalculate, nullptr},
    };
    for (const auto &f : funcs)
        db.Database.RegisterFunction(f);
    // Builds the expected cipher text with the key and IV of the macros. The comparisons work
    // because the same text, key and IV give the same result each time.
    auto e = [](const char *s) { return EncryptStr(QString::fromUtf8(s), GetMacroKey(), GetCodecIV()); };

    struct Case {
        QString plain, rtf;  // stored before
        // The beginning of both function names: "ENCRYPT" leads to ENCRYPTPLAINMACROS and
        // ENCRYPTRTFMACROS, "UPDENCRYPT" to the two update functions.
        const char *call;    // the function pair applied
        QString wantPlain, wantRtf;
    };
    // In the first case only the argument "1+2" is enciphered; the keyword, the braces and {{v}}
    // stay readable. RTF escapes its braces, so there the macro is found between \{ and \}. The
    // msgbox macro is left alone, and the third case stores NULL.
    const Case cases[] = {
        {QStringLiteral("Hi {#calc 1+2} {{v}}"), QStringLiteral("{\\rtf1 \\{#calc 1+2\\}}"), "ENCRYPT",
         QStringLiteral("Hi {#calc ") + e("1+2") + QStringLiteral("} {{v}}"),
         QStringLiteral("{\\rtf1 \\{#calc ") + e("1+2") + QStringLiteral("\\}}")},
        {QStringLiteral("{#msgbox stays} no macro"), QStringLiteral("{\\rtf1 plain}"), "ENCRYPT",
         QStringLiteral("{#msgbox stays} no macro"), QStringLiteral("{\\rtf1 plain}")},
        {QString(), QString(), "ENCRYPT", QString(), QString()},
        // Enciphered under the earlier exclusions: "embed" becomes readable,
        // "calc" is enciphered again under the current list.
        {QStringLiteral("{#embed ") + e("f.txt") + QStringLiteral("} {#calc ") + e("1") + QStringLiteral("}"),
         QStringLiteral("\\{#embed ") + e("g") + QStringLiteral("\\}"), "UPDENCRYPT",
         QStringLiteral("{#embed f.txt} {#calc ") + e("1") + QStringLiteral("}"), QStringLiteral("\\{#embed g\\}")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        db.Query.ClearParams();
        // Leaves one row for each case, so the UPDATE and SELECT need no condition. The row of the
        // last case stays for the check at the end of the test.
        db.Query.ExecSQL(QStringLiteral("DELETE FROM phrases"));
        // An empty case text is bound as a null QVariant, so the functions really receive NULL.
        db.Query.SetParam(QStringLiteral("p"), c.plain.isEmpty() ? QVariant() : QVariant(c.plain));
        db.Query.SetParam(QStringLiteral("r"), c.rtf.isEmpty() ? QVariant() : QVariant(c.rtf));
        db.Query.ExecSQL(QStringLiteral("INSERT INTO phrases (id, lid, plain, rtf) "
                                        "VALUES ((SELECT id FROM data LIMIT 1), 1, :p, :r)"));
        db.Query.ClearParams();
        // QString::arg replaces both %1 markers with the same prefix, so each column goes through
        // its own function of the pair.
        db.Query.ExecSQL(QStringLiteral("UPDATE phrases SET plain = %1PLAINMACROS(plain), rtf = %1RTFMACROS(rtf)")
                             .arg(QLatin1String(c.call)));
        db.Query.Open(QStringLiteral("SELECT plain, rtf FROM phrases"));
        EXPECT_EQ(db.Query.AsString(0), c.wantPlain);
        EXPECT_EQ(db.Query.AsString(1), c.wantRtf);
        // A NULL text comes back as the empty text, not NULL.
        EXPECT_FALSE(db.Query.Field(0).isNull());
    }
    // Here the UTF-8 bytes of ü and ß (C3 BC and C3 9F) were read as two ANSI characters each.
    // Byte 9F is Ÿ in Windows-1252 but a control character in Latin-1, so the repair has to use
    // the Windows table.
    db.Query.Open(QStringLiteral("SELECT UTF8CONVERT('GrÃ¼ÃŸe')"));
    EXPECT_EQ(db.Query.AsString(0), QStringLiteral("Grüße"));

    // Registered functions come back with the next open of the connection
    // and are gone once unregistered.
    db.Database.Close();
    db.Database.Open();
    db.Query.Open(QStringLiteral("SELECT ENCRYPTPLAINMACROS('{#calc 2}')"));
    EXPECT_EQ(db.Query.AsString(0), QStringLiteral("{#calc ") + e("2") + QStringLiteral("}"));
    for (const auto &f : funcs)
        db.Database.UnregisterFunction(f.Name);
    // The text holds no macro, so the error can come only from the missing function.
    EXPECT_THROW(db.Query.Open(QStringLiteral("SELECT ENCRYPTPLAINMACROS('x')")), EDBEngineError);
    db.Query.Open(QStringLiteral("SELECT plain FROM phrases"));
    // The rewritten text was stored in the file, so it outlasts both the reopening and the removal
    // of the functions.
    EXPECT_EQ(db.Query.AsString(0), cases[3].wantPlain);
}

TEST(SQLiteFunctionText, Utf8ConvertRepairsAnsiReadUtf8)
{
    EXPECT_EQ(Utf8ConvertText(QStringLiteral("Ã¤")), QStringLiteral("ä"));
    EXPECT_EQ(Utf8ConvertText(QStringLiteral("plain")), QStringLiteral("plain"));
    // A lone ä is the byte E4, which begins a longer UTF-8 sequence and is invalid alone, so it
    // becomes U+FFFD. The conversion must therefore run only once on a text: the first pass turns
    // "Ã¤" into "ä", a second would destroy it.
    EXPECT_EQ(Utf8ConvertText(QStringLiteral("ä")), QString(QChar(0xFFFD)));
}

TEST_F(SQLitePhraseDB, UsersDatabaseUpgradeOnlyWhenWritable)
{
    const QString path = Path("users.db");
    // Builds an older users database by hand: it has no os column, and its master is marked with
    // -1. Both are checked again after the upgrade.
    RawExec(path, DBKeyPrefix(),
            {QStringLiteral("CREATE TABLE options (version Integer)"),
             QStringLiteral("INSERT INTO options (version) VALUES (18000019)"),
             QStringLiteral("CREATE TABLE users (uuid TEXT UNIQUE PRIMARY KEY, uname TEXT, fullname TEXT, "
                            "version Integer, linkdt DATETIME, ismaster Integer DEFAULT 0)"),
             QStringLiteral("INSERT INTO users (uuid, ismaster) VALUES ('A', -1), ('B', 0)")});
    {
        TAnyDBData db;
        // Tried first, while the file is still outdated; the open for writing below upgrades it.
        EXPECT_EQ(db.OpenUsersDatabase(path, QStringLiteral("ReadOnly"), QString(), false), 6);
        EXPECT_EQ(db.LastDBError, QStringLiteral("Database is outdated!"));
    }
    TAnyDBData db;
    int callbacks = 0;
    // Set before the open, because the call comes from within OpenUsersDatabase. It must come
    // exactly once, with type 0.
    db.ExtValuesCallback = [&](TAnyDBData &, int type) {
        EXPECT_EQ(type, 0);
        ++callbacks;
    };
    ASSERT_EQ(db.OpenUsersDatabase(path, QStringLiteral("CreateUTF8"), QString(), false), 0)
        << db.LastDBError.toStdString();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT version FROM options")), UsersDBVersion);
    // The upgrade turns the old mark -1 into 1.
    EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT ismaster FROM users WHERE uuid = 'A'")), 1);
    EXPECT_TRUE(TableColumns(db, QStringLiteral("users")).contains(QStringLiteral("os")));
}

TEST_F(SQLitePhraseDB, OutdatedUsersDatabaseIsUpgradedByItsMaster)
{
    const QString path = Path("users2.db");
    // This older table has no ismaster column, so only the order of insertion sets FIRST apart
    // from SECOND.
    RawExec(path, DBKeyPrefix(),
            {QStringLiteral("CREATE TABLE options (version Integer)"),
             QStringLiteral("INSERT INTO options (version) VALUES (16000100)"),
             QStringLiteral("CREATE TABLE users (uuid TEXT UNIQUE PRIMARY KEY, uname TEXT)"),
             QStringLiteral("INSERT INTO users (uuid) VALUES ('FIRST'), ('SECOND')")});
    TAnyDBData other;
    // SECOND is not the master and gets the outdated code. FIRST makes the same call below and
    // gets the upgrade, although it also asks for "ReadOnly".
    EXPECT_EQ(other.OpenUsersDatabase(path, QStringLiteral("ReadOnly"), QStringLiteral("SECOND"), true), 6);
    other.Database.Close();
    TAnyDBData master;
    EXPECT_EQ(master.OpenUsersDatabase(path, QStringLiteral("ReadOnly"), QStringLiteral("FIRST"), true), 0)
        << master.LastDBError.toStdString();
    EXPECT_EQ(master.DBVersion, UsersDBVersion);
    // Instances linked under the old schema must link again.
    EXPECT_EQ(CountRows(master.Query, QStringLiteral("SELECT COUNT(*) FROM users")), 0);
}

TEST_F(SQLitePhraseDB, NewUsersChangesAndStatsDatabases)
{
    {
        TAnyDBData db;
        ASSERT_EQ(db.OpenUsersDatabase(Path("u.db"), QStringLiteral("CreateUTF8"), QString(), false), 0);
        EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT version FROM options")), UsersDBVersion);
    }
    {
        TAnyDBData db;
        ASSERT_EQ(db.OpenChangesDatabase(Path("c.db"), QStringLiteral("x"), QStringLiteral("CreateUTF8")), 0);
        EXPECT_TRUE(db.IsEncrypted);
        EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT version FROM options")), ChangesDBVersion);
        const QStringList tables = TableNames(db);
        EXPECT_FALSE(tables.contains(QStringLiteral("editusers")));
        EXPECT_FALSE(tables.contains(QStringLiteral("synclog")));
        EXPECT_TRUE(tables.contains(QStringLiteral("data")));
        // Keys come from the package, not from a default.
        db.Query.ExecSQL(QStringLiteral("INSERT INTO data (datatype) VALUES (3)"));
        // The same insert in a phrase database receives a GUID from the column default; here the
        // key must stay NULL.
        EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM data WHERE id IS NULL")), 1);
        // db is still in scope, so it is closed explicitly before the file is opened a second
        // time.
        db.Database.Close();
        TAnyDBData reopen;
        EXPECT_EQ(reopen.OpenChangesDatabase(Path("c.db"), QStringLiteral("x"), QStringLiteral("CreateUTF8")), 0);
    }
    {
        TAnyDBData db;
        ASSERT_EQ(db.OpenStatsDatabase(Path("s.db"), StatsDBVersion, {}, {}, {}, false, dtSQLite, true, false), 0)
            << db.LastDBError.toStdString();
        EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT COUNT(*) FROM options")), 1);
        EXPECT_EQ(CountRows(db.Query, QStringLiteral("SELECT version FROM options")), StatsDBVersion);
        db.Query.Open(QStringLiteral("PRAGMA foreign_key_list(actions)"));
        EXPECT_TRUE(db.Query.Eof());
        TAnyDBData second;
        EXPECT_EQ(second.CreateStatsDatabase(Path("s.db"), StatsDBVersion, dtSQLite, false, {}, {}), 7);
        // The statistics file is not encrypted.
        QFile f(Path("s.db"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // An unencrypted SQLite file begins with this text. It has 15 characters, and the zero
        // byte that ends the 16-byte header string is not read.
        EXPECT_TRUE(f.read(15).startsWith("SQLite format 3"));
    }
}

TEST_F(SQLitePhraseDB, ErrorEventCanSuppressAndLogLineHasNoPassword)
{
    QStringList lines;
    TAnyDBData db;
    // Keeps only error lines, so ordinary log output does not disturb the counts below.
    db.OnLog = [&](TAnyDBData &, const QString &l, bool isError) {
        if (isError)
            lines << l;
    };
    const QString path = Path("err.qozdb");
    ASSERT_EQ(Open(db, path, QStringLiteral("topsecret")), 0);
    // Drops whatever the open may have logged, so that exactly one line can be expected from the
    // failing query.
    lines.clear();
    EXPECT_THROW(db.Query.Open(QStringLiteral("SELECT * FROM nosuchtable")), EDBEngineError);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[") + path + QStringLiteral("] SQL Error: ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("nosuchtable")));
    EXPECT_EQ(db.LastDBErrorKind, TDBErrorKind::ObjNotExists);
    for (const QString &l : lines) {
        EXPECT_FALSE(l.contains(QLatin1String("topsecret")));
        // The key prefix is part of the file key, so it must stay out of the log just like the
        // password.
        EXPECT_FALSE(l.contains(DBKeyPrefix()));
    }

    // The handler receives the owning pointer by reference. Resetting it destroys the error, and
    // Open then returns false instead of throwing.
    db.OnDBError = [](TAnyDBData &, std::unique_ptr<EDBEngineError> &e) { e.reset(); };
    lines.clear();
    // Still holds the text of the first failure, so it is cleared to show that the suppressed
    // error does not set it again.
    db.LastDBError.clear();
    EXPECT_FALSE(db.Query.Open(QStringLiteral("SELECT * FROM nosuchtable")));
    // OnLog is still connected, so an empty list shows that a suppressed error is not logged
    // either.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(db.LastDBError.isEmpty());
}

} // namespace
