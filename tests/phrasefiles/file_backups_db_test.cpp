// Backups of phrase files on real files: database copies that restore what
// was saved and leave the synchronisation, restores that fail without
// touching the database, the pruning of the backup folder, local files
// restored from their backup, and the compaction of a database. Databases on
// the test servers cannot be copied: the routines say so.

#include "file_fixture.h"
#include "file_queries.h"
#include "phrasedata_sql/db_fixture.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "phrasefiles/db_file_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <future>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Drives TQozFile's backup, restore and compaction calls on files in a temporary folder and checks
// both the outcome and what is left on disk. Set-up points the global FileServices() at a backup
// folder and a backup count, and for databases at a store, before the file gets its location.
// Phrases are then saved, the routine under test runs, and descriptions, SQL counts or file bytes
// show the result. Descriptions() lists a folder's direct children in sibling order and leaves out
// the trash folder, so expected lists name only what a test added.
QStringList Descriptions(TCustomQozFolder *folder)
{
    QStringList out;
    // The walk follows siblings and does not descend, so a phrase inside a subfolder would not be
    // listed.
    for (TCustomQozData *d = folder->FirstChild(); d; d = d->NextData())
        if (!(d->IsFolder() && d->IsTrashFolder()))
            out << d->Description();
    return out;
}

// Each test starts with a connected phrase database, phrases.qozdb, in the fixture's temporary
// folder. A fatal failure in SetUp() keeps the test body from running, so the bodies may use file
// without checking it.
class SQLiteBackups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The FileFixture constructor has already reset FileServices(), and its destructor puts
        // the earlier values back, so the settings made here end with the test.
        FileServices().database = &store;
        // Takes out the fixture's hook, which only counts calls and reports success; these tests
        // look at files that are really written.
        FileServices().MakeBackup = nullptr;
        FileServices().BackupRoot = fx.Path(QStringLiteral("backups"));
        FileServices().BackupCount = 3;
        path = fx.Path(QStringLiteral("phrases.qozdb"));
        file = fx.NewFile();
        file->SetLocation(QStringLiteral("12|") + path, ftSQL, true, false);
        ASSERT_TRUE(file->SQLConnected()) << file->LastDBError().toStdString();
    }
    // Saves the phrase and ends an active transaction, so that the row is committed before a
    // backup copies the database. The text is derived from the description: "dear" gets "dear
    // text", which lets a test check the content after a restore.
    void Add(const QString &desc)
    {
        TQozPhrase *p = FileFixture::AddPhrase(file, desc, desc + QStringLiteral(" text"));
        p->SaveAllSQL(true);
        CommitIfActive(*file->Query());
    }
    // Lists the working files a restore could leave beside the database. The filter needs
    // QDir::Hidden because names with a leading dot count as hidden on Unix. The database itself,
    // phrases.qozdb, matches neither pattern, so an empty list means nothing was left behind.
    QStringList Leftovers() const
    {
        return QDir(fx.dir.path())
            .entryList({QStringLiteral("*.restoring"), QStringLiteral(".phrases*")},
                       QDir::Files | QDir::Hidden);
    }

    FileFixture fx;
    TDatabaseFileStore store;
    QString path;
    // Comes from fx.NewFile(), which inserts it below the fixture's main file; the tests do not
    // delete it.
    TQozFile *file = nullptr;
};

TEST_F(SQLiteBackups, ARestoredBackupBringsBackWhatWasSavedAndLeavesTheSynchronisation)
{
    Add(QStringLiteral("dear"));
    // Gives the file's row synchronisation values that are not empty, and does so before the
    // backup is made. The checks at the end then show that the values were cleared on the way
    // through backup and restore, not that they were never set.
    ExecOn(file,
           QStringLiteral("UPDATE files SET localpath = 'ABCDEFGH', chid = 7, hubchrowid = 5"));
    CommitIfActive(*file->Query());
    const QString backup = file->GetBackupFileName();
    // These checks fix the shape of the path: a folder below the backup root that starts with
    // phrases_ and ends in _Local, then a file name ending in .qozdb.bak. What stands between
    // phrases_ and _Local is left open.
    EXPECT_TRUE(
        backup.startsWith(FileServices().BackupRoot + QStringLiteral("/BrevantixBackup/phrases_")))
        << backup.toStdString();
    EXPECT_TRUE(backup.endsWith(QStringLiteral("_Local/") + QFileInfo(backup).fileName()));
    EXPECT_TRUE(backup.endsWith(QStringLiteral(".qozdb.bak")));
    // BackupSQL() gets a complete path here, so the test makes the folder first; mkpath() also
    // succeeds when the folder exists.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(backup).path()));
    ASSERT_TRUE(file->BackupSQL(backup, true)) << file->LastBackupError().toStdString();
    EXPECT_FALSE(file->SQLModified());
    Add(QStringLiteral("bye"));
    // Both phrases have to be there before the restore, otherwise finding only "dear" afterwards
    // would prove nothing.
    ASSERT_EQ(Descriptions(file), (QStringList{QStringLiteral("dear"), QStringLiteral("bye")}));

    ASSERT_TRUE(file->RestoreSQL(backup, true)) << file->LastBackupError().toStdString();
    ASSERT_TRUE(file->SQLConnected());
    EXPECT_EQ(Descriptions(file), QStringList{QStringLiteral("dear")});
    // The phrase is looked up after the restore, because the children of file changed with the
    // database and a pointer taken earlier may no longer be valid.
    auto *dear = dynamic_cast<TQozPhrase *>(file->FirstChild());
    ASSERT_NE(dear, nullptr);
    EXPECT_EQ(dear->GetPlainTextEx(true, false), QStringLiteral("dear text"));
    // NULL and an empty text both pass, since Qt compares a null and an empty QString as equal.
    // Had the numbers of the next check survived, their sum would be 7 + 5 = 12; a NULL sum reads
    // as 0.
    EXPECT_EQ(OneOn(file, QStringLiteral("SELECT localpath FROM files")).toString(), QString());
    EXPECT_EQ(OneOn(file, QStringLiteral("SELECT chid + hubchrowid FROM files")).toInt(), 0);
    // The file object has to report another id as well; the cleared row alone is not enough.
    EXPECT_NE(file->FileGUID(), QStringLiteral("ABCDEFGH"));
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    // The backup itself stays as it was.
    EXPECT_TRUE(QFileInfo(backup).isFile());
}

// Puts a missing path, a file of junk and a database without its options table through the same
// restore. Each case must return false with an error text, keep file connected with its two
// phrases and leave no working files, so the next case starts from the same state.
TEST_F(SQLiteBackups, ARestoreThatCannotReadItsBackupKeepsTheDatabase)
{
    Add(QStringLiteral("dear"));
    Add(QStringLiteral("bye"));
    // A foreign database opens with the key but is no phrase database.
    const QString foreign = fx.Path(QStringLiteral("foreign.bak"));
    {
        // The block destroys db before the loop below tries to restore from its file. Opening
        // returns 0 on success, and the table is dropped only after that, so the file stays a
        // readable database that lacks one table.
        TAnyDBData db;
        ASSERT_EQ(db.OpenPhrasesDatabase(foreign, QStringLiteral("anna"), QString(), false,
                                         dtSQLite, true, true, {}, QString(), QString(), QString(),
                                         false),
                  0);
        db.Query.ExecSQL(QStringLiteral("DROP TABLE options"));
        CommitIfActive(db.Query);
    }
    const QString junk = fx.Path(QStringLiteral("junk.bak"));
    // This file exists and has content, so the case tests reading a backup, while missing.bak
    // tests finding one.
    FileFixture::WriteAll(junk, QByteArray(8192, 'x'));
    const QString cases[] = {fx.Path(QStringLiteral("missing.bak")), junk, foreign};
    for (const QString &backup : cases) {
        EXPECT_FALSE(file->RestoreSQL(backup, true)) << backup.toStdString();
        EXPECT_FALSE(file->LastBackupError().isEmpty()) << backup.toStdString();
        ASSERT_TRUE(file->SQLConnected()) << backup.toStdString();
        QStringList kept = Descriptions(file);
        // Only the presence of both phrases matters here, so sorting takes their order out of the
        // comparison: "dear", "bye" becomes "bye", "dear".
        kept.sort();
        EXPECT_EQ(kept, (QStringList{QStringLiteral("bye"), QStringLiteral("dear")}))
            << backup.toStdString();
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    }
}

TEST_F(SQLiteBackups, TheAutomaticBackupKeepsTheBackupCountAndWritesAWholeCopy)
{
    Add(QStringLiteral("dear"));
    const QString folder = file->GetBackupPath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Five old backups, oldest first by their times.
    for (int i = 0; i < 5; ++i) {
        // The old files end like real backups, so they count towards the limit of 3. The file
        // notes.txt added below does not, and has to survive the pruning.
        const QString old = folder + QStringLiteral("/old%1.qozdb.bak").arg(i);
        FileFixture::WriteAll(old, "old");
        QFile f(old);
        // setFileTime() works only on an open file, and it comes after WriteAll() because writing
        // would renew the modification time.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // With i - 10 days, old0 is ten days old and old4 six, so a higher number means a newer
        // backup.
        f.setFileTime(QDateTime::currentDateTime().addDays(i - 10),
                      QFileDevice::FileModificationTime);
    }
    FileFixture::WriteAll(folder + QStringLiteral("/notes.txt"), "kept");
    ASSERT_TRUE(file->MakeBackup()) << file->LastBackupError().toStdString();
    const QStringList backups = file->ListBackups();
    // Six backups compete for three places: the new one, old4 and old3 stay, while old2, old1 and
    // old0 go. ListBackups() gives the newest first, which the checks by position below rely on.
    ASSERT_EQ(backups.size(), 3) << backups.join(u' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(backups.first().endsWith(QStringLiteral(".qozdb.bak")));
    EXPECT_FALSE(backups.first().contains(QStringLiteral("/old")));
    EXPECT_TRUE(backups.at(1).endsWith(QStringLiteral("old4.qozdb.bak")));
    EXPECT_TRUE(backups.at(2).endsWith(QStringLiteral("old3.qozdb.bak")));
    // The new backup opens as the file's database with its phrase.
    TQozFile *copy = fx.NewFile(QStringLiteral("Copy"));
    copy->SetLocation(QStringLiteral("12|") + backups.first(), ftSQL, true, false);
    ASSERT_TRUE(copy->SQLConnected()) << copy->LastDBError().toStdString();
    EXPECT_EQ(Descriptions(copy), QStringList{QStringLiteral("dear")});

    // Without a backup count nothing is written.
    FileServices().BackupCount = 0;
    // A count of 0 is reported as success, and the three backups already there are not pruned
    // either.
    ASSERT_TRUE(file->MakeBackup());
    EXPECT_EQ(file->ListBackups().size(), 3);
}

// A backup that fails is offered again: Retry writes it once the database
// is reachable again, Cancel gives up with the error kept.
TEST_F(SQLiteBackups, AFailedBackupIsTriedAgainWhileTheUserAnswersRetry)
{
    Add(QStringLiteral("dear"));
    QStringList asked;
    bool retry = true;
    // Stands in for the user's answer. It notes the error that is current when the question comes,
    // then ends the state begun by StartDBFileOperations(), so that the answer true leads to an
    // attempt that can succeed.
    FileServices().AskRetry = [&](const QString &, const QString &) {
        asked << file->LastBackupError();
        // The connection the copy needs is back before the second attempt.
        file->StopDBFileOperations();
        return retry;
    };
    file->StartDBFileOperations(); // the connection is away
    ASSERT_FALSE(file->SQLConnected());
    EXPECT_TRUE(file->MakeBackup()) << file->LastBackupError().toStdString();
    // One question is expected: the first attempt fails, the hook brings the connection back, and
    // the second attempt writes the single backup.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Only an open local database can be backed up")))
        << asked[0].toStdString();
    EXPECT_EQ(file->ListBackups().size(), 1);

    // The hook reconnects this time too, but the answer is false, so no further attempt follows:
    // asked grows from 1 to 2 while the list stays at 1 backup.
    retry = false;
    file->StartDBFileOperations();
    EXPECT_FALSE(file->MakeBackup());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(file->LastBackupError().isEmpty());
    EXPECT_EQ(file->ListBackups().size(), 1);
    // The hook refers to asked and retry, which end with this function, so it is taken out first.
    FileServices().AskRetry = nullptr;
}

// The background copy: the file's connection is closed while it runs and
// opens again when it ends; a second request while it runs is skipped.
TEST_F(SQLiteBackups, ABackgroundBackupSkipsASecondRequestAndReopensTheConnection)
{
    Add(QStringLiteral("dear"));
    QStringList log;
    std::promise<void> release;
    bool released = false;
    // Whatever fails below, the copy is let go and the hooks are taken back.
    struct TAfter {
        // The destructor runs on each way out of the test, including the return of a failed
        // ASSERT. The object is declared after release, released and log, so it is destroyed
        // before them and its references still hold.
        std::function<void()> Run;
        ~TAfter() { Run(); }
    } after{[&] {
        // A second set_value() on the same promise throws std::future_error, so the flag tells
        // whether the test has already opened the gate.
        if (!released)
            release.set_value();
        FileServices().AsyncBackupGate = nullptr;
        fx.main->Events.OnLog = nullptr;
    }};
    // Replaces the fixture's own recorder, so the messages arrive in the local list.
    fx.main->Events.OnLog = [&](const QString &Text, int) { log << Text; };
    // std::function needs a target that can be copied. A std::future cannot be copied, but a
    // shared_future can, so the gate holds its own copy and waits on it.
    std::shared_future<void> held = release.get_future().share();
    FileServices().AsyncBackupGate = [held] { held.wait(); };

    // The call must return while the copy is held at the gate. The checks that follow therefore
    // see the running state without depending on timing.
    ASSERT_TRUE(file->MakeBackup(true));
    EXPECT_TRUE(file->AsyncBackupRunning());
    EXPECT_FALSE(file->SQLConnected());
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("New async event: ")));
    // A skipped request also counts as success; only the log tells it apart from one that started
    // a copy.
    ASSERT_TRUE(file->MakeBackup(true));
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Backup is still running: ")))
        << log.join(u'\n').toStdString();

    release.set_value();
    released = true;
    // The macro runs the event loop while it polls, for at most 20000 ms, so that work posted to
    // this thread can be handled during the wait.
    QTRY_VERIFY_WITH_TIMEOUT(file->SQLConnected(), 20000);
    EXPECT_FALSE(file->AsyncBackupRunning());
    const QStringList backups = file->ListBackups();
    ASSERT_EQ(backups.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Backup written: ") + backups.first()));
    // The copy is the file's database with its phrase, under its password.
    TQozFile *copy = fx.NewFile(QStringLiteral("Copy"));
    copy->SetLocation(QStringLiteral("12|") + backups.first(), ftSQL, true, false);
    ASSERT_TRUE(copy->SQLConnected()) << copy->LastDBError().toStdString();
    EXPECT_EQ(Descriptions(copy), QStringList{QStringLiteral("dear")});
    // The file still works on its reopened connection.
    Add(QStringLiteral("after"));
    EXPECT_TRUE(Descriptions(file).contains(QStringLiteral("after")));

    // The next request finds the event set and copies again.
    FileServices().AsyncBackupGate = nullptr;
    ASSERT_TRUE(file->MakeBackup(true));
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Reset async event: ")));
    // Nothing holds this copy back, so it may end at any moment. The test waits for both
    // conditions so that the copy is not still running when the fixture goes.
    QTRY_VERIFY_WITH_TIMEOUT(file->SQLConnected() && !file->AsyncBackupRunning(), 20000);
}

TEST_F(SQLiteBackups, OptimizingCompactsTheDatabaseAndKeepsItOpen)
{
    // 200 phrases of 2000 characters put some 400,000 characters into the database, enough for the
    // drop in size to show clearly.
    for (int i = 0; i < 200; ++i)
        FileFixture::AddPhrase(file, QStringLiteral("p%1").arg(i), QString(2000, u'x'))
            ->SaveAllSQL(true);
    CommitIfActive(*file->Query());
    ExecOn(file, QStringLiteral("DELETE FROM phrases"));
    CommitIfActive(*file->Query());
    // Measured after the delete was committed. By default SQLite keeps freed pages in the file for
    // reuse, so deleting rows does not shrink it, and a smaller size below is the work of
    // OptimizeSQL().
    const qint64 before = QFileInfo(path).size();
    QString error;
    ASSERT_TRUE(file->OptimizeSQL(error, false)) << error.toStdString();
    EXPECT_LT(QFileInfo(path).size(), before);
    ASSERT_TRUE(file->SQLConnected());
    EXPECT_GE(OneOn(file, QStringLiteral("SELECT COUNT(*) FROM files")).toInt(), 1);
}

TEST_F(SQLiteBackups, OptimizingWithTheCleanUpRemovesItemsWhoseFolderIsGoneAndTheRowsOfGoneItems)
{
    Add(QStringLiteral("dear"));
    // The id of the regular phrase, noted so that both runs can check that it survives.
    const QString kept = file->FirstChild()->GetIDStrNoReg();
    // Rows a crash or an old program left behind: a folder with a phrase and
    // a subfolder below a parent that is gone, and content of an item that is gone.
    ExecOn(file, QStringLiteral("PRAGMA foreign_keys = 0"));
    // The rows form a chain: lost-folder hangs below the absent gone-parent, lost-phrase and
    // lost-sub below lost-folder, and lost-deep below lost-sub. At first only lost-folder has a
    // missing parent, so a single search for such rows would not find the other three. The id
    // serves as the description too.
    for (const auto &[id, pid, kind] :
         {std::tuple{"lost-folder", "gone-parent", 3}, std::tuple{"lost-phrase", "lost-folder", 4},
          std::tuple{"lost-sub", "lost-folder", 3}, std::tuple{"lost-deep", "lost-sub", 4}})
        ExecOn(file,
               QStringLiteral(
                   "INSERT INTO data (id, pid, datatype, \"desc\") VALUES (:id, :pid, :kind, :id)"),
               {{QStringLiteral("id"), QString::fromLatin1(id)},
                {QStringLiteral("pid"), QString::fromLatin1(pid)},
                {QStringLiteral("kind"), kind}});
    // The two rows cover different cases: lost-phrase has an item in data that the clean-up
    // removes, while no-item never had one.
    ExecOn(file,
           QStringLiteral(
               "INSERT INTO phrases (id, plain) VALUES ('lost-phrase', 'a'), ('no-item', 'b')"));
    CommitIfActive(*file->Query());

    // The order matters, since the run with the clean-up removes the rows that the other run
    // counts. Without it the four lost- items and the two content rows stay; with it both counts
    // are 0.
    const struct {
        const char *Name;
        bool CleanUp;
        int DataRows, PhraseRows;
    } runs[] = {{"without the clean-up everything stays", false, 4, 2},
                {"with it only the file's own items stay", true, 0, 0}};
    for (const auto &r : runs) {
        SCOPED_TRACE(r.Name);
        QString error;
        ASSERT_TRUE(file->OptimizeSQL(error, r.CleanUp)) << error.toStdString();
        ASSERT_TRUE(file->SQLConnected());
        EXPECT_EQ(
            OneOn(file, QStringLiteral("SELECT COUNT(*) FROM data WHERE id LIKE 'lost-%'")).toInt(),
            r.DataRows);
        EXPECT_EQ(
            OneOn(file, QStringLiteral("SELECT COUNT(*) FROM phrases WHERE id IN ('lost-phrase', "
                                       "'no-item')"))
                .toInt(),
            r.PhraseRows);
        // The join gives 1 only if the regular phrase still has both its item and its content,
        // which must hold in both runs.
        EXPECT_EQ(OneOn(file,
                        QStringLiteral("SELECT COUNT(*) FROM data d JOIN phrases p ON p.id = d.id "
                                       "WHERE d.id = :id"),
                        {{QStringLiteral("id"), kept}})
                      .toInt(),
                  1);
        EXPECT_GE(OneOn(file, QStringLiteral("SELECT COUNT(*) FROM files")).toInt(), 1);
    }
}

TEST(LocalFileBackups, ALocalFileIsRestoredFromItsBackup)
{
    FileFixture fx;
    FileServices().MakeBackup = nullptr;
    FileServices().BackupRoot = fx.Path(QStringLiteral("backups"));
    // A limit of 5 leaves room for both backups this test expects, so pruning does not affect the
    // count.
    FileServices().BackupCount = 5;
    const QString path = fx.Path(QStringLiteral("local.qzp"));
    TQozFile *file = fx.NewFile();
    file->SetLocation(path, ftLocal, true, false);
    FileFixture::AddPhrase(file, QStringLiteral("dear"), QStringLiteral("Dear Sir"));
    ASSERT_TRUE(file->SaveFile());
    ASSERT_TRUE(file->MakeBackup()) << file->LastBackupError().toStdString();
    const QStringList backups = file->ListBackups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups.first().endsWith(QStringLiteral(".qzp.bak")));
    // A local file is backed up byte for byte, so the two contents can be compared directly.
    EXPECT_EQ(FileFixture::ReadAll(backups.first()), FileFixture::ReadAll(path));
    FileFixture::AddPhrase(file, QStringLiteral("bye"), QStringLiteral("Goodbye"));
    ASSERT_TRUE(file->SaveFile());

    // RestoreBackupFile() takes the bare name of a backup, unlike RestoreSQL(), which the database
    // tests give a full path.
    ASSERT_TRUE(file->RestoreBackupFile(QFileInfo(backups.first()).fileName()))
        << file->LastBackupError().toStdString();
    EXPECT_EQ(Descriptions(file), QStringList{QStringLiteral("dear")});
    // The state before the restore was kept as a backup of its own.
    EXPECT_EQ(file->ListBackups().size(), 2);
    // An unknown name has to fail without touching the phrases that were just restored.
    EXPECT_FALSE(file->RestoreBackupFile(QStringLiteral("none.qzp.bak")));
    EXPECT_EQ(Descriptions(file), QStringList{QStringLiteral("dear")});
}

TEST(LocalFileBackups, WhatCutShortBackupsLeftGoesWhenTheFileIsReadAndAtTheNextBackup)
{
    FileFixture fx;
    FileServices().MakeBackup = nullptr;
    FileServices().BackupCount = 5;
    const QString saved = FileServices().DataFolder;
    // GetBackupPath(true) leads to a folder below DataFolder, so this is moved into the temporary
    // folder as well. The closing slash matches the form the fixture uses.
    FileServices().DataFolder = fx.Path(QStringLiteral("data")) + u'/';
    FileServices().BackupRoot = fx.Path(QStringLiteral("backups"));
    const QString path = fx.Path(QStringLiteral("local.qzp"));
    TQozFile *file = fx.NewFile();
    file->SetLocation(path, ftLocal, true, false);
    FileFixture::AddPhrase(file, QStringLiteral("dear"), QStringLiteral("Dear Sir"));
    ASSERT_TRUE(file->SaveFile());
    ASSERT_TRUE(file->MakeBackup()) << file->LastBackupError().toStdString();
    const QString folder = file->GetBackupPath(), fallback = file->GetBackupPath(true);
    // The configured folder exists since the backup above, but the fallback folder has to be made
    // before files can be placed in it.
    ASSERT_TRUE(QDir().mkpath(fallback));
    const auto write = [](const QString &Path) {
        QFile f(Path);
        return f.open(QIODevice::WriteOnly) && f.write("part") == 4;
    };
    // A backup's temporary file (six letters or digits after the name) goes;
    // the user's own files beside the backups stay.
    const struct {
        // The endings Ab3xYz and QX71ka mark temporary files. The ending backup has six letters
        // too and must stay, so the length alone does not decide.
        const char *Name;
        bool Goes;
    } files[] = {
        {"2026-01-01 10_00_00.qzp.bak.Ab3xYz", true},
        {"2026-01-01 10_00_00 (2).qzp.bak.QX71ka", true},
        {"2026-01-01 10_00_00.qzp.bak.backup", false},
        {"notes.txt", false},
    };
    const auto place = [&] {
        for (const auto &f : files)
            for (const QString &dir : {folder, fallback})
                ASSERT_TRUE(write(dir + u'/' + QString::fromLatin1(f.Name)));
    };
    // Goes means that the file must be absent, hence the comparison with its negation. Both
    // folders are checked, since reading the file cleans the fallback folder too.
    const auto check = [&](const char *When) {
        for (const auto &f : files)
            for (const QString &dir : {folder, fallback})
                EXPECT_EQ(QFileInfo::exists(dir + u'/' + QString::fromLatin1(f.Name)), !f.Goes)
                    << When << ": " << f.Name << " in " << dir.toStdString();
    };
    place();
    // The file read again, as at the next start.
    ASSERT_TRUE(file->LoadFile());
    check("read");
    // Reading removed the temporary files, so they are placed again for the check of the next
    // backup.
    place();
    ASSERT_TRUE(file->MakeBackup()) << file->LastBackupError().toStdString();
    // The next backup cleans the folder it writes into.
    for (const auto &f : files)
        EXPECT_EQ(QFileInfo::exists(folder + u'/' + QString::fromLatin1(f.Name)), !f.Goes)
            << "backup: " << f.Name;
    // Only the two real backups are listed; the surviving notes.txt and the name ending in .backup
    // do not count.
    EXPECT_EQ(file->ListBackups().size(), 2);
    FileServices().DataFolder = saved;
}

TEST(LocalFileBackups, BackupsKeptInTheFallbackFolderJoinTheConfiguredFolderAtTheNextBackup)
{
    FileFixture fx;
    FileServices().MakeBackup = nullptr;
    FileServices().BackupCount = 5;
    const QString saved = FileServices().DataFolder;
    FileServices().DataFolder = fx.Path(QStringLiteral("data")) + u'/';
    FileServices().BackupRoot = fx.Path(QStringLiteral("backups"));
    const QString path = fx.Path(QStringLiteral("local.qzp"));
    TQozFile *file = fx.NewFile();
    file->SetLocation(path, ftLocal, true, false);
    FileFixture::AddPhrase(file, QStringLiteral("dear"), QStringLiteral("Dear Sir"));
    ASSERT_TRUE(file->SaveFile());
    // Two backups made while the configured folder was away, one with the
    // name of a backup already in the configured folder.
    const QString fallback = file->GetBackupPath(true), target = file->GetBackupPath();
    // If the two folders were the same, there would be nothing to move and the checks below would
    // mean nothing.
    ASSERT_NE(fallback, target);
    ASSERT_TRUE(fallback.startsWith(FileServices().DataFolder)) << fallback.toStdString();
    ASSERT_TRUE(QDir().mkpath(fallback));
    ASSERT_TRUE(QDir().mkpath(target));
    const auto write = [](const QString &Path, const QByteArray &Bytes) {
        QFile f(Path);
        return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
    };
    ASSERT_TRUE(write(fallback + QStringLiteral("/2026-01-01 10_00_00.qzp.bak"), "first"));
    ASSERT_TRUE(write(fallback + QStringLiteral("/2026-01-02 10_00_00.qzp.bak"), "second"));
    // Shares its name with the second file in the fallback folder but holds other bytes, so the
    // checks can tell which of the two ended up under which name.
    ASSERT_TRUE(write(target + QStringLiteral("/2026-01-02 10_00_00.qzp.bak"), "kept"));

    ASSERT_TRUE(file->MakeBackup()) << file->LastBackupError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(fallback)) << "the fallback folder went";
    const QStringList names =
        QDir(target).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
    // Four files: the one already there, the two that were moved, and the backup just made.
    EXPECT_EQ(names.size(), 4) << names.join(u' ').toStdString();
    EXPECT_EQ(FileFixture::ReadAll(target + QStringLiteral("/2026-01-01 10_00_00.qzp.bak")),
              "first");
    EXPECT_EQ(FileFixture::ReadAll(target + QStringLiteral("/2026-01-02 10_00_00.qzp.bak")),
              "kept");
    // On a clash the arriving file gets the new name, with (2) put before .bak, and the file
    // already in the folder keeps its name and content.
    EXPECT_EQ(FileFixture::ReadAll(target + QStringLiteral("/2026-01-02 10_00_00.qzp (2).bak")),
              "second");
    // Configured and fallback folder the same: nothing moves.
    FileServices().BackupRoot = FileServices().DataFolder;
    EXPECT_TRUE(file->MigrateBackups());
    FileServices().DataFolder = saved;
}

// ---------------------------------------------------------------- servers

class ServerBackups : public ::testing::TestWithParam<TDriverType>
{
protected:
    // Without a server for the driver the test is skipped here, before file is set, and its body
    // does not run.
    void SetUp() override
    {
        auto s = ServerFor(GetParam(), fx.dir.path());
        if (!s)
            GTEST_SKIP() << "no test server";
        FileServices().database = &store;
        FileServices().BackupRoot = fx.Path(QStringLiteral("backups"));
        FileServices().BackupCount = 3;
        QString error;
        ASSERT_TRUE(CreateClientDatabase(GetParam(), *s, error)) << error.toStdString();
        file = fx.NewFile();
        // The prefix is 0 and the number of the driver, followed by the bar and the server's path
        // for the database.
        file->SetLocation(QStringLiteral("0%1|").arg(GetParam()) + s->path, ftSQL, true, false);
        ASSERT_TRUE(file->SQLConnected()) << file->LastDBError().toStdString();
    }
    FileFixture fx;
    TDatabaseFileStore store;
    TQozFile *file = nullptr;
};

TEST_P(ServerBackups, AServerDatabaseIsNeitherCopiedNorReplaced)
{
    FileFixture::AddPhrase(file, QStringLiteral("dear"), QStringLiteral("Dear Sir"))
        ->SaveAllSQL(true);
    CommitIfActive(*file->Query());
    EXPECT_TRUE(file->GetBackupPath().endsWith(QStringLiteral("_SQL")));
    const QString target = fx.Path(QStringLiteral("server.bak"));
    EXPECT_FALSE(file->BackupSQL(target, true));
    EXPECT_FALSE(file->LastBackupError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    // The file exists from here on, so the refused restore cannot be put down to a missing backup.
    FileFixture::WriteAll(target, "x");
    EXPECT_FALSE(file->RestoreSQL(target, true));
    QString error;
    EXPECT_FALSE(file->OptimizeSQL(error, false));
    EXPECT_FALSE(error.isEmpty());
    // The automatic backup leaves server files alone.
    EXPECT_TRUE(file->MakeBackup());
    EXPECT_TRUE(file->ListBackups().isEmpty());
    ASSERT_TRUE(file->SQLConnected());
    EXPECT_EQ(Descriptions(file), QStringList{QStringLiteral("dear")});
}

// Runs the server test once for each of the two drivers, with DriverName supplying the ending of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Servers, ServerBackups, ::testing::Values(dtMySQL, dtFirebird),
                         DriverName);

} // namespace
