// Merging one phrase database file into a folder of another, on real
// SQLCipher files made here: new ids for ids both files have, with children,
// autotext links and phrase references following them; the imported block's
// place among the target's children; inactive targets; levels; update
// packages; and sources that are empty, locked, damaged or too new, which
// leave the target exactly as it was.
#include "datatools/database_import.h"

#include "database/any_db_data.h"
#include "database/db_backend.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// A phrase database file opened on its own, with helpers to fill it.
class TFixtureDB
{
public:
    // Opens the file at once; the root id is read only after a successful open. Tests check Ok()
    // before they use anything else.
    TFixtureDB(const QString &Path, const QString &Owner = QStringLiteral("alice"), const QString &Pwd = {})
    {
        fOpen = fDB.OpenPhrasesDatabase(Path, Owner, QString(), false, dtSQLite, true, true, {}, Pwd, QString(),
                                        QString(), false);
        if (fOpen == 0)
            fRoot = Value(QStringLiteral("SELECT id FROM data WHERE pid IS NULL")).toString();
    }
    // A file that opened but has no root counts as not usable, since items are added below Root().
    bool Ok() const { return fOpen == 0 && !fRoot.isEmpty(); }
    TAnyDBData &DB() { return fDB; }
    const QString &Root() const { return fRoot; }

    TDBResult Exec(const QString &Sql, const QHash<QString, QVariant> &P = {})
    {
        TDBResult r;
        fDB.Database.Execute(Sql, P, &r);
        return r;
    }
    QVariant Value(const QString &Sql, const QHash<QString, QVariant> &P = {})
    {
        const TDBResult r = Exec(Sql, P);
        return r.Rows.empty() ? QVariant() : r.Rows[0][0];
    }
    qint64 Count(const QString &Sql, const QHash<QString, QVariant> &P = {}) { return Value(Sql, P).toLongLong(); }

    // An item row (a folder gets its folders row, a phrase its text).
    void Add(const QString &ID, const QString &Parent, const QString &Desc, int Type, int Pos,
             const QString &Plain = {}, int AutotextType = 0, const QString &Allowed = {},
             const QString &Owner = QStringLiteral("alice"))
    {
        // The owner has to exist before the next statement, which finds its uid by name. Adding
        // several items of one owner is fine because of OR IGNORE.
        Exec(QStringLiteral("INSERT OR IGNORE INTO users (value) VALUES (:o)"), {{QStringLiteral("o"), Owner}});
        // An empty Allowed is stored as NULL. For a link (AutotextType 2) this column holds the id
        // of the phrase it points to.
        Exec(QStringLiteral("INSERT INTO data (id, pid, owner, pos, datatype, \"desc\", atexttype, allowedapps) "
                            "VALUES (:id, :pid, (SELECT uid FROM users WHERE value = :o), :pos, :t, :d, :a, :al)"),
             {{QStringLiteral("id"), ID},
              {QStringLiteral("pid"), Parent},
              {QStringLiteral("o"), Owner},
              {QStringLiteral("pos"), Pos},
              {QStringLiteral("t"), Type},
              {QStringLiteral("d"), Desc},
              {QStringLiteral("a"), AutotextType},
              {QStringLiteral("al"), Allowed.isEmpty() ? QVariant() : QVariant(Allowed)}});
        // Anything but a folder gets a phrases row, a link included; its text is then empty.
        if (Type == 3)
            Exec(QStringLiteral("INSERT INTO folders (id) VALUES (:id)"), {{QStringLiteral("id"), ID}});
        else
            Exec(QStringLiteral("INSERT INTO phrases (id, lid, plain) VALUES (:id, 1, :p)"),
                 {{QStringLiteral("id"), ID}, {QStringLiteral("p"), Plain}});
    }
    // Finds an item by description because an import may have given it a new id. Of several items
    // with the same description, the one with the highest rowid is taken, which is the one added
    // last.
    QString IDOf(const QString &Desc)
    {
        return Value(QStringLiteral("SELECT id FROM data WHERE \"desc\" = :d ORDER BY rowid DESC LIMIT 1"),
                     {{QStringLiteral("d"), Desc}})
            .toString();
    }
    // Col is put into the statement as text, since a column name cannot be bound as a parameter.
    // It may therefore also be a subquery, as the one that turns the owner's uid into a name.
    QString Column(const QString &Desc, const QString &Col)
    {
        return Value(QStringLiteral("SELECT %1 FROM data WHERE \"desc\" = :d ORDER BY rowid DESC LIMIT 1").arg(Col),
                     {{QStringLiteral("d"), Desc}})
            .toString();
    }
    // Joins through the id, so the result is also empty when the item and its text no longer share
    // one.
    QString PlainOf(const QString &Desc)
    {
        return Value(QStringLiteral("SELECT p.plain FROM phrases p INNER JOIN data d ON d.id = p.id "
                                    "WHERE d.\"desc\" = :d ORDER BY d.rowid DESC LIMIT 1"),
                     {{QStringLiteral("d"), Desc}})
            .toString();
    }
    // The children of Parent as "desc@pos", by position.
    QStringList Children(const QString &Parent)
    {
        QStringList out;
        // Equal positions are ordered by description, which keeps the list stable. As the position
        // is part of each entry, a gap or a double position shows up in a comparison.
        for (const auto &row : Exec(QStringLiteral("SELECT \"desc\", pos FROM data WHERE pid = :p ORDER BY pos, \"desc\""),
                                    {{QStringLiteral("p"), Parent}})
                                   .Rows)
            out << row[0].toString() + u'@' + row[1].toString();
        return out;
    }
    // Row counts and a hash of every row of every table.
    QByteArray Content()
    {
        // Tests take this value before and after an import to show that the target did not change.
        // Tables are read by name and rows by rowid, so the same content gives the same hash.
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const auto &t : Exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")).Rows) {
            const TDBResult rows = Exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t[0].toString()));
            // The table name and row count go in first, for example "data:2;", so even an added
            // empty table changes the hash.
            h.addData(QStringLiteral("%1:%2;").arg(t[0].toString()).arg(rows.Rows.size()).toUtf8());
            for (const auto &row : rows.Rows)
                for (const QVariant &v : row)
                    h.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '|');
        }
        return h.result();
    }
    // Sources are closed before the import reads them, so that what was written is in the file and
    // no other connection holds it.
    void Close() { fDB.Database.Close(); }

private:
    TAnyDBData fDB;
    int fOpen = -1;
    QString fRoot;
};

// The same ids are used in source and target files on purpose: where both have a row of one id,
// the import has to replace it.
const QString kA = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString kB = QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002");
const QString kC = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003");
const QString kL = QStringLiteral("DDDDDDDD-0000-0000-0000-000000000004");

// Holds the temporary directory and the scripted password prompt. fAsked and fAnswers live as long
// as the test, so a test with several cases sets them anew for each.
class DatabaseImport : public ::testing::Test
{
protected:
    QString Path(const char *Name) const { return fDir.filePath(QString::fromLatin1(Name)); }
    TDBImportRequest Request(const QString &Source, const QString &Target, int Position = -1)
    {
        TDBImportRequest r;
        r.FileName = Source;
        r.TargetID = Target;
        r.Position = Position;
        // The importing user differs from the owners alice and carol, so a test can tell who owns
        // an item from who last changed it.
        r.UserName = QStringLiteral("bob");
        // Plays the user at the password prompt: each call is counted and takes the next answer,
        // and an empty list means cancel. The cancelling call is counted too. The lambda holds a
        // pointer to the fixture, so a request must not outlive its test.
        r.AskPassword = [this](const QString &, QString &Pwd) {
            ++fAsked;
            if (fAnswers.isEmpty())
                return false;
            Pwd = fAnswers.takeFirst();
            return true;
        };
        return r;
    }
    QTemporaryDir fDir;
    int fAsked = 0;
    QStringList fAnswers;
};

TEST_F(DatabaseImport, IdsBothFilesHaveAreReplacedAndChildrenLinksReferencesAndOwnersFollow)
{
    const QString source = Path("source.qozdb");
    {
        TFixtureDB s(source, QStringLiteral("carol"));
        ASSERT_TRUE(s.Ok()) << s.DB().LastDBError.toStdString();
        s.Add(kA, s.Root(), QStringLiteral("Letters"), 3, 0, {}, 0, {}, QStringLiteral("carol"));
        s.Add(kB, kA, QStringLiteral("Greeting"), 4, 0, QStringLiteral("Dear Sir"), 0, {}, QStringLiteral("carol"));
        // The id of Greeting now appears in three places: as its own id, inside this text and in
        // the link below. All three have to change together.
        s.Add(kC, kA, QStringLiteral("Opening"), 4, 1, QStringLiteral("{#insert ") + kB + QStringLiteral("} and more"),
              0, {}, QStringLiteral("carol"));
        s.Add(kL, kA, QStringLiteral("Link"), 4, 2, {}, 2, kB, QStringLiteral("carol"));
        s.Close();
    }
    TFixtureDB t(Path("target.qozdb"));
    ASSERT_TRUE(t.Ok());
    // The target already holds rows of the same ids (an earlier import).
    t.Add(kA, t.Root(), QStringLiteral("Old letters"), 3, 0);
    // kA and kB are now in both files, kC and kL only in the source. Of the four imported items,
    // two must therefore get new ids.
    t.Add(kB, kA, QStringLiteral("Old greeting"), 4, 0, QStringLiteral("Hello"));
    const QString folder = QStringLiteral("EEEEEEEE-0000-0000-0000-000000000005");
    t.Add(folder, t.Root(), QStringLiteral("Import here"), 3, 1);

    const TDBImportResult r = ImportPhraseDatabaseRows(t.DB(), Request(source, folder, 0));
    ASSERT_EQ(r.Status, TDBImportResult::Imported) << r.Error.toStdString();
    EXPECT_EQ(r.ItemsAfter - r.ItemsBefore, 4);
    EXPECT_EQ(r.ReIdentified, 2);

    // The new ids are not known beforehand, so the items are found by their descriptions, which
    // differ from those of the target's old rows.
    const QString letters = t.IDOf(QStringLiteral("Letters"));
    const QString greeting = t.IDOf(QStringLiteral("Greeting"));
    EXPECT_NE(letters, kA);
    EXPECT_NE(greeting, kB);
    EXPECT_EQ(t.IDOf(QStringLiteral("Opening")), kC) << "an id the target lacks stays";
    EXPECT_EQ(t.Column(QStringLiteral("Letters"), QStringLiteral("pid")), folder);
    // Opening and Link kept their own ids, yet their parent did not: their pid must have moved
    // from kA to the new id of Letters.
    EXPECT_EQ(t.Children(letters),
              (QStringList{QStringLiteral("Greeting@0"), QStringLiteral("Opening@1"), QStringLiteral("Link@2")}));
    EXPECT_EQ(t.Column(QStringLiteral("Link"), QStringLiteral("allowedapps")), greeting);
    EXPECT_EQ(t.PlainOf(QStringLiteral("Opening")), QStringLiteral("{#insert ") + greeting + QStringLiteral("} and more"));
    EXPECT_EQ(t.PlainOf(QStringLiteral("Greeting")), QStringLiteral("Dear Sir"));
    // Compared by name, because a uid is only a number within its own file. The owner comes over
    // from the source, while the last change is put down to the importing user.
    EXPECT_EQ(t.Column(QStringLiteral("Opening"), QStringLiteral("(SELECT value FROM users WHERE uid = owner)")),
              QStringLiteral("carol"));
    EXPECT_EQ(t.Column(QStringLiteral("Opening"), QStringLiteral("(SELECT value FROM users WHERE uid = lastmoduser)")),
              QStringLiteral("bob"));
    // The target's own rows of those ids are untouched.
    EXPECT_EQ(t.Column(QStringLiteral("Old letters"), QStringLiteral("id")), kA);
    // If the children had not followed the new parent id, the imported ones would turn up here
    // under the old folder.
    EXPECT_EQ(t.Children(kA), QStringList{QStringLiteral("Old greeting@0")});
    EXPECT_EQ(t.PlainOf(QStringLiteral("Old greeting")), QStringLiteral("Hello"));
    // Looks for texts whose item does not exist, such as one left behind under a replaced id.
    EXPECT_EQ(t.Count(QStringLiteral("SELECT COUNT(*) FROM phrases p WHERE NOT EXISTS "
                                     "(SELECT 1 FROM data d WHERE d.id = p.id)")),
              0);
}

TEST_F(DatabaseImport, TheImportedBlockTakesItsPlaceAmongTheTargetsChildren)
{
    const QString source = Path("source.qozdb");
    {
        TFixtureDB s(source);
        ASSERT_TRUE(s.Ok());
        s.Add(kA, s.Root(), QStringLiteral("N0"), 4, 0, QStringLiteral("x"));
        s.Add(kB, s.Root(), QStringLiteral("N1"), 4, 1, QStringLiteral("y"));
        s.Close();
    }
    // Position is the index at which the block starts. At 2, O0 and O1 stay, N0 and N1 take 2 and
    // 3, and O2 to O4 move up by two to 4, 5 and 6. Position 5 equals the number of old children,
    // so the block is appended and nothing moves.
    const struct {
        int Position;
        QStringList Expected;
    } cases[] = {
        {2, {"O0@0", "O1@1", "N0@2", "N1@3", "O2@4", "O3@5", "O4@6"}},
        {0, {"N0@0", "N1@1", "O0@2", "O1@3", "O2@4", "O3@5", "O4@6"}},
        {5, {"O0@0", "O1@1", "O2@2", "O3@3", "O4@4", "N0@5", "N1@6"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Position);
        // Each case needs a fresh target, since an earlier import would already have added N0 and
        // N1 and shifted the rest.
        const QString path = Path("target.qozdb") + QString::number(c.Position);
        TFixtureDB t(path);
        ASSERT_TRUE(t.Ok());
        for (int i = 0; i < 5; ++i)
            t.Add(QStringLiteral("FFFFFFFF-0000-0000-0000-00000000000%1").arg(i), t.Root(),
                  QStringLiteral("O%1").arg(i), 4, i, QStringLiteral("o"));
        const TDBImportResult r = ImportPhraseDatabaseRows(t.DB(), Request(source, t.Root(), c.Position));
        ASSERT_EQ(r.Status, TDBImportResult::Imported) << r.Error.toStdString();
        EXPECT_EQ(t.Children(t.Root()), c.Expected);
    }
}

TEST_F(DatabaseImport, AnInactiveTargetMakesImportedFoldersInactiveAndLeavesPhrasesAlone)
{
    const QString source = Path("source.qozdb");
    {
        TFixtureDB s(source);
        ASSERT_TRUE(s.Ok());
        s.Add(kA, s.Root(), QStringLiteral("Sub"), 3, 0);
        s.Add(kB, kA, QStringLiteral("Text"), 4, 0, QStringLiteral("t"));
        s.Close();
    }
    // Both settings run against the same source, so the difference in the folder's state can only
    // come from TargetInactive.
    for (const bool inactive : {true, false}) {
        SCOPED_TRACE(inactive);
        TFixtureDB t(Path(inactive ? "inactive.qozdb" : "active.qozdb"));
        ASSERT_TRUE(t.Ok());
        TDBImportRequest req = Request(source, t.Root(), 0);
        req.TargetInactive = inactive;
        ASSERT_EQ(ImportPhraseDatabaseRows(t.DB(), req).Status, TDBImportResult::Imported);
        // Add sets only the id in folders, so the source's folder has the default state. It
        // arrives as -1 in an active target and is set to 0 in an inactive one.
        EXPECT_EQ(t.Count(QStringLiteral("SELECT active FROM folders WHERE id = :i"),
                          {{QStringLiteral("i"), t.IDOf(QStringLiteral("Sub"))}}),
                  inactive ? 0 : -1);
        EXPECT_EQ(t.PlainOf(QStringLiteral("Text")), QStringLiteral("t"));
        // The state is kept in folders, so a phrase must not get a row there merely because the
        // target is inactive.
        EXPECT_EQ(t.Count(QStringLiteral("SELECT COUNT(*) FROM folders WHERE id = :i"),
                          {{QStringLiteral("i"), t.IDOf(QStringLiteral("Text"))}}),
                  0);
    }
}

TEST_F(DatabaseImport, ALevelTheTargetLacksIsAddedUnlessTheTargetTakesItsLevelsFromASharedFolder)
{
    const QString source = Path("source.qozdb");
    {
        TFixtureDB s(source);
        ASSERT_TRUE(s.Ok());
        // The phrase added below uses level 1, not 7, so the level has to come over even though no
        // imported text needs it.
        s.Exec(QStringLiteral("INSERT INTO levels (lid, hk, \"desc\") VALUES (7, 0, 'Deutsch')"));
        s.Add(kA, s.Root(), QStringLiteral("Gruss"), 4, 0, QStringLiteral("Hallo"));
        s.Close();
    }
    for (const bool add : {true, false}) {
        SCOPED_TRACE(add);
        TFixtureDB t(Path(add ? "a.qozdb" : "b.qozdb"));
        ASSERT_TRUE(t.Ok());
        TDBImportRequest req = Request(source, t.Root());
        req.AddLevels = add;
        ASSERT_EQ(ImportPhraseDatabaseRows(t.DB(), req).Status, TDBImportResult::Imported);
        // The import succeeds in both runs; AddLevels decides only whether the row for level 7 is
        // written.
        EXPECT_EQ(t.Count(QStringLiteral("SELECT COUNT(*) FROM levels WHERE lid = 7 AND \"desc\" = 'Deutsch'")),
                  add ? 1 : 0);
    }
}

TEST_F(DatabaseImport, AnUpdatePackagePutsItemsWhoseParentIsMissingUnderTheTarget)
{
    // This folder exists in the target but not in the package, so a parent can be missing from the
    // source and still be known.
    const QString shared = QStringLiteral("99999999-0000-0000-0000-000000000009");
    const QString package = Path("update.qozdbupd");
    {
        TFixtureDB s(package);
        ASSERT_TRUE(s.Ok());
        s.Add(kA, s.Root(), QStringLiteral("Lost parent"), 3, 0);
        // The next two items name parents that are not in this file, and with foreign keys on
        // their rows would be refused.
        s.Exec(QStringLiteral("PRAGMA foreign_keys = 0"));
        // One item under a folder the target has, one under a folder nobody has.
        s.Add(kB, shared, QStringLiteral("Into known"), 4, 0, QStringLiteral("k"));
        s.Add(kC, QStringLiteral("77777777-0000-0000-0000-000000000007"), QStringLiteral("Orphan"), 4, 0,
              QStringLiteral("o"));
        s.Close();
    }
    TFixtureDB t(Path("target.qozdb"));
    ASSERT_TRUE(t.Ok());
    const QString target = QStringLiteral("88888888-0000-0000-0000-000000000008");
    t.Add(target, t.Root(), QStringLiteral("Updates"), 3, 0);
    t.Add(shared, target, QStringLiteral("Known"), 3, 0);
    TDBImportRequest req = Request(package, target);
    req.UpdatePackage = true;
    const TDBImportResult r = ImportPhraseDatabaseRows(t.DB(), req);
    ASSERT_EQ(r.Status, TDBImportResult::Imported) << r.Error.toStdString();
    // Into known keeps its parent, because the target has that folder. The parent of Orphan is in
    // neither file and that of Lost parent is the package's own root, so both go directly under
    // the target folder.
    EXPECT_EQ(t.Column(QStringLiteral("Into known"), QStringLiteral("pid")), shared);
    EXPECT_EQ(t.Column(QStringLiteral("Orphan"), QStringLiteral("pid")), target);
    EXPECT_EQ(t.Column(QStringLiteral("Lost parent"), QStringLiteral("pid")), target);
}

TEST_F(DatabaseImport, ASourceHoldingOnlyItsRootChangesNothing)
{
    const QString source = Path("empty.qozdb");
    {
        TFixtureDB s(source);
        ASSERT_TRUE(s.Ok());
        s.Close();
    }
    TFixtureDB t(Path("target.qozdb"));
    ASSERT_TRUE(t.Ok());
    t.Add(kA, t.Root(), QStringLiteral("Mine"), 4, 0, QStringLiteral("m"));
    // Taken after the target's own item was added, so any difference later comes from the import
    // alone.
    const QByteArray before = t.Content();
    const TDBImportResult r = ImportPhraseDatabaseRows(t.DB(), Request(source, t.Root()));
    // A source without items has a status of its own, separate from both success and failure.
    EXPECT_EQ(r.Status, TDBImportResult::Empty);
    EXPECT_EQ(r.ItemsAfter, r.ItemsBefore);
    EXPECT_EQ(t.Content(), before);
}

TEST_F(DatabaseImport, ALockedSourceAsksForItsPasswordAndCancelLeavesTheTargetAsItWas)
{
    const QString source = Path("locked.qozdb");
    {
        TFixtureDB s(source, QStringLiteral("alice"), QStringLiteral("s3cret"));
        ASSERT_TRUE(s.Ok()) << s.DB().LastDBError.toStdString();
        s.Add(kA, s.Root(), QStringLiteral("Hidden"), 4, 0, QStringLiteral("h"));
        s.Close();
    }
    // Asked counts the cancelling call as well: one wrong answer and then an empty list gives 2,
    // the same as a wrong answer followed by the right one.
    const struct {
        const char *Name;
        QStringList Answers;
        TDBImportResult::TStatus Status;
        int Asked;
    } cases[] = {
        {"cancel", {}, TDBImportResult::Cancelled, 1},
        {"wrong then cancel", {"nope"}, TDBImportResult::Cancelled, 2},
        {"wrong then right", {"nope", "s3cret"}, TDBImportResult::Imported, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The hash of the case name serves as a file name suffix, so each case starts with a
        // target of its own.
        TFixtureDB t(Path("target.qozdb") + QString::number(qHash(QLatin1String(c.Name))));
        ASSERT_TRUE(t.Ok());
        t.Add(kB, t.Root(), QStringLiteral("Mine"), 4, 0, QStringLiteral("m"));
        const QByteArray before = t.Content();
        // Both are shared by the cases; without the reset the calls of one case would be counted
        // in the next.
        fAsked = 0;
        fAnswers = c.Answers;
        const TDBImportResult r = ImportPhraseDatabaseRows(t.DB(), Request(source, t.Root()));
        EXPECT_EQ(r.Status, c.Status) << r.Error.toStdString();
        EXPECT_EQ(fAsked, c.Asked);
        if (c.Status == TDBImportResult::Imported)
            EXPECT_EQ(t.PlainOf(QStringLiteral("Hidden")), QStringLiteral("h"));
        else
            EXPECT_EQ(t.Content(), before);
        // Nothing stays attached: the target goes on working on its own.
        EXPECT_EQ(t.Count(QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :b"), {{QStringLiteral("b"), kB}}), 1);
    }
}

TEST_F(DatabaseImport, DamagedNewerAndRefusedSourcesWriteNothing)
{
    const QString good = Path("good.qozdb");
    {
        TFixtureDB s(good);
        ASSERT_TRUE(s.Ok());
        s.Add(kA, s.Root(), QStringLiteral("Item"), 4, 0, QStringLiteral("i"));
        s.Close();
    }
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    // Reports a short write as a failure too. The file is closed when the lambda returns, so the
    // import sees all its bytes.
    const auto write = [](const QString &P, const QByteArray &B) {
        QFile f(P);
        return f.open(QIODevice::WriteOnly) && f.write(B) == B.size();
    };
    // A file of a newer program.
    const QString newer = Path("newer.qozdb");
    {
        TFixtureDB s(newer);
        ASSERT_TRUE(s.Ok());
        s.Add(kA, s.Root(), QStringLiteral("Item"), 4, 0, QStringLiteral("i"));
        // One above the version this program knows. The file is otherwise valid, so the version
        // alone has to stop the import.
        s.Exec(QStringLiteral("UPDATE options SET version = :v"), {{QStringLiteral("v"), PhraseDBVersionSQLite + 1}});
        s.Close();
    }
    const QString cut = Path("cut.qozdb"), plain = Path("plain.qozdb"), missing = Path("missing.qozdb");
    // The size of a SQLite file is a multiple of its page size, which is at least 512 bytes, so
    // taking off 100 leaves the last page incomplete.
    ASSERT_TRUE(write(cut, bytes.left(bytes.size() - 100)));
    // Starts with the words that open an unencrypted SQLite file, followed by 8192 filler bytes.
    ASSERT_TRUE(write(plain, QByteArrayLiteral("SQLite format 3") + QByteArray(8192, 'x')));

    // The last case uses the undamaged file, so only the refused root password can stop it. It
    // ends as Cancelled, while a file that cannot be read ends as Failed.
    const struct {
        const char *Name;
        QString File;
        bool RootRefused;
        TDBImportResult::TStatus Status;
    } cases[] = {
        {"cut inside a page", cut, false, TDBImportResult::Failed},
        {"not encrypted", plain, false, TDBImportResult::Failed},
        {"missing", missing, false, TDBImportResult::Failed},
        {"newer version", newer, false, TDBImportResult::Failed},
        {"root password refused", good, true, TDBImportResult::Cancelled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TFixtureDB t(Path("target.qozdb") + QString::number(qHash(QLatin1String(c.Name))));
        ASSERT_TRUE(t.Ok());
        t.Add(kB, t.Root(), QStringLiteral("Mine"), 4, 0, QStringLiteral("m"));
        const QByteArray before = t.Content();
        fAsked = 0;
        TDBImportRequest req = Request(c.File, t.Root());
        if (c.RootRefused)
            req.CheckRootPassword = [](const QString &) { return false; };
        const TDBImportResult r = ImportPhraseDatabaseRows(t.DB(), req);
        EXPECT_EQ(r.Status, c.Status);
        // The prompt has no answers here, so asking would count as a cancel. These sources have to
        // be turned down before it comes to that.
        EXPECT_EQ(fAsked, 0) << "no password would open it";
        EXPECT_EQ(t.Content(), before);
    }
}

TEST_F(DatabaseImport, AFailureAfterRowsWereWrittenRollsTheWholeImportBack)
{
    const QString source = Path("source.qozdb");
    {
        TFixtureDB s(source);
        ASSERT_TRUE(s.Ok());
        s.Add(kA, s.Root(), QStringLiteral("Counter"), 4, 0, QStringLiteral("c"));
        // The counter belongs to the phrase above and gives the import a row to write into vars,
        // where the target's trigger then stops it.
        s.Exec(QStringLiteral("INSERT INTO vars (id, value, inc) VALUES (:i, 5, 1)"), {{QStringLiteral("i"), kA}});
        s.Close();
    }
    TFixtureDB t(Path("target.qozdb"));
    ASSERT_TRUE(t.Ok());
    t.Add(kB, t.Root(), QStringLiteral("Mine"), 4, 0, QStringLiteral("m"));
    // The target refuses counters, which are copied after the items.
    t.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON vars BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Taken with the trigger in place. By the time it fires the item has been written, so an equal
    // hash afterwards means that this row was taken back as well.
    const QByteArray before = t.Content();
    const TDBImportResult r = ImportPhraseDatabaseRows(t.DB(), Request(source, t.Root()));
    EXPECT_EQ(r.Status, TDBImportResult::Failed);
    // The trigger's own message must reach the caller, which also shows that the import failed at
    // this point and not earlier.
    EXPECT_NE(r.Error.indexOf(QStringLiteral("refused")), -1) << r.Error.toStdString();
    EXPECT_EQ(t.Content(), before);
    // Foreign keys have to be on again after a failure too, or later changes to the target would
    // go unchecked.
    EXPECT_EQ(t.Count(QStringLiteral("PRAGMA foreign_keys")), 1);
}

TEST(PhraseReferences, ReferencesToReplacedIdsAreRewrittenAndOthersStay)
{
    const QString oldID = QStringLiteral("11111111-2222-3333-4444-555555555555");
    const QString newID = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    // An empty result means that the id was not replaced and the reference stays. The comparison
    // ignores case because a text may hold the id in small letters, as the second case does.
    const auto map = [&](const QString &Id) {
        return Id.compare(oldID, Qt::CaseInsensitive) == 0 ? newID : QString();
    };
    // An id is replaced only inside the commands insert, embed and msgbox, whatever their case,
    // and the rest of the command is kept. An id that was not replaced, one in plain text and one
    // in a date command stay as they are.
    const struct {
        QString In, Out;
    } cases[] = {
        {"{#insert " + oldID + "}", "{#insert " + newID + "}"},
        {"a {#EMBED " + oldID.toLower() + " x} b", "a {#EMBED " + newID + " x} b"},
        {"{#msgbox \"" + oldID + "\"}", "{#msgbox \"" + newID + "\"}"},
        {"{#insert 99999999-2222-3333-4444-555555555555}", "{#insert 99999999-2222-3333-4444-555555555555}"},
        {"plain " + oldID + " text", "plain " + oldID + " text"},
        {"{#date " + oldID + "}", "{#date " + oldID + "}"},
    };
    for (const auto &c : cases) {
        QString text = c.In;
        // The text is changed in place, and the result tells whether anything was replaced: true
        // for the first three cases, false for the others.
        const bool changed = RewritePhraseReferences(text, map);
        EXPECT_EQ(text, c.Out) << c.In.toStdString();
        EXPECT_EQ(changed, c.In != c.Out);
    }
}

} // namespace
