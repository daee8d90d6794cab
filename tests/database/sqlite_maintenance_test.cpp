// Backup, restore, optimisation, integrity check and password changes of
// local SQLite phrase databases, on real files.

#include "db_test_support.h"

#include "database/db_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

class SQLiteMaintenance : public ::testing::Test {
protected:
    QString Path(const char *name) const { return fDir.filePath(QString::fromLatin1(name)); }

    // A phrase database with a few rows, protected by the key and Pwd.
    QString Make(const char *name, const QString &pwd = {}, int rows = 3)
    {
        const QString path = Path(name);
        TAnyDBData db;
        // EXPECT is used because an ASSERT can only stand in a function that returns void, and
        // this one returns the path.
        EXPECT_EQ(db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtSQLite, true, true, {},
                                         pwd, QString(), QString(), false),
                  0);
        db.Query.ExecSQL(QStringLiteral("CREATE TABLE filler (n Integer, t TEXT)"));
        // One transaction around the loop keeps the 3000 rows of the larger tests from being
        // committed one by one.
        db.Transaction.StartTransaction();
        for (int i = 0; i < rows; ++i) {
            db.Query.ClearParams();
            db.Query.SetParam(QStringLiteral("n"), i);
            // Each row has 200 equal letters that change with n: row 0 holds "a", row 25 "z" and
            // row 26 "a" again. This gives the file enough pages for the size and damage tests.
            db.Query.SetParam(QStringLiteral("t"), QString(200, QLatin1Char('a' + i % 26)));
            db.Query.ExecSQL(QStringLiteral("INSERT INTO filler VALUES (:n, :t)"));
        }
        db.Transaction.Commit();
        return path;
    }

    // Whether the file opens with exactly this full password (empty: plain)
    // and holds the filler rows.
    static qint64 RowsWith(const QString &path, const QString &password)
    {
        // Uses a connection of its own, so the answer depends on the file alone and not on what a
        // TAnyDBData remembers. It opens read-only, so asking about a file does not change it.
        TDBConnection c;
        c.Params().Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().Add(QStringLiteral("Database"), path);
        c.Params().Add(QStringLiteral("OpenMode"), QStringLiteral("ReadOnly"));
        // An empty password leaves out both parameters, which opens the file as plain SQLite. Any
        // other text has to be the full password, key prefix included.
        if (!password.isEmpty()) {
            c.Params().Add(QStringLiteral("Encrypt"), QStringLiteral("aes-ecb-256"));
            c.Params().Add(QStringLiteral("Password"), password);
        }
        try {
            c.Open();
            TDBQuery q(&c);
            q.Open(QStringLiteral("SELECT COUNT(*) FROM filler"));
            return q.AsInteger(0);
        } catch (const EDBEngineError &) {
            // A file that does not open gives -1, which cannot be mistaken for a row count.
            return -1;
        }
    }

    int OpenDB(TAnyDBData &db, const QString &path, const QString &pwd = {})
    {
        return db.OpenPhrasesDatabase(path, QString(), QString(), false, dtSQLite, false, true, {}, pwd, QString(),
                                      QString(), false);
    }

    QTemporaryDir fDir;
    const QString fKey = DBKeyPrefix();
};

TEST_F(SQLiteMaintenance, BackupCopyIsProtectedByKeyAndDestinationPassword)
{
    struct Case {
        const char *name;
        QString encPwd, destPwd, source;
    };
    // The three rows cover a password added by the backup, one replaced, and one dropped so that
    // the copy is protected by the key alone.
    const Case cases[] = {
        {"b1", QString(), QStringLiteral("d"), QString()},
        {"b2", QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("s")},
        {"b3", QStringLiteral("s"), QString(), QStringLiteral("s")},
    };
    for (const Case &c : cases) {
        const QString src = Make(c.name, c.source);
        TAnyDBData db;
        ASSERT_EQ(OpenDB(db, src, c.source), 0);
        db.Transaction.StartTransaction();
        // This row is left uncommitted on purpose. The copy must hold it as well, which makes the
        // expected count 3 + 1 = 4.
        db.Query.ExecSQL(QStringLiteral("INSERT INTO filler VALUES (99, 'pending')"));
        const QString dest = Path(c.name) + QStringLiteral(".bak");
        ASSERT_TRUE(db.Backup(dest, c.encPwd, c.destPwd)) << c.name;
        EXPECT_EQ(RowsWith(dest, fKey + c.destPwd), 4) << c.name;
        // In the third case the destination password is empty and the key alone is right, so the
        // condition below skips that candidate. The empty text checks that the copy is not plain.
        for (const QString &wrong : {fKey, fKey + QStringLiteral("x"), QString()})
            if (wrong != fKey + c.destPwd) {
                EXPECT_EQ(RowsWith(dest, wrong), -1) << c.name;
            }
    }
    // A folder that cannot be written answers False and leaves nothing.
    TAnyDBData db;
    ASSERT_EQ(OpenDB(db, Make("b4")), 0);
    EXPECT_FALSE(db.Backup(Path("missing/dir/x.bak"), QString(), QString()));
}

TEST_F(SQLiteMaintenance, RestoreDiscoversThePassword)
{
    const QString plain = Make("plain.bak");
    const QString locked = Make("locked.bak", QStringLiteral("pw"));
    const QString target = Path("target.qozdb");
    QFile t(target);
    // The target starts with other content, so the first restore has to replace an existing file
    // and not merely create one.
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("previous");
    t.close();

    {
        // Unprotected: first attempt, empty password back.
        TAnyDBData db;
        // The password goes in and comes out through the same variable. It starts with a wrong
        // value to show that it is cleared when the backup turns out to need none.
        QString enc = QStringLiteral("ignored");
        int asked = 0;
        ASSERT_TRUE(db.Restore(plain, target, enc, [&](const QString &, QString &, int &) { return ++asked, false; }));
        EXPECT_TRUE(enc.isEmpty());
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(db.IsEncrypted);
        EXPECT_EQ(RowsWith(target, fKey), 3);
    }
    {
        // The caller's password after the key alone.
        TAnyDBData db;
        QString enc = QStringLiteral("pw");
        // No callback is given, so the restore can only succeed by trying the password that was
        // passed in.
        ASSERT_TRUE(db.Restore(locked, target, enc, {}));
        EXPECT_EQ(enc, QStringLiteral("pw"));
        EXPECT_TRUE(db.IsEncrypted);
        EXPECT_EQ(RowsWith(target, fKey + QStringLiteral("pw")), 3);
    }
    {
        // The callback is asked until it gives the right one.
        TAnyDBData db;
        QString enc;
        QStringList offered{QStringLiteral("no"), QStringLiteral("pw")};
        QStringList seen;
        // The callback gets the password tried last and replaces it with the next one. It is first
        // called with the empty text, then with "no", and is not called again after "pw" works.
        // takeFirst needs an entry, so a third call would find the list empty.
        ASSERT_TRUE(db.Restore(locked, Path("t2.qozdb"), enc, [&](const QString &f, QString &p, int &) {
            seen << p;
            EXPECT_EQ(f, locked);
            p = offered.takeFirst();
            return true;
        }));
        EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("no")}));
        EXPECT_EQ(enc, QStringLiteral("pw"));
    }
    {
        // A cancelled callback leaves the target as it was.
        QFile::remove(target);
        // The same QFile object is used again, which works because it was closed after each use.
        // The known content is written anew, as the restores above have replaced it.
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("previous");
        t.close();
        TAnyDBData db;
        QString enc;
        EXPECT_FALSE(db.Restore(locked, target, enc, [](const QString &, QString &, int &) { return false; }));
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        EXPECT_EQ(t.readAll(), QByteArray("previous"));
        t.close();
    }
    {
        // A backup held by another connection ends at once without asking.
        TAnyDBData holder;
        ASSERT_EQ(OpenDB(holder, plain), 0);
        // The holder stays open with this change made while the restore is tried. A busy file is
        // not a wrong password, so the callback must not be called and no target may be left.
        holder.Query.ExecSQL(QStringLiteral("INSERT INTO filler VALUES (5, 'x')"));
        TAnyDBData db;
        QString enc;
        int asked = 0;
        EXPECT_FALSE(db.Restore(plain, Path("t3.qozdb"), enc, [&](const QString &, QString &, int &) {
            ++asked;
            return false;
        }));
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(QFileInfo::exists(Path("t3.qozdb")));
    }
    {
        // A missing backup is not created.
        TAnyDBData db;
        QString enc;
        EXPECT_FALSE(db.Restore(Path("none.bak"), Path("t4.qozdb"), enc, {}));
        EXPECT_FALSE(QFileInfo::exists(Path("none.bak")));
    }
}

TEST_F(SQLiteMaintenance, OptimizeShrinksAfterDeletes)
{
    // With 3000 rows of 200 letters the text alone is about 600,000 characters, so the size change
    // is far larger than the fixed parts of the file.
    const QString path = Make("opt.qozdb", QString(), 3000);
    {
        TAnyDBData db;
        ASSERT_EQ(OpenDB(db, path), 0);
        // n runs from 0 to 2999, so 1500 rows with an odd number remain. The block closes this
        // connection before the size is read and the file is rebuilt.
        db.Query.ExecSQL(QStringLiteral("DELETE FROM filler WHERE n % 2 = 0"));
    }
    const qint64 before = QFileInfo(path).size();
    TAnyDBData db;
    ASSERT_TRUE(db.Optimize(path, QString())) << db.LastDBError.toStdString();
    // Half the rows are gone, but the limit is three quarters, which leaves room for tables and
    // pages that do not shrink.
    EXPECT_LT(QFileInfo(path).size(), before * 3 / 4);
    EXPECT_EQ(RowsWith(path, fKey), 1500);
    // A protected file needs its full password.
    const QString pw = Make("optpw.qozdb", QStringLiteral("u"));
    // An empty password is enough for a file protected by the key alone, as above, but not for one
    // with a user password. That one needs the key and "u" joined.
    EXPECT_FALSE(db.Optimize(pw, QString()));
    EXPECT_FALSE(db.LastDBError.isEmpty());
    EXPECT_TRUE(db.Optimize(pw, fKey + QStringLiteral("u")));
}

TEST_F(SQLiteMaintenance, IntegrityCheck)
{
    const QString good = Make("good.qozdb", QString(), 500);
    TAnyDBData db;
    int steps = 0;
    // The callback stores the last step it was given, so a value above zero shows that progress
    // was reported.
    EXPECT_TRUE(db.CheckDB(good, [&](int s) { steps = s; }));
    EXPECT_GT(steps, 0);

    // One damaged page in the middle of the file.
    const QString bad = Make("bad.qozdb", QString(), 500);
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The size check makes sure the damage falls inside the file. The offset is 4 * 4096 + 100 =
    // 16484, and a write past the end would only make the file longer.
    ASSERT_GT(f.size(), 4096 * 6);
    f.seek(4096 * 4 + 100);
    f.write(QByteArray(64, '\x5a'));
    f.close();
    EXPECT_FALSE(db.CheckDB(bad, {}));
    EXPECT_FALSE(db.LastDBError.isEmpty());

    const QString prot = Make("prot.qozdb", QStringLiteral("u"));
    EXPECT_FALSE(db.CheckDB(prot, {}));
    // The exact text matters: a protected file has to be told apart from a damaged one, though
    // both answer false.
    EXPECT_EQ(db.LastDBError, QStringLiteral("Database is password protected"));
    // The module's own protected database is checked with its password.
    TAnyDBData own;
    // This object opened the file with its password and can use it for the check, while the object
    // above knew nothing of it and was refused.
    ASSERT_EQ(OpenDB(own, prot, QStringLiteral("u")), 0);
    EXPECT_TRUE(own.CheckDB(prot, {})) << own.LastDBError.toStdString();
}

TEST_F(SQLiteMaintenance, PasswordSetRemoveAndTest)
{
    const QString path = Make("pw.qozdb");
    TAnyDBData db;
    ASSERT_EQ(OpenDB(db, path), 0);
    // Removing a password that is not there, or setting an empty one, counts as success, changes
    // nothing in the state and leaves the connection open.
    EXPECT_TRUE(db.DecryptDB());
    EXPECT_TRUE(db.EncryptDB(QString()));
    EXPECT_FALSE(db.IsEncrypted);
    EXPECT_TRUE(db.Database.Connected());

    ASSERT_TRUE(db.EncryptDB(QStringLiteral("x"))) << db.LastDBError.toStdString();
    EXPECT_TRUE(db.IsEncrypted);
    EXPECT_TRUE(db.Database.Connected());
    // The query runs on the connection as EncryptDB left it, which shows that it was opened again
    // with the new password.
    db.Query.Open(QStringLiteral("SELECT COUNT(*) FROM filler"));
    EXPECT_EQ(db.Query.AsInteger(0), 3);
    // The connection is closed so that RowsWith can open the file by itself and see what is really
    // stored.
    db.Database.Close();
    EXPECT_EQ(RowsWith(path, fKey + QStringLiteral("x")), 3);
    EXPECT_EQ(RowsWith(path, fKey), -1);

    // CheckDBPwd takes the full password. Neither the key alone nor the user's part alone is
    // accepted, only both joined.
    EXPECT_FALSE(db.CheckDBPwd(fKey));
    EXPECT_FALSE(db.CheckDBPwd(QStringLiteral("x")));
    EXPECT_TRUE(db.CheckDBPwd(fKey + QStringLiteral("x")));

    // The database was closed above, so this also covers removing the password without an open
    // connection. Afterwards the key alone opens the file again and the old password fails.
    ASSERT_TRUE(db.DecryptDB()) << db.LastDBError.toStdString();
    EXPECT_FALSE(db.IsEncrypted);
    db.Database.Close();
    EXPECT_EQ(RowsWith(path, fKey), 3);
    EXPECT_EQ(RowsWith(path, fKey + QStringLiteral("x")), -1);
}

TEST_F(SQLiteMaintenance, DecryptedCopyBesideTheDatabase)
{
    const QString path = Make("phrases.qozdb", QStringLiteral("u"));
    TAnyDBData db;
    ASSERT_EQ(OpenDB(db, path, QStringLiteral("u")), 0);
    ASSERT_TRUE(db.DecryptDBHidden()) << db.LastDBError.toStdString();
    // The copy's name is made from the original: "phrases.qozdb" becomes "phrases_plain.qozdb" in
    // the same folder.
    const QString plain = Path("phrases_plain.qozdb");
    // The empty password means that even the key is not needed, unlike the result of DecryptDB,
    // which keeps the key.
    EXPECT_EQ(RowsWith(plain, QString()), 3);
    // As the copy can be read without a password, the file rights have to protect it: the masked
    // bits must all be zero.
    EXPECT_EQ(QFileInfo(plain).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

} // namespace
