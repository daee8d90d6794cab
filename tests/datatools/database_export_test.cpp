// Items of a local phrase database written into a new phrase database on
// real SQLCipher files: the subtrees arrive whole below a root that only
// holds them, a clean export carries no user of this computer, and a failed
// export leaves an old file of the target's name as it was.
#include "datatools/database_export.h"
#include "datatools/database_import.h"

#include "database/any_db_data.h"
#include "database/db_backend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Opens a phrase database in its constructor and gives the tests short SQL helpers on it. Open
// keeps the result code, where 0 is success, so a test asserts on it before it uses Root or a
// query.
struct TDB {
    TAnyDBData DB;
    int Open = -1;
    QString Root;
    // Add looks up the uid of 'alice' and Fill inserts only '*' and 'bob', so a file that is to be
    // filled has to be opened with the default owner.
    TDB(const QString &Path, const QString &Owner = QStringLiteral("alice"), const QString &Pwd = {})
    {
        Open = DB.OpenPhrasesDatabase(Path, Owner, QString(), false, dtSQLite, true, true, {}, Pwd, QString(),
                                      QString(), false);
        // The root is the row without a parent. After a failed open Root stays empty.
        if (Open == 0)
            Root = Value(QStringLiteral("SELECT id FROM data WHERE pid IS NULL")).toString();
    }
    TDBResult Exec(const QString &Sql, const QHash<QString, QVariant> &P = {})
    {
        TDBResult r;
        DB.Database.Execute(Sql, P, &r);
        return r;
    }
    // First column of the first row. No row gives an invalid QVariant, which reads as an empty
    // string or as 0.
    QVariant Value(const QString &Sql, const QHash<QString, QVariant> &P = {})
    {
        const TDBResult r = Exec(Sql, P);
        return r.Rows.empty() ? QVariant() : r.Rows[0][0];
    }
    QStringList Column(const QString &Sql)
    {
        QStringList out;
        for (const auto &row : Exec(Sql).Rows)
            out << row[0].toString();
        return out;
    }
    // The parent has to be there already, because pid refers to another data row and foreign keys
    // are on.
    void Add(const QString &ID, const QString &Parent, const QString &Desc, int Type, const QString &Plain = {})
    {
        Exec(QStringLiteral("INSERT INTO data (id, pid, owner, datatype, \"desc\") VALUES "
                            "(:i, :p, (SELECT uid FROM users WHERE value = 'alice'), :t, :d)"),
             {{QStringLiteral("i"), ID}, {QStringLiteral("p"), Parent}, {QStringLiteral("t"), Type},
              {QStringLiteral("d"), Desc}});
        // Type 3 is a folder and gets a folders row and a rights entry; other types are stored as
        // a phrase with its text at lid 1.
        if (Type == 3) {
            Exec(QStringLiteral("INSERT INTO folders (id) VALUES (:i)"), {{QStringLiteral("i"), ID}});
            // The entry gives alice rights 1. The clean export is expected to hold rights 2 for
            // '*', so an entry copied over unchanged would be noticed there.
            Exec(QStringLiteral("INSERT INTO datausers (id, uid, rights) SELECT :i, uid, 1 FROM users WHERE value = 'alice'"),
                 {{QStringLiteral("i"), ID}});
        } else {
            Exec(QStringLiteral("INSERT INTO phrases (id, lid, plain) VALUES (:i, 1, :p)"),
                 {{QStringLiteral("i"), ID}, {QStringLiteral("p"), Plain}});
        }
    }
};

const QString kF = QStringLiteral("F0000000-0000-0000-0000-000000000001");
const QString kG = QStringLiteral("F0000000-0000-0000-0000-000000000002");
const QString kP = QStringLiteral("F0000000-0000-0000-0000-000000000003");
const QString kQ = QStringLiteral("F0000000-0000-0000-0000-000000000004");
const QString kLoose = QStringLiteral("F0000000-0000-0000-0000-000000000005");

// Root, folder F (folder G (phrase Q), phrase P), phrase Loose.
void Fill(TDB &S)
{
    // With these two and alice the source knows three users, so a clean export has names to drop.
    // OR IGNORE lets the call pass when a name is already in the table.
    S.Exec(QStringLiteral("INSERT OR IGNORE INTO users (value) VALUES ('*')"));
    S.Exec(QStringLiteral("INSERT OR IGNORE INTO users (value) VALUES ('bob')"));
    // Parents come before their children. Q lies two levels below F, so an export that took only
    // direct children would lose it.
    S.Add(kF, S.Root, QStringLiteral("F"), 3);
    S.Add(kG, kF, QStringLiteral("G"), 3);
    S.Add(kQ, kG, QStringLiteral("Q"), 4, QStringLiteral("deep"));
    S.Add(kP, kF, QStringLiteral("P"), 4, QStringLiteral("near"));
    S.Add(kLoose, S.Root, QStringLiteral("Loose"), 4, QStringLiteral("loose"));
}

// Gives each test a temporary directory of its own. Databases declared in a test body are
// destroyed before fDir, which then removes the directory with its files.
class DatabaseExport : public ::testing::Test
{
protected:
    QString Path(const char *N) const { return fDir.filePath(QString::fromLatin1(N)); }
    QTemporaryDir fDir;
};

TEST_F(DatabaseExport, TheChosenItemsArriveWithTheirSubtreesBelowARootThatOnlyHoldsThem)
{
    TDB s(Path("source.qozdb"));
    ASSERT_EQ(s.Open, 0);
    Fill(s);
    // Expected is sorted by description, like the query below. In the last case Q is chosen by
    // itself and also lies inside G; it must arrive once, so the result is three items and not
    // four.
    const struct {
        const char *Name;
        QStringList Items;
        QStringList Expected;
    } cases[] = {
        {"one folder", {kF}, {"F", "G", "P", "Q"}},
        {"one phrase", {kLoose}, {"Loose"}},
        {"a selection with an item inside another", {kG, kQ, kLoose}, {"G", "Loose", "Q"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new name for each case, out0.qozdb to out2.qozdb, so no export meets the file of the
        // one before.
        const QString out = Path("out") + QString::number(n++) + QStringLiteral(".qozdb");
        TDBExportRequest req;
        req.FileName = out;
        req.RootID = s.Root;
        req.ItemIDs = c.Items;
        const TDBExportResult r = ExportPhraseDatabaseRows(s.DB, req);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        // The root is not counted: exporting F reports 4 items (F, G, P, Q), while the new file
        // holds five data rows.
        EXPECT_EQ(r.Items, c.Expected.size());
        TDB e(out);
        ASSERT_EQ(e.Open, 0) << e.DB.LastDBError.toStdString();
        EXPECT_EQ(e.Root, s.Root);
        EXPECT_EQ(e.Column(QStringLiteral("SELECT \"desc\" FROM data WHERE pid IS NOT NULL ORDER BY \"desc\"")),
                  c.Expected);
        // Column returns all rows, so this comparison and the next also fix the number of rows:
        // one in files, and one without a parent, of type 2.
        EXPECT_EQ(e.Column(QStringLiteral("SELECT sqlpath FROM files")), QStringList{QStringLiteral("1")});
        EXPECT_EQ(e.Column(QStringLiteral("SELECT datatype FROM data WHERE pid IS NULL")), QStringList{QStringLiteral("2")});
        // Every phrase has its text, every row its parent.
        EXPECT_EQ(e.Value(QStringLiteral("SELECT COUNT(*) FROM data d WHERE d.datatype = 4 AND NOT EXISTS "
                                         "(SELECT 1 FROM phrases p WHERE p.id = d.id)")).toInt(),
                  0);
        EXPECT_TRUE(e.Exec(QStringLiteral("PRAGMA foreign_key_check(data)")).Rows.empty());
    }
    // The source is as it was: nothing attached, keys checked again.
    EXPECT_EQ(s.Value(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    // Column 1 of database_list is the schema name. An export database still attached to the
    // source's connection would be listed here as expdb.
    for (const auto &row : s.Exec(QStringLiteral("PRAGMA database_list")).Rows)
        EXPECT_NE(row.at(1).toString(), QStringLiteral("expdb"));
}

TEST_F(DatabaseExport, ACleanExportOfAnEncryptedFileOpensWithTheBuiltInKeyAndNamesNoUserOfThisComputer)
{
    TDB s(Path("locked.qozdb"), QStringLiteral("alice"), QStringLiteral("s3cret"));
    ASSERT_EQ(s.Open, 0) << s.DB.LastDBError.toStdString();
    Fill(s);
    const QString out = Path("clean.qozdb");
    TDBExportRequest req;
    req.FileName = out;
    req.RootID = s.Root;
    req.ItemIDs = {kF, kLoose};
    req.Clean = true;
    const TDBExportResult r = ExportPhraseDatabaseRows(s.DB, req);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // No password is passed, although the source was made with one. The file is opened as '*' and
    // not as the default alice, because the names in users are compared exactly below.
    TDB e(out, QStringLiteral("*"));
    ASSERT_EQ(e.Open, 0) << "opens with the built-in key alone";
    EXPECT_EQ(e.Column(QStringLiteral("SELECT value FROM users ORDER BY value")),
              (QStringList{QStringLiteral("*"), QStringLiteral("morvanemedia")}));
    // DISTINCT folds the owners of all items into one line each, so a single line proves that no
    // item kept alice as its owner. The root is left out by the pid condition.
    EXPECT_EQ(e.Column(QStringLiteral("SELECT DISTINCT (SELECT value FROM users WHERE uid = owner) FROM data "
                                      "WHERE pid IS NOT NULL")),
              QStringList{QStringLiteral("morvanemedia")});
    // Each folder, and the root, readable by all users, once.
    EXPECT_EQ(e.Column(QStringLiteral("SELECT COALESCE(d.\"desc\", '') || ':' || COUNT(u.id) || ':' || MIN(u.rights) || ':' || "
                                      "MIN((SELECT value FROM users WHERE uid = u.uid)) FROM data d "
                                      "LEFT JOIN datausers u ON u.id = d.id WHERE d.datatype IN (2, 3) "
                                      "GROUP BY d.id ORDER BY d.\"desc\"")),
              (QStringList{QStringLiteral(":1:2:*"), QStringLiteral("F:1:2:*"), QStringLiteral("G:1:2:*")}));
}

TEST_F(DatabaseExport, AFailedExportLeavesAnOldFileOfTheTargetsNameAsItWas)
{
    TDB s(Path("source.qozdb"));
    ASSERT_EQ(s.Open, 0);
    Fill(s);
    const QString out = Path("kept.qozdb");
    {
        // The inner block closes the file, so its content is on disk before the export runs.
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    TDBExportRequest req;
    req.FileName = out;
    // The item kF exists in the source, so this unknown root id is what makes the request fail.
    req.RootID = QStringLiteral("00000000-0000-0000-0000-00000000dead");
    req.ItemIDs = {kF};
    const TDBExportResult r = ExportPhraseDatabaseRows(s.DB, req);
    EXPECT_FALSE(r.Ok);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
    // Hidden files are listed too, so a leftover partial file is found even if its name starts
    // with a dot.
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList{});
}

TEST_F(DatabaseExport, AnExportedFolderImportsBackIntoAnotherFileWithItsTexts)
{
    TDB s(Path("source.qozdb"));
    ASSERT_EQ(s.Open, 0);
    Fill(s);
    const QString out = Path("roundtrip.qozdb");
    TDBExportRequest req;
    req.FileName = out;
    req.RootID = s.Root;
    req.ItemIDs = {kF};
    ASSERT_TRUE(ExportPhraseDatabaseRows(s.DB, req).Ok);
    // Back into the source itself: every id collides.
    TDBImportRequest in;
    in.FileName = out;
    in.TargetID = s.Root;
    // Beyond the two children the root has, so the block goes after them.
    in.Position = 9;
    in.UserName = QStringLiteral("alice");
    const TDBImportResult r = ImportPhraseDatabaseRows(s.DB, in);
    ASSERT_EQ(r.Status, TDBImportResult::Imported) << r.Error.toStdString();
    // F, G, P and Q are still in the source, so all four need new ids. The exported file's root is
    // not counted.
    EXPECT_EQ(r.ReIdentified, 4);
    // The source now has two items named Q, the older first by rowid. The join goes through the
    // id, so the second "deep" appears only if the text followed its item to the new id.
    EXPECT_EQ(s.Column(QStringLiteral("SELECT p.plain FROM phrases p INNER JOIN data d ON d.id = p.id "
                                      "WHERE d.\"desc\" = 'Q' ORDER BY d.rowid")),
              (QStringList{QStringLiteral("deep"), QStringLiteral("deep")}));
}

} // namespace
