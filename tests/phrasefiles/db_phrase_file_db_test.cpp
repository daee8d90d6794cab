// Phrase files kept in a database, as the program opens them: a real SQLCipher
// file, and databases on the private MariaDB and Firebird servers of the test
// run, each opened through the installed database store with the built-in
// client login.

#include "file_fixture.h"
#include "file_queries.h"
#include "phrasedata_sql/db_fixture.h"

#include "database/any_db_data.h"
#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "foundation/sql_text.h"
#include "foundation/value_codec.h"
#include "phrasedata/node_xml.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/levels.h"
#include "support/wait_events.h"
#include "phrasedata/permissions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Drives whole phrase files through load, edit, reload and failure, and checks the outcome in
// three places: the tree in memory, the rows read back by direct SQL, and the lines in the
// fixture's log. SetUp readies a database for the driver under test and builds its location, Open
// loads a file from it, and tests then change rows behind the file's back and call Refresh to see
// what a fresh load makes of them. A later fixture does the same for local files alone, and a last
// test checks which errors count as a lost connection.
class DatabaseFile : public ::testing::TestWithParam<TDriverType> {
protected:
    // The store has to be registered in FileServices before a test calls Open, because loading
    // goes through it. A skip here also keeps the test body from running, so the tests may take a
    // reachable server for granted.
    void SetUp() override
    {
        auto s = ServerFor(GetParam(), fx.dir.path());
        if (!s)
            GTEST_SKIP() << "no test server";
        server = *s;
        FileServices().database = &store;
        if (GetParam() != dtSQLite) {
            ASSERT_TRUE(CreateClientDatabase(GetParam(), server, error)) << error.toStdString();
        }
        // The location is a driver prefix, a bar and the path. A server driver numbered 3 would
        // give "03|" plus the path. The number is filled in before the path is joined on, so a
        // percent sign in the path is not taken for a placeholder.
        location = (GetParam() == dtSQLite ? QStringLiteral("12|") : QStringLiteral("0%1|").arg(GetParam())) +
                   server.path;
    }

    // SetLocation loads at once, so the returned file is either connected or already blocked. Open
    // does not check which, and each caller asserts SQLConnected first to stop with the database's
    // own message.
    TQozFile *Open()
    {
        TQozFile *f = fx.NewFile();
        f->SetLocation(location, ftSQL, true, false);
        return f;
    }

    static void Exec(TQozFile *f, const QString &sql, const QHash<QString, QVariant> &params = {})
    {
        ExecOn(f, sql, params);
    }
    // The value comes back as a QVariant, so a null field reads as an empty string through
    // toString and as 0 through toInt. Tests that must tell null from empty cannot do it through
    // this helper.
    static QVariant One(TQozFile *f, const QString &sql, const QHash<QString, QVariant> &params = {})
    {
        return OneOn(f, sql, params);
    }
    // Matches only the start of a line, because the rest varies, such as the time after "File
    // loaded in ". The log grows over the whole test, so counts add up unless the test clears it
    // first.
    int LogCount(const QString &start) const
    {
        return int(std::count_if(fx.log.begin(), fx.log.end(), [&](const QString &l) { return l.startsWith(start); }));
    }

    FileFixture fx;
    TDatabaseFileStore store;
    TServer server;
    QString location, error;
};

// Writes a folder, a phrase, a tag, a right and a second level partly through the file and partly
// through row helpers, then reloads and compares. Only the reload proves that the pieces are read
// from the database and not left over in memory.
TEST_P(DatabaseFile, TreeWithTagsPermissionsAndLevelsLoadsAsSaved)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    EXPECT_EQ(f->BlockReason(), brNone);
    EXPECT_FALSE(f->GetReadOnly(true));
    EXPECT_GE(f->SQLDBVersion(), 16000008);
    EXPECT_EQ(LogCount(QStringLiteral("Loading SQL file: ") + location), 1);
    EXPECT_EQ(LogCount(QStringLiteral("File loaded in ")), 1);
    EXPECT_EQ(LogCount(QStringLiteral("SQL Load end")), 1);
    const QString firstConnection = f->ConnectionGUID();
    // 36 characters is the length of a UUID written without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(firstConnection.size(), 36);

    auto *folder = static_cast<TQozFolder *>(f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Letters"),
                                                          QStringLiteral("anna"), false));
    ASSERT_NE(folder, nullptr);
    // The parent is saved before the phrase is added and saved, since a child's row refers to its
    // parent's key.
    folder->SaveAllSQL(false);
    TQozPhrase *p = FileFixture::AddPhrase(folder, QStringLiteral("Hello"), QStringLiteral("Dear Sir"));
    p->SaveAllSQL(true);
    const QString key = p->GetIDStrNoReg();
    ASSERT_TRUE(sqlrows::ValidKey(key, f->SQLDBVersion()));
    TDBQuery &q = *f->Query();
    ASSERT_GE(AddItemTag(q, QStringLiteral("greet"), 1, key), 0);
    // The rights that a new folder starts with are removed first, so the reload must show exactly
    // "bob" as reader and not bob next to somebody else.
    Exec(f, QStringLiteral("DELETE FROM datausers WHERE id = :id"), {{QStringLiteral("id"), folder->GetIDStrNoReg()}});
    ASSERT_TRUE(SetItemRights(q, folder->GetIDStrNoReg(), 0, -1, QStringLiteral("bob"), 1));
    const qint64 level2 = AddLevel(q);
    ASSERT_EQ(level2, 2);
    Exec(f, QStringLiteral("INSERT INTO datalevels (id, lid, ") + kDescCol + QStringLiteral(") VALUES (:id, 2, :d)"),
         {{QStringLiteral("id"), key}, {QStringLiteral("d"), QStringLiteral("Hallo")}});
    // Refresh opens a new connection, as the changed GUID below shows, and that connection sees
    // committed rows only. Without this commit the tag, the right and the level could be missing
    // after the reload.
    CommitIfActive(q);
    f->SetCurPhraseLevel(2);

    ASSERT_TRUE(f->Refresh(false));
    EXPECT_NE(f->ConnectionGUID(), firstConnection);
    EXPECT_EQ(f->BlockReason(), brNone);
    EXPECT_EQ(f->CurPhraseLevel(), 2);
    ASSERT_EQ(f->Count(), 2) << "the folder and the trash";
    auto *rf = dynamic_cast<TQozFolder *>(f->FirstChild());
    ASSERT_NE(rf, nullptr);
    // The file shows level 2, but only the phrase has a level 2 text. The folder therefore falls
    // back to its level 1 name, while the phrase below reads "Hallo".
    EXPECT_EQ(rf->Description(), QStringLiteral("Letters"));
    EXPECT_EQ(rf->Permissions()->ReadUsers(), QStringLiteral("bob"));
    auto *rp = dynamic_cast<TQozPhrase *>(rf->FirstChild());
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(rp->GetIDStrNoReg(), key);
    EXPECT_EQ(rp->Description(), QStringLiteral("Hallo"));
    EXPECT_EQ(rp->Tags(), QStringList{QStringLiteral("greet")});
    EXPECT_EQ(rp->GetPlainTextEx(true, false), QStringLiteral("Dear Sir"));
    EXPECT_EQ(LogCount(QStringLiteral("File loaded in ")), 2);

    // Without its file row the file reads nothing more.
    Exec(f, QStringLiteral("DELETE FROM files"));
    EXPECT_FALSE(f->LoadSQL());
}

// Gives seven folders at most one right each and compares what anna's load shows with what the two
// SQL filters count. The tree and the filters must agree, because both answer the question of who
// may read.
TEST_P(DatabaseFile, RowsAreFilteredByTheUsersRights)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    // The group list names staff twice, differing only in case, and the folder shared with that
    // group must still appear exactly once in the list below.
    fx.main->UpdateUserADInfo(QStringLiteral("anna"), QStringLiteral("staff,Staff,Other"), QStringLiteral("corp"));
    TDBQuery &q = *f->Query();
    const qint64 bob = GetUserIdOrInsert(q, QStringLiteral("bob"));
    CommitIfActive(q);
    // Folders owned by bob; the right that lets anna read each one.
    const struct {
        QString name;
        int kind; // -1 none, 0 user, 1 workgroup, 2 domain
        QString who;
        bool annaOwns;
    } folders[] = {
        {QStringLiteral("hidden"), -1, {}, false},
        {QStringLiteral("user"), 0, QStringLiteral("anna"), false},
        {QStringLiteral("everybody"), 0, QStringLiteral("*"), false},
        {QStringLiteral("domain"), 2, QStringLiteral("corp"), false},
        {QStringLiteral("group"), 1, QStringLiteral("staff"), false},
        {QStringLiteral("otherdomain"), 2, QStringLiteral("elsewhere"), false},
        {QStringLiteral("own"), -1, {}, true},
    };
    for (const auto &c : folders) {
        auto *folder = f->InsertNew(f->LastChild(), dtFolder, c.name, QString(), false);
        folder->SaveAllSQL(false);
        const QString key = folder->GetIDStrNoReg();
        // New folders give everybody write rights: take them back.
        Exec(f, QStringLiteral("DELETE FROM datausers WHERE id = :id"), {{QStringLiteral("id"), key}});
        // Ownership alone opens a folder, so six of the seven are handed to bob. Only "own" stays
        // with anna, and it gets no rights row, which shows that an owner needs none.
        Exec(f, QStringLiteral("UPDATE data SET owner = :o WHERE id = :id"),
             {{QStringLiteral("o"), c.annaOwns ? f->UID() : bob}, {QStringLiteral("id"), key}});
        if (c.kind >= 0) {
            ASSERT_TRUE(SetItemRights(q, key, c.kind, -1, c.who, 1));
            CommitIfActive(q);
        }
    }
    // Leaves out the trash and sorts the names, so the comparison depends neither on the order of
    // the nodes nor on the folder that the file adds by itself.
    auto visible = [&] {
        QStringList names;
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (!c->IsTrashFolder())
                names << c->Description();
        names.sort();
        return names;
    };
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("domain"), QStringLiteral("everybody"), QStringLiteral("group"),
                                      QStringLiteral("own"), QStringLiteral("user")}));
    // Six of the seven folders refuse writing: anna owns only "own", and the rights handed out
    // above are read rights. The next query counts the folders she cannot even read, which is 7
    // less the 5 visible ones.
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM data WHERE datatype = 3 AND ") +
                         f->SQLNoPermissionString(QStringLiteral("owner"), QStringLiteral("data")))
                  .toInt(),
              6)
        << "read rights give no write right";
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM data WHERE datatype = 3 AND ") +
                         f->SQLNoReadPermissionString(QStringLiteral("owner"), QStringLiteral("data")))
                  .toInt(),
              2)
        << "hidden and otherdomain";

    // The master user sees everything; names of columns stay names.
    Services().settings.MasterUserName = QStringLiteral("ANNA");
    // The setting says ANNA while the user is anna, so the master name is compared without regard
    // to case. The filter then becomes a condition that is true for each row, and the trash-free
    // list grows from 5 to 7.
    EXPECT_EQ(f->SQLPermissionString(QStringLiteral("owner"), false), QStringLiteral("1=1"));
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_EQ(visible().size(), 7);
    // A column name becomes part of the SQL text and cannot be bound as a parameter. Text that is
    // not a plain name must therefore throw before a condition is built from it.
    EXPECT_THROW(f->SQLNoPermissionString(QStringLiteral("owner); DROP TABLE data; --"), QStringLiteral("data")),
                 Error);
}

// Follows the nesting count through 2, 1 and 0 and checks the transaction at each end. A caller
// may open a bracket inside another one without its end committing the outer caller's half-done
// work.
TEST_P(DatabaseFile, ChangeBracketsCommitOnlyAtTheOutermostEnd)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    ASSERT_TRUE(f->BeginChanges(false));
    ASSERT_TRUE(f->BeginChanges(true));
    EXPECT_EQ(f->ChangeCount(), 2);
    TDBQuery *q = f->Query();
    q->Transaction()->StartTransaction();
    q->ClearParams();
    q->SetParam(QStringLiteral("u"), QStringLiteral("carl"));
    q->ExecSQL(QStringLiteral("INSERT INTO users (") + sqlrows::kValue + QStringLiteral(") VALUES (:u)"));
    f->EndChanges();
    EXPECT_TRUE(q->Transaction()->Active()) << "an inner end commits nothing";
    f->EndChanges();
    EXPECT_FALSE(q->Transaction()->Active());
    EXPECT_EQ(f->ChangeCount(), 0);
    // Without a bracket an end still commits what is open.
    q->Transaction()->StartTransaction();
    // Uses the value "carl" that was bound to :u for the insert. The test clears no parameters in
    // between, so calling ClearParams before this line would leave the statement without its
    // value.
    q->ExecSQL(QStringLiteral("DELETE FROM users WHERE ") + sqlrows::kValue + QStringLiteral(" = :u"));
    f->EndChanges();
    EXPECT_FALSE(q->Transaction()->Active());

    // Accepting ends the user's edit locks; a read-only file writes nothing.
    Exec(f, QStringLiteral("INSERT INTO editusers (uid, id, lid, uguid) VALUES (:u, :id, 1, :g)"),
         {{QStringLiteral("u"), f->UID()}, {QStringLiteral("id"), f->GetIDStrNoReg()},
          {QStringLiteral("g"), f->ConnectionGUID()}});
    f->SetReadOnly(true);
    // Accepting returns true for a read-only file as well, so the result does not tell whether
    // anything was written. The count of lock rows does: it stays at 1 here and drops to 0 once
    // the file is writable.
    EXPECT_TRUE(f->AcceptChanges(false, false));
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM editusers")).toInt(), 1);
    f->SetReadOnly(false);
    EXPECT_TRUE(f->AcceptChanges(false, false));
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM editusers")).toInt(), 0);
}

// Lets a second connection add a row and expects the next bracket to bring it in. Starting a
// bracket can thus reload the tree, so node pointers taken before it should be looked up again by
// key.
TEST_P(DatabaseFile, AnotherUsersChangeReloadsAtTheBracketStart)
{
    if (GetParam() == dtSQLite)
        GTEST_SKIP() << "a local file has one connection";
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    FileFixture::AddPhrase(f, QStringLiteral("mine"), QStringLiteral("x"))->SaveAllSQL(true);
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_FALSE(f->DatabaseChangedElsewhere());
    // A second client writes a row as bob.
    TAnyDBData other;
    // A result of 0 means that the database was opened. The second client uses the same server
    // login but works as bob, so its rows carry another user's id than the file's own.
    ASSERT_EQ(other.OpenPhrasesDatabase(server.path, QStringLiteral("bob"), QString(), false, GetParam(), false,
                                        false, {}, QString(), server.user, server.password, false),
              0);
    const qint64 bob = GetUserIdOrInsert(other.Query, QStringLiteral("bob"));
    QString newId;
    ASSERT_TRUE(InsertDataRow(other.Query, QStringLiteral("theirs"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                              f->GetIDStrNoReg(), bob, -1, 9, 4, true, newId));
    // The file looks through its own connection and can see bob's row only once it is committed.
    // The check on the next line depends on this order.
    CommitIfActive(other.Query);
    EXPECT_TRUE(f->DatabaseChangedElsewhere());
    const int loads = LogCount(QStringLiteral("File loaded in "));
    ASSERT_TRUE(f->BeginChanges(true));
    f->EndChanges();
    // One more load than before means that the start of the bracket reloaded and its end did not
    // load a second time.
    EXPECT_EQ(LogCount(QStringLiteral("File loaded in ")), loads + 1);
    EXPECT_NE(f->GetDataByID(newId), nullptr);
}

// Checks when a file asks to be updated: not for its own rows, not after its database was closed
// and reopened, but for a row of another user. The connection is taken down in between to show
// that the reopened one has its handlers and filter tables back.
TEST_P(DatabaseFile, OthersChangesNeedAnUpdateAndFileOperationsReopen)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    FileFixture::AddPhrase(f, QStringLiteral("mine"), QStringLiteral("x"))->SaveAllSQL(true);
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_FALSE(f->CheckNeedUpdate()) << "own rows only";

    // Around work on the database file the connection is closed, without its handlers.
    f->StartDBFileOperations();
    EXPECT_FALSE(f->SQLConnected());
    EXPECT_TRUE(f->SkipSQLLock());
    // With no handler set, closing the connection on purpose cannot be reported as a loss and
    // cannot start a reconnect in the middle of the file operation. Both handlers must be back
    // after the stop, or a real loss would go unnoticed.
    EXPECT_FALSE(bool(f->AnyDBData()->Database.OnLost));
    EXPECT_FALSE(bool(f->AnyDBData()->OnDBError));
    f->StopDBFileOperations();
    ASSERT_TRUE(f->SQLConnected());
    EXPECT_FALSE(f->SkipSQLLock());
    EXPECT_TRUE(bool(f->AnyDBData()->Database.OnLost));
    EXPECT_TRUE(bool(f->AnyDBData()->OnDBError));
    // The rights filter's workgroup table is there again for the new connection.
    EXPECT_GE(One(f, QStringLiteral("SELECT COUNT(*) FROM usrworkgroups")).toInt(), 1);
    EXPECT_FALSE(f->CheckNeedUpdate());

    if (GetParam() == dtSQLite)
        return; // one program at a time on a local file
    TAnyDBData other;
    ASSERT_EQ(other.OpenPhrasesDatabase(server.path, QStringLiteral("bob"), QString(), false, GetParam(), false,
                                        false, {}, QString(), server.user, server.password, false),
              0);
    const qint64 bob = GetUserIdOrInsert(other.Query, QStringLiteral("bob"));
    QString newId;
    ASSERT_TRUE(InsertDataRow(other.Query, QStringLiteral("theirs"),
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), f->GetIDStrNoReg(), bob,
                              -1, 9, 4, true, newId));
    CommitIfActive(other.Query);
    EXPECT_TRUE(f->CheckNeedUpdate());
    // A file that cannot write is not reloaded for it.
    f->SetBlockReason(brLoadFailed);
    // Bob's row is still unread, so the block reason alone turns the answer from true to false.
    EXPECT_FALSE(f->CheckNeedUpdate());
}

// Contrasts two failures of a server database. An outdated schema blocks the file without a timer,
// because asking again cannot help, while a missing database starts the timer, because it may turn
// up later.
TEST_P(DatabaseFile, AnOutdatedOrMissingServerDatabaseBlocksTheFile)
{
    if (GetParam() == dtSQLite)
        GTEST_SKIP() << "a local database is brought up to date at its open";
    // A database of an older schema: a server database is never upgraded by
    // opening it, and waiting would not change it.
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    Exec(f, QStringLiteral("UPDATE options SET version = 15000000"));
    // The connection that changed the version is given up first, so that LoadFile has to open the
    // database anew and read the version as a first open would.
    f->ReleaseDatabase();
    f->LoadFile(false);
    EXPECT_EQ(f->BlockReason(), brDatabaseOutdated);
    EXPECT_TRUE(f->GetReadOnly(false));
    EXPECT_FALSE(f->SQLConnected());
    EXPECT_FALSE(f->ReloadTimerActive());

    // A database the server does not have: asked again later.
    QString missing = location;
    // Puts "missing_" right behind the last "bvx_", whose length is the 4 added here: a name
    // "bvx_abc" becomes "bvx_missing_abc". Taking the last match leaves a folder of the same
    // prefix earlier in the path alone. The database name must contain "bvx_" for this to work.
    missing.insert(missing.lastIndexOf(QLatin1String("bvx_")) + 4, QLatin1String("missing_"));
    TQozFile *g = fx.NewFile(QStringLiteral("Missing"));
    // Drops the lines of the first file, so the counts of 1 below belong to the missing database
    // alone.
    fx.log.clear();
    g->SetLocation(missing, ftSQL, true, false);
    EXPECT_EQ(g->BlockReason(), brLoadFailed);
    EXPECT_TRUE(g->GetReadOnly(false));
    EXPECT_EQ(LogCount(QStringLiteral("Failed to open database: ")), 1)
        << fx.log.join(u'\n').toStdString();
    EXPECT_EQ(LogCount(QStringLiteral("Reload timer started for the file: ")), 1);
    EXPECT_TRUE(g->ReloadTimerActive());
    EXPECT_EQ(g->ReloadTimerInterval(), 60000);
}

// Deletes ten phrases with one condition while two keys are held back. The skip list belongs
// between the start and the delete, and the lock is skipped from the start until the matching end.
TEST_P(DatabaseFile, OptimisedDeleteKeepsTheSkippedRows)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    auto *folder = f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Many"), QStringLiteral("anna"), false);
    folder->SaveAllSQL(false);
    QStringList keys;
    for (int i = 0; i < 10; ++i) {
        TQozPhrase *p = FileFixture::AddPhrase(folder->AsFolder(), QStringLiteral("p%1").arg(i), QStringLiteral("x"));
        p->SaveAllSQL(true);
        keys << p->GetIDStrNoReg();
    }
    const QString parent = folder->GetIDStrNoReg();
    // The key is pasted into the delete condition as text further down and not bound as a
    // parameter, so it must first prove to be a well-formed key.
    ASSERT_TRUE(sqlrows::ValidKey(parent, f->SQLDBVersion()));
    f->StartOptimizedDelete();
    EXPECT_TRUE(f->SkipSQLLock());
    f->AddOptimizedDeleteSkip(keys[3]);
    f->AddOptimizedDeleteSkip(keys[7]);
    EXPECT_EQ(f->ExecOptimizedDelete(QStringLiteral("pid = '%1'").arg(parent)), drDone);
    f->EndOptimizedDelete();
    EXPECT_FALSE(f->SkipSQLLock());
    TDBQuery *q = f->Query();
    q->ClearParams();
    q->SetParam(QStringLiteral("p"), parent);
    q->Open(QStringLiteral("SELECT id FROM data WHERE pid = :p ORDER BY id"));
    QStringList left;
    for (; !q->Eof(); q->Next())
        left << q->AsString(0);
    q->Close();
    CommitIfActive(*q);
    // Both lists are sorted, the rows by the query and the expected keys here, so the test does
    // not depend on keys being handed out in rising order.
    QStringList expected{keys[3], keys[7]};
    expected.sort();
    EXPECT_EQ(left, expected);
}

// Takes levels through naming, adding, switching, reloading and deleting. One phrase lies at the
// top and one in a folder, because a switch has to reach nested nodes as well.
TEST_P(DatabaseFile, LevelsAreAddedSwitchedAndDropped)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    int changes = 0;
    fx.main->Events.OnLevelschanged = [&](TCustomQozData *) { ++changes; };
    TQozPhrase *p = FileFixture::AddPhrase(f, QStringLiteral("one"), QStringLiteral("x"));
    p->SaveAllSQL(true);
    auto *box = static_cast<TCustomQozFolder *>(
        f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("box"), QString(), false));
    TQozPhrase *inner = FileFixture::AddPhrase(box, QStringLiteral("inner"), QStringLiteral("y"));
    box->SaveAllSQL(true);
    inner->SaveAllSQL(true);
    // Level 1 without a name shows text 3226; setting what it shows, or its
    // own name again, writes nothing.
    TQozLevel *first = fx.main->LevelByNameForFile(QStringLiteral("text3226"), f);
    // A level without a name is found by the text it shows, so a lookup may succeed although the
    // name column of its row is empty.
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->LID(), 1);
    const auto firstName = [&] {
        return One(f, QStringLiteral("SELECT ") + kDescCol + QStringLiteral(" FROM levels WHERE lid = 1"))
            .toString();
    };
    // The first row sets the placeholder text itself: it is shown but the stored name stays empty,
    // so a generated text does not turn into a real name. The second stores "English", and the
    // third repeats it and must leave things as they are.
    const struct {
        const char *set, *shown, *stored;
    } names[] = {{"text3226", "text3226", ""}, {"English", "English", "English"}, {"English", "English", "English"}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.set);
        first->SetDescription(QString::fromUtf8(n.set));
        EXPECT_EQ(first->Description(), QString::fromUtf8(n.shown));
        // Qt treats a null and an empty string as equal, so a stored null and a stored empty text
        // both pass for "nameless".
        EXPECT_EQ(firstName(), QString::fromUtf8(n.stored));
    }
    // Back to nameless for the rest of the test.
    first->SetDescription(QString());
    EXPECT_EQ(firstName(), QString());
    TQozLevel *german = f->AddNewGlobalLevel(QStringLiteral("German"));
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->LID(), 2);
    TQozLevel *french = f->AddNewGlobalLevel(QStringLiteral("French"));
    ASSERT_NE(french, nullptr);
    const int frenchLID = french->LID(); // level objects are made anew by a reload
    // Only level 2 gets texts of its own. French is left without any, so that showing it has to
    // fall back to the level 1 descriptions.
    for (const auto &[node, text] :
         {std::pair<TCustomQozData *, QString>{p, QStringLiteral("zwei")},
          {inner, QStringLiteral("innen")}})
        Exec(f,
             QStringLiteral("INSERT INTO datalevels (id, lid, ") + kDescCol +
                 QStringLiteral(") VALUES (:id, 2, :d)"),
             {{QStringLiteral("id"), node->GetIDStrNoReg()}, {QStringLiteral("d"), text}});
    // A switch reads the level's descriptions, falling back to level 1,
    // at the file's top and in a folder.
    const struct {
        int level;
        QString desc, innerDesc;
    } steps[] = {{2, QStringLiteral("zwei"), QStringLiteral("innen")},
                 {1, QStringLiteral("one"), QStringLiteral("inner")},
                 {2, QStringLiteral("zwei"), QStringLiteral("innen")},
                 {frenchLID, QStringLiteral("one"), QStringLiteral("inner")},
                 {2, QStringLiteral("zwei"), QStringLiteral("innen")}};
    // The order matters: going from 2 to French and back to 2 shows that the fallback texts
    // replace the German ones and do not stay behind when German is chosen again.
    for (const auto &s : steps) {
        f->SetCurPhraseLevel(s.level);
        EXPECT_EQ(p->Description(), s.desc) << s.level;
        EXPECT_EQ(inner->Description(), s.innerDesc) << s.level;
    }
    // The level shown stays over a reload while it exists.
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_EQ(f->CurPhraseLevel(), 2);
    TQozLevel *third = f->AddNewGlobalLevel(QString());
    ASSERT_NE(third, nullptr);
    f->SetCurPhraseLevel(third->LID());
    Exec(f, QStringLiteral("UPDATE data SET editlid = :l"), {{QStringLiteral("l"), third->LID()}});
    // Adding and switching levels may already have raised the event, so the deletion is measured
    // from here and must add exactly one.
    const int before = changes;
    // The level being deleted is both the one shown and the one that all data rows name in
    // editlid. The file must move back to level 1, and no row may go on naming a level that is
    // gone.
    ASSERT_TRUE(f->DeleteGlobalLevel(third->LID()));
    EXPECT_EQ(f->CurPhraseLevel(), 1);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM data WHERE editlid <> 1")).toInt(), 0);
    // A stale level gives way to the last one read.
    f->SetCurPhraseLevel(7);
    // After the deletion the file has levels 1, 2 and French, so 7 matches none. A reload then
    // settles on French, unlike the deletion above, which went back to level 1.
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_EQ(f->CurPhraseLevel(), frenchLID);
}

// Imports foreign level ids 1, 4 and 9, which become 1, 2 and 3 here by their order. The phrase's
// id 7 ties the text in the level 4 block to the node made from the first part of the XML.
TEST_P(DatabaseFile, ImportedLevelsMapInOrderAndMakeTheMissingOnes)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    const QString french = QStringLiteral("Fran\u00e7ais");
    // Level names travel in the XML as Base64 of their UTF-8 bytes, which is why the accented
    // French name is a useful case.
    auto b64 = [](const QString &s) { return QString::fromLatin1(s.toUtf8().toBase64()); };
    // An exported file with three levels (its ids 1, 4 and 9) and one phrase
    // whose level-4 description is its own.
    const auto desc = [](const char *d) {
        return WriteXMLElement(QStringLiteral("description"), QLatin1String(d), true, true, true);
    };
    // The placeholders are numbered by argument and not by position: 1 and 2 are the level names,
    // 3 and 4 the descriptions. One call with four strings replaces them in a single pass, so a
    // percent sign inside a value would not be expanded again.
    const QString xml =
        QStringLiteral("<phrase><id>7</id>%3</phrase>"
                       "<levels><level><lid>1</lid></level>"
                       "<level><lid>4</lid><name>%1</name><phrase><id>7</id>%4</phrase></level>"
                       "<level><lid>9</lid><name>%2</name></level></levels>")
            .arg(b64(QStringLiteral("Deutsch")), b64(french), desc("Hello"), desc("Hallo"));
    // The importing flag is global, so it is raised just for the parse and lowered right after it.
    // Left on, it would make later work in the same process look like part of an import.
    const auto import = [&] {
        Flags().DataImporting = true;
        ParseFolderXML(xml, f);
        Flags().DataImporting = false;
    };
    import();
    EXPECT_FALSE(f->InLevelImport());
    EXPECT_EQ(f->CurPhraseLevel(), 1) << "the level shown before comes back";
    std::vector<TCustomQozData *> phrases;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        if (c->DataType() == dtPhrase)
            phrases.push_back(c);
    ASSERT_EQ(phrases.size(), 1u) << "the levels section makes no nodes";
    // The phrase is stored where it was placed: level 1 shows its own text,
    // the mapped level (Deutsch, id 2) the text of the imported level 4.
    EXPECT_EQ(phrases[0]->Description(), QStringLiteral("Hello")) << "the level shown";
    f->SetCurPhraseLevel(2);
    EXPECT_EQ(phrases[0]->Description(), QStringLiteral("Hallo")) << "read at the mapped level";
    f->SetCurPhraseLevel(1);
    EXPECT_EQ(phrases[0]->Description(), QStringLiteral("Hello"));
    // Indexes count from 0, so index 1 is the second level. An index past the end gives 0, which
    // is no level id, as the check of index 3 after the second import shows.
    EXPECT_EQ(fx.main->LevelIDByIndexForFile(f, 1), 2);
    EXPECT_EQ(fx.main->LevelIDByIndexForFile(f, 2), 3);
    const auto name = [&](int lid) {
        return One(f, QStringLiteral("SELECT ") + kDescCol + QStringLiteral(" FROM levels WHERE lid = :l"),
                   {{QStringLiteral("l"), lid}})
            .toString();
    };
    EXPECT_EQ(name(2), QStringLiteral("Deutsch"));
    EXPECT_EQ(name(3), french);
    // A second import finds both levels: nothing more is made.
    const int rows = One(f, QStringLiteral("SELECT COUNT(*) FROM levels")).toInt();
    import();
    // The second import may add its phrase again but must recognise both names and map onto the
    // existing levels, so the number of level rows stays the same.
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM levels")).toInt(), rows);
    EXPECT_EQ(fx.main->LevelIDByIndexForFile(f, 3), 0);
    // A level's hotkey and (where the schema has the column) abbreviation write its row.
    TQozLevel *second = fx.main->LevelByNameForFile(QStringLiteral("deutsch"), f);
    // The stored name is "Deutsch", so the lookup by name ignores case.
    ASSERT_NE(second, nullptr);
    second->SetHotkey(0x0C41);
    // No save call stands between the setter and this query: setting the hotkey writes the level's
    // row at once.
    EXPECT_EQ(One(f, QStringLiteral("SELECT hk FROM levels WHERE lid = 2")).toInt(), 0x0C41);
    second->SetAbbr(QStringLiteral("DE-long-abbreviation"));
    // The abbreviation is cut to 16 characters: the 20 of "DE-long-abbreviation" lose their last
    // four. The shortened value is shown with each driver, while the row is read back only for
    // SQLite.
    EXPECT_EQ(second->Abbr(), QStringLiteral("DE-long-abbrevia"));
    if (GetParam() == dtSQLite)
        EXPECT_EQ(One(f, QStringLiteral("SELECT abbr FROM levels WHERE lid = 2")).toString(),
                  QStringLiteral("DE-long-abbrevia"));
    // A levels block naming an id that only an earlier import brought finds
    // nothing, also when that earlier item is gone.
    const QString other = QStringLiteral("<phrase><id>8</id>%1</phrase>").arg(desc("Gone"));
    Flags().DataImporting = true;
    ParseFolderXML(other, f);
    Flags().DataImporting = false;
    TCustomQozData *gone = nullptr;
    for (TCustomQozData *c = f->FirstChild(); c && !gone; c = c->NextData())
        if (c->Description() == QLatin1String("Gone"))
            gone = c;
    ASSERT_NE(gone, nullptr);
    // The phrase that carried import id 8 is removed before a levels block names that id again. If
    // the ids of one import were kept for the next, the block would find its way to this deleted
    // node.
    gone->Delete(false);
    const QString stale = QStringLiteral("<levels><level><lid>1</lid></level><level><lid>4</lid>"
                                         "<phrase><id>8</id>%1</phrase></level></levels>")
                              .arg(desc("Stale"));
    Flags().DataImporting = true;
    ParseFolderXML(stale, f);
    Flags().DataImporting = false;
    f->SetCurPhraseLevel(2);
    // Looks at level 2, where the text would show if the stale block had been attached to any
    // top-level node.
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        EXPECT_NE(c->Description(), QStringLiteral("Stale"));
    f->SetCurPhraseLevel(1);
}

// Tries to delete a variable while another client holds its row. The variable in memory may go
// only when its row has gone, otherwise the two would differ until the next load.
TEST_P(DatabaseFile, AVariableRowLockedElsewhereStays)
{
    if (GetParam() != dtMySQL)
        GTEST_SKIP() << "a lock held by another client: the test server answers within a second";
    // The variables table of the old schema, made by the server's administrator.
    TAnyDBData admin;
    ASSERT_EQ(admin.OpenPhrasesDatabase(server.path, QStringLiteral("anna"), QString(), false, GetParam(), false,
                                        false, {}, QString(), server.user, server.password, false),
              0);
    admin.Query.ExecSQL(QStringLiteral("CREATE TABLE variables (vid INT AUTO_INCREMENT PRIMARY KEY, name "
                                       "VARCHAR(125) UNIQUE, plain TEXT, rtf LONGBLOB, comment TEXT, singlemacroname "
                                       "VARCHAR(125), createdate DATETIME DEFAULT CURRENT_TIMESTAMP, moddate DATETIME "
                                       "DEFAULT CURRENT_TIMESTAMP, lastmoduser INT)"));
    CommitIfActive(admin.Query);
    admin.Database.Close(); // the client's rights on the database cover the table
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    // Changes the version in memory only, so that the file works with the older variables table
    // made above. The version stored in the database stays as it is.
    f->AnyDBData()->DBVersion = 15000004;
    TGlobalVariable *v = f->GetOrAddVar(QStringLiteral("shared"), nullptr, true);
    ASSERT_NE(v, nullptr);
    int freed = 0;
    f->OnFreeVariable = [&](TGlobalVariable *) { ++freed; };
    TAnyDBData other;
    ASSERT_EQ(other.OpenPhrasesDatabase(server.path, QStringLiteral("bob"), QString(), false, GetParam(), false,
                                        false, {}, QString(), server.user, server.password, false),
              0);
    // The update below has no condition and is left uncommitted, so its transaction keeps the
    // variable's row locked until the rollback.
    other.Transaction.StartTransaction();
    other.Query.ClearParams();
    other.Query.ExecSQL(QStringLiteral("UPDATE variables SET comment = 'theirs'"));
    // A result of 1 means that the variable was not deleted: the handler was not called and the
    // lookup still returns the same object. After the rollback the same call returns 0 and the
    // variable is freed, so v must not be used from then on.
    EXPECT_EQ(f->DeleteVar(v), 1);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(f->GetVar(QStringLiteral("shared")), v);
    other.Transaction.Rollback();
    EXPECT_EQ(f->DeleteVar(v), 0);
    EXPECT_EQ(freed, 1);
}

// Separates three things that are easily mixed up: the switches stored in the row, the password
// stored in the row, and the passwords remembered for the user.
TEST_P(DatabaseFile, PasswordsAreRememberedWithTheirSwitchAndCheckedAtLoad)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    FileFixture::AddPhrase(f, QStringLiteral("kept"), QStringLiteral("text"))->SaveAllSQL(true);
    const QString pw = QStringLiteral("Pass wort 1");
    // The remember box keeps each password only with its own switch; the
    // row holds the password only while the view switch is on.
    const struct {
        bool start, view, save, loadKept, viewKept;
        int bits;
    } writes[] = {
        {true, false, true, true, false, 1},
        {false, true, true, false, true, 4},
        {true, true, false, false, false, 5},
    };
    // The start switch counts 1 and the view switch 4, so both together give 5. The last case
    // turns on both without remembering: neither password is kept for the user, yet the row still
    // holds the view password.
    for (const auto &w : writes) {
        ASSERT_TRUE(f->ProcPWDWrite(pw, w.start, false, w.view, w.save)) << w.bits << f->LastDBError().toStdString();
        EXPECT_EQ(!f->SavedLoadPassword().isEmpty(), w.loadKept) << w.bits;
        EXPECT_EQ(!f->SavedViewPassword().isEmpty(), w.viewKept) << w.bits;
        EXPECT_EQ(One(f, QStringLiteral("SELECT passcheck FROM files")).toInt(), w.bits);
        EXPECT_EQ(One(f, QStringLiteral("SELECT password FROM files")).toString().isEmpty(), !w.view) << w.bits;
    }

    // A local file asks at load for its key (it is encrypted with the
    // password), then for the view password; cancelling that blocks the
    // file. A server database keeps no load password: it loads unasked.
    const bool local = GetParam() == dtSQLite;
    // The writes above end with both switches on and nothing remembered. With a single answer the
    // key question succeeds and the view question finds none, which counts as cancelling: two asks
    // and a blocked file. In the second case a wrong view password is simply asked for again,
    // which makes three.
    const struct {
        std::deque<QString> answers;
        int block, asks;
    } loads[] = {
        {{pw}, brWrongPassword, 2},
        {{pw, QStringLiteral("wrong"), pw}, brNone, 3},
    };
    for (const auto &l : loads) {
        fx.answers = local ? l.answers : std::deque<QString>{};
        fx.passwordAsks = 0;
        fx.log.clear();
        // The result is left unchecked because the first local case is meant to fail. The block
        // reason and the number of questions tell the outcome.
        f->Refresh(false);
        EXPECT_EQ(f->BlockReason(), local ? l.block : brNone) << l.asks;
        EXPECT_EQ(fx.passwordAsks, local ? l.asks : 0);
        EXPECT_EQ(LogCount(QStringLiteral("Wrong password: ")), local && l.block == brWrongPassword ? 1 : 0);
    }
    ASSERT_NE(f->FirstChild(), nullptr);

    // A remembered view password that still matches the row skips the
    // dialog, unless the check is forced.
    ASSERT_TRUE(f->ProcPWDWrite(pw, false, false, true, true)) << f->LastDBError().toStdString();
    fx.answers.clear();
    fx.passwordAsks = 0;
    EXPECT_TRUE(f->ProcPWDRead(nullptr, false, QString(), false, false, false));
    EXPECT_EQ(fx.passwordAsks, 0);
    // The second argument forces the question even though the remembered password matches. No
    // answers are queued, so the dialog counts as cancelled and the check fails after one ask.
    EXPECT_FALSE(f->ProcPWDRead(nullptr, true, QString(), false, false, false));
    EXPECT_EQ(fx.passwordAsks, 1);
    // Changed elsewhere: the remembered one no longer matches.
    Exec(f, QStringLiteral("UPDATE files SET password = :p"),
         {{QStringLiteral("p"), TQozFile::StoredPasswordForm(QStringLiteral("new"))}});
    // The row holds the converted form of a password and not its plain text, so the replacement
    // above goes through the same conversion. The remembered one then fails to match, and the user
    // is asked once more.
    fx.answers.clear();
    ASSERT_TRUE(f->Refresh(false));
    fx.passwordAsks = 0;
    EXPECT_FALSE(f->ProcPWDRead(nullptr, false, QString(), false, false, false));
    EXPECT_EQ(fx.passwordAsks, 1);
}

// Switches private folders on and off with a second user's folder beside anna's. Each user sees
// only their own, but switching off cleans up those of other users as well.
TEST_P(DatabaseFile, PrivateFoldersBelongToTheirOwners)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    FileFixture::AddPhrase(f, QStringLiteral("shared"), QStringLiteral("x"))->SaveAllSQL(true);
    f->SetPrivateFoldersActive(true);
    TCustomQozFolder *own = f->PrivateFolder();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(f->FirstChild(), own);
    EXPECT_EQ(own->Tag(), 11);
    EXPECT_EQ(own->Permissions()->ReadUsers(), QStringLiteral("anna"));
    EXPECT_EQ(own->Permissions()->WriteUsers(), QStringLiteral("anna"));
    // The key is kept because the reloads below make new nodes, so the pointer cannot be used to
    // recognise the folder afterwards.
    const QString ownKey = own->GetIDStrNoReg();
    // bob's private folder, empty.
    TDBQuery &q = *f->Query();
    const qint64 bob = GetUserIdOrInsert(q, QStringLiteral("bob"));
    QString bobKey;
    ASSERT_TRUE(InsertDataRow(q, QStringLiteral("bob's"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                              f->GetIDStrNoReg(), bob, -1, 0, 3, true, bobKey));
    CommitIfActive(q);
    Exec(f, QStringLiteral("UPDATE data SET tag = 11 WHERE id = :id"), {{QStringLiteral("id"), bobKey}});
    Exec(f, QStringLiteral("DELETE FROM datausers WHERE id = :id"), {{QStringLiteral("id"), bobKey}});
    // The last argument is 2 here, where the read rights of the other tests pass 1. Bob is the
    // only one named, so nothing lets anna read this folder.
    ASSERT_TRUE(SetItemRights(q, bobKey, 0, -1, QStringLiteral("bob"), 2));
    CommitIfActive(q);

    // The own folder is found whatever the case of the name; bob's is not read.
    fx.main->UpdateUserADInfo(QStringLiteral("ANNA"), QString(), QStringLiteral("corp"));
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_TRUE(f->PrivateFoldersActive());
    ASSERT_NE(f->PrivateFolder(), nullptr);
    EXPECT_EQ(f->PrivateFolder()->GetIDStrNoReg(), ownKey);
    EXPECT_EQ(f->GetDataByID(bobKey), nullptr);

    // Off: every empty private folder goes, a used one stays.
    Services().settings.MasterUserName = QStringLiteral("anna");
    ASSERT_TRUE(f->Refresh(false));
    // As the master user anna now loads bob's folder too. That matters for the next step, where
    // both folders are in the tree and only their contents decide which one goes.
    ASSERT_NE(f->GetDataByID(bobKey), nullptr);
    FileFixture::AddPhrase(f->PrivateFolder(), QStringLiteral("mine"), QStringLiteral("y"))->SaveAllSQL(true);
    f->SetPrivateFoldersActive(false);
    EXPECT_EQ(f->GetDataByID(bobKey), nullptr);
    EXPECT_NE(f->GetDataByID(ownKey), nullptr);
    // Counts the rows as well, since bob's folder must be gone from the database and not just from
    // the tree. The one left is anna's, which holds a phrase.
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM data WHERE tag = 11")).toInt(), 1);
}

// The tables of the later schemas that the program adds to a local database
// when first needed: the global variables and the items' own autotext
// options, written and read back. A server's client login makes no tables:
// there the values stay in memory, and no save fails for it.
TEST_P(DatabaseFile, VariablesAndAutotextOptionsGetTablesOfTheirOwn)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    const bool local = GetParam() == dtSQLite;
    TGlobalVariable *v = f->GetOrAddVar(QStringLiteral("counter"), nullptr, false);
    ASSERT_NE(v, nullptr);
    v->SetData(QStringLiteral("41 ✓"), {}, false);
    v->SetComment(QStringLiteral("a comment"));
    ASSERT_TRUE(f->SaveVariable(v)) << fx.log.join(u'\n').toStdString();
    v->SetData(QStringLiteral("42 ✓"), {}, false);
    // Saving the same name twice must leave one row with the later value, which the queries below
    // confirm by a count of 1 and the text for 42.
    ASSERT_TRUE(f->SaveVariable(v)) << "the row of the name is replaced";

    TQozPhrase *p = FileFixture::AddPhrase(f, QStringLiteral("opts"), QStringLiteral("x"));
    p->SaveAllSQL(true);
    p->SetAutoPaste(false);
    p->SetCaseSensitive(true);
    p->SetLeftAutoCharsMode(10);
    p->SetLeftChars(QStringLiteral(" -"));
    p->SaveAllSQL(false);
    // The item counts as saved on a server too, although its options have no table there. If the
    // flag stayed set, the item would look unsaved for as long as the file is open.
    EXPECT_FALSE(p->DataModified) << "the item's row is written";
    const QString key = p->GetIDStrNoReg();
    ASSERT_TRUE(f->SaveFile()) << fx.log.join(u'\n').toStdString();
    if (!local) {
        EXPECT_FALSE(fx.log.join(u'\n').contains(QLatin1String("Failed to save")));
        return;
    }
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables")).toInt(), 1);
    EXPECT_EQ(One(f, QStringLiteral("SELECT plain FROM globalvariables")).toString(), QStringLiteral("42 ✓"));
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM autotextoptions")).toInt(), 1);

    // Read again as at the next start: the phrase keeps its options, the
    // variable's value comes back (as the phrase of its name).
    ASSERT_TRUE(f->Refresh(false));
    auto *back = dynamic_cast<TQozData *>(f->GetDataByID(key));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->AutoPaste());
    EXPECT_TRUE(back->CaseSensitive());
    EXPECT_EQ(back->LeftAutoCharsMode(), 10);
    EXPECT_EQ(back->LeftChars(), QStringLiteral(" -"));
    bool found = false;
    // The variable comes back as a phrase inside one of the top folders, so the search goes
    // exactly one level down and compares both the name and the text.
    for (TCustomQozData *d = f->FirstChild(); d; d = d->NextData())
        if (TCustomQozFolder *folder = d->AsFolder())
            for (TCustomQozData *c = folder->FirstChild(); c; c = c->NextData())
                if (auto *held = dynamic_cast<TQozPhrase *>(c); held && held->Description() == u"counter")
                    found = held->GetPlainText(false) == QStringLiteral("42 ✓");
    EXPECT_TRUE(found);
    // Once the value lives in a phrase its row is removed. Were it left behind, the next load
    // would find the same variable in two places.
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables")).toInt(), 0);
}

// A new driver has to be listed here to run through the scenarios. DriverName supplies the suffix
// that tells the runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseFile, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

// ---------------------------------------------------------------- local files only

class LocalDatabaseFile : public ::testing::Test {
protected:
    void SetUp() override { FileServices().database = &store; }
    // Opening a path where no file exists creates the database there. A file that cannot be opened
    // is still returned, with its block reason set, so callers that expect success have to check
    // the connection.
    TQozFile *OpenAt(const QString &path)
    {
        TQozFile *f = fx.NewFile();
        f->SetLocation(QStringLiteral("12|") + path, ftSQL, true, false);
        return f;
    }
    FileFixture fx;
    TDatabaseFileStore store;
};

// Feeds three unusable databases to the loader and checks the reason, the log line and the
// connection for each. Whatever went wrong, the file must end up read-only, without nodes and
// without a reload timer.
TEST_F(LocalDatabaseFile, OpenResultsBecomeBlockReasons)
{
    // A database of a newer program, and a file that is no database.
    const QString newer = fx.Path(QStringLiteral("newer.qozdb"));
    {
        TAnyDBData db;
        // The block around db ends its life before the file opens the same path below, so the two
        // connections do not meet.
        ASSERT_EQ(db.OpenPhrasesDatabase(newer, QStringLiteral("anna"), QString(), false, dtSQLite, true, true, {},
                                         QString(), QString(), QString(), false),
                  0);
        db.Query.ExecSQL(QStringLiteral("UPDATE options SET version = 99000000"));
        CommitIfActive(db.Query);
    }
    const QString junk = fx.Path(QStringLiteral("junk.qozdb"));
    // 4096 equal bytes carry nothing a database could be recognised by, so the failure comes from
    // opening and not from reading rows.
    FileFixture::WriteAll(junk, QByteArray(4096, 'x'));
    // A database that opens but whose node rows cannot be read.
    const QString noDates = fx.Path(QStringLiteral("nodates.qozdb"));
    {
        TQozFile *made = OpenAt(noDates);
        ASSERT_TRUE(made->SQLConnected()) << made->LastDBError().toStdString();
        ExecOn(made, QStringLiteral("ALTER TABLE data RENAME TO data_rows"));
        // The view takes the place of the table but offers only the id column. The database still
        // opens, and the load fails only when it asks for the other columns of a node.
        ExecOn(made, QStringLiteral("CREATE VIEW data AS SELECT id FROM data_rows"));
        made->ReleaseDatabase();
        made->Delete(true);
    }
    // Only the last case keeps its connection: its database was opened properly and the check
    // failed afterwards, while the first two did not get past the opening.
    const struct {
        QString path;
        int reason;
        QString logged;
        bool opened;
    } cases[] = {{newer, brClientOutdated, QStringLiteral("Failed to open database: "), false},
                 {junk, brLoadFailed, QStringLiteral("Failed to open database: "), false},
                 {noDates, brDatabaseCheckFailed, QStringLiteral("Database check failed: "), true}};
    for (const auto &c : cases) {
        fx.log.clear();
        TQozFile *f = OpenAt(c.path);
        EXPECT_EQ(f->BlockReason(), c.reason) << c.path.toStdString();
        EXPECT_TRUE(std::any_of(fx.log.begin(), fx.log.end(), [&](const QString &l) {
            return l.startsWith(c.logged);
        })) << fx.log.join(u'\n').toStdString();
        EXPECT_FALSE(std::any_of(fx.log.begin(), fx.log.end(), [](const QString &l) {
            return l.startsWith(QLatin1String("File loaded in"));
        }));
        EXPECT_TRUE(f->GetReadOnly(false)) << c.path.toStdString();
        EXPECT_EQ(f->FirstChild(), nullptr) << c.path.toStdString();
        EXPECT_EQ(f->SQLConnected(), c.opened) << c.path.toStdString();
        EXPECT_FALSE(f->ReloadTimerActive()) << "a local file waits for no server";
    }
}

// Puts a good database where the file looks for its cache, then loads from a broken one. The user
// sees the cached nodes, but the file stays blocked.
TEST_F(LocalDatabaseFile, AFailedLoadShowsTheCacheCopy)
{
    // The copy of the file's database next to its cache name.
    TQozFile *good = OpenAt(fx.Path(QStringLiteral("good.qozdb")));
    ASSERT_TRUE(good->SQLConnected());
    FileFixture::AddPhrase(good, QStringLiteral("cached"), QStringLiteral("kept"))->SaveAllSQL(true);
    // The connection is given up before the copy, so that the file on disk is complete and no
    // longer in use.
    good->ReleaseDatabase();
    const QString junk = fx.Path(QStringLiteral("broken.qozdb"));
    FileFixture::WriteAll(junk, QByteArray(4096, 'x'));
    TQozFile *f = fx.NewFile();
    // Location and type are set one by one here, without the load that SetLocation brings. The
    // cache path is known only after this, and the copy has to be in place before LoadFile runs.
    f->SetSQLLocation(QStringLiteral("12|") + junk);
    f->SetQozFileType(ftSQL);
    const QString cache = f->CachePath();
    ASSERT_FALSE(cache.isEmpty());
    // Copying a file does not create the folders above it, so they are made first.
    QDir().mkpath(QFileInfo(cache).absolutePath());
    ASSERT_TRUE(QFile::copy(fx.Path(QStringLiteral("good.qozdb")), cache));
    f->LoadFile(false);
    EXPECT_TRUE(f->CacheLoaded());
    // The reason differs from the plain load failure used where no cache copy exists, so the two
    // states can be told apart.
    EXPECT_EQ(f->BlockReason(), brNotReadable);
    QStringList names;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        names << c->Description();
    EXPECT_TRUE(names.contains(QStringLiteral("cached"))) << names.join(u',').toStdString();
}

// Reporting a loss only makes the file read-only and queues the reconnect. The work itself waits
// for the event loop, because the report can arrive from inside a statement that still uses the
// connection.
TEST_F(LocalDatabaseFile, ALostConnectionReconnectsLaterOnTheMainThread)
{
    TQozFile *f = OpenAt(fx.Path(QStringLiteral("lost.qozdb")));
    ASSERT_TRUE(f->SQLConnected());
    f->ConnectionLost();
    EXPECT_TRUE(f->GetReadOnly(false));
    EXPECT_EQ(fx.window.Count(WM_FILERECONNECTED), 0) << "not while the statement runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(fx.window.Count(WM_FILERECONNECTED), 1);
    EXPECT_FALSE(f->GetReadOnly(false));
    EXPECT_EQ(f->BlockReason(), brNone);

    // A database that does not come back blocks the file and waits for the timer.
    f->AnyDBData()->Database.Params().Add(QStringLiteral("Database"), fx.Path(QStringLiteral("gone/lost.qozdb")));
    f->ConnectionLost();
    // Two reports before the event loop runs must lead to a single reconnect. The folder "gone"
    // was not created, so that reconnect fails and leaves the file blocked with its timer running.
    f->ConnectionLost();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->BlockReason(), brLoadFailed);
    EXPECT_EQ(fx.window.Count(WM_FILESELECT), 1) << "one reconnect at a time";
    EXPECT_FALSE(f->SQLConnected());
    EXPECT_TRUE(f->ReloadTimerActive());
}

// Moves the database's folder away and back to imitate storage that is lost for a while. The file
// has to recover by itself, with no call from the test once the folder has returned.
TEST_F(LocalDatabaseFile, ABlockedDatabaseIsAskedAgainEachIntervalUntilItAnswers)
{
    // The program waits a minute between checks; the test a few milliseconds.
    ASSERT_TRUE(QDir().mkpath(fx.Path(QStringLiteral("away"))));
    TQozFile *f = OpenAt(fx.Path(QStringLiteral("away/file.qozdb")));
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    FileFixture::AddPhrase(f, QStringLiteral("kept"), QStringLiteral("text"))->SaveAllSQL(true);
    // The folder goes away while the file is open: the reconnect fails.
    ASSERT_TRUE(QDir().rename(fx.Path(QStringLiteral("away")), fx.Path(QStringLiteral("moved"))));
    f->ConnectionLost();
    QCoreApplication::processEvents();
    ASSERT_EQ(f->BlockReason(), brLoadFailed);
    ASSERT_TRUE(f->ReloadTimerActive());
    EXPECT_EQ(f->ReloadTimerInterval(), 60000);
    FileServices().ReloadIntervalMs = 5;
    // The timer is already running with the minute checked above, so it is started again to take
    // up the 5 milliseconds.
    f->StartReloadTimer();
    const auto checks = [&] {
        return int(std::count_if(fx.log.begin(), fx.log.end(), [](const QString &l) {
            return l.startsWith(QLatin1String("Check database connection: "));
        }));
    };
    // Every refused check starts the timer again.
    EXPECT_TRUE(WaitWithEvents([&] { return checks() >= 3; }, 10000)) << checks();
    // Three refused checks in a row show that a failed one does not end the waiting. The block
    // reason must stay the same all the while.
    EXPECT_EQ(f->BlockReason(), brLoadFailed);
    // Back again: the next check loads the file.
    ASSERT_TRUE(QDir().rename(fx.Path(QStringLiteral("moved")), fx.Path(QStringLiteral("away"))));
    // Waits for both conditions, since the file is usable only when the block is gone and the
    // connection stands. The limit of 10 seconds only keeps a failure from hanging the run.
    EXPECT_TRUE(WaitWithEvents([&] { return f->BlockReason() == brNone && f->SQLConnected(); }, 10000));
    EXPECT_FALSE(f->ReloadTimerActive());
    QStringList names;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        names << c->Description();
    EXPECT_TRUE(names.contains(QStringLiteral("kept"))) << names.join(u',').toStdString();
}

// Follows one password through setting, asking and removing, and checks from outside with a
// separate connection that the database file itself changed its key.
TEST_F(LocalDatabaseFile, PasswordsEncryptAndDecryptTheDatabase)
{
    const QString path = fx.Path(QStringLiteral("secret.qozdb"));
    TQozFile *f = OpenAt(path);
    ASSERT_TRUE(f->SQLConnected());
    FileFixture::AddPhrase(f, QStringLiteral("kept"), QStringLiteral("text"))->SaveAllSQL(true);
    // Opens the path on a connection of its own, past the file object and anything it remembers,
    // so the answer depends only on the file on disk and the password given.
    auto opensWith = [&](const QString &pwd) {
        TAnyDBData db;
        return db.OpenPhrasesDatabase(path, QString(), QString(), false, dtSQLite, false, false, {}, pwd, QString(),
                                      QString(), true) == 0;
    };
    // A password needs a switch.
    EXPECT_FALSE(f->ProcPWDWrite(QStringLiteral("pw"), false, false, false, true));
    EXPECT_FALSE(f->PasswordProtected());

    ASSERT_TRUE(f->ProcPWDWrite(QStringLiteral("pw"), true, false, false, false)) << f->LastDBError().toStdString();
    EXPECT_TRUE(f->IsEncrypted());
    EXPECT_TRUE(f->SavedLoadPassword().isEmpty()) << "not remembered";
    // The file lets go of its database first, so the outcome of the separate opens below rests on
    // the key alone.
    f->ReleaseDatabase();
    EXPECT_FALSE(opensWith(QString())) << "the built-in key alone";
    EXPECT_TRUE(opensWith(QStringLiteral("pw")));

    // Loading asks until the right password comes or the user cancels.
    const struct {
        std::deque<QString> answers;
        bool loads;
        int asks;
    } cases[] = {
        {{}, false, 1},
        {{QStringLiteral("no"), QStringLiteral("pw")}, true, 2},
    };
    for (const auto &c : cases) {
        fx.answers = c.answers;
        fx.passwordAsks = 0;
        // Refresh stands on the left and so runs in both cases, but its result is required only
        // where the load should succeed. With no answer queued the first question is cancelled.
        // With "no" and then "pw" the second one succeeds.
        ASSERT_TRUE(f->Refresh(false) || !c.loads);
        EXPECT_EQ(f->SQLConnected(), c.loads) << c.asks;
        EXPECT_EQ(fx.passwordAsks, c.asks);
        // Cancelling the key question leaves a database that was not opened, hence the load
        // failure. Cancelling the view password in the other test gives the wrong-password reason
        // instead.
        EXPECT_EQ(f->BlockReason(), c.loads ? brNone : brLoadFailed);
    }
    EXPECT_TRUE(f->CheckPwdOnLoad());
    ASSERT_NE(f->FirstChild(), nullptr);

    // Removing the password decrypts the file and clears the row's switches.
    ASSERT_TRUE(f->ProcPWDWrite(QString(), false, false, false, false)) << f->LastDBError().toStdString();
    TDBQuery *q = f->Query();
    q->ClearParams();
    q->Open(QStringLiteral("SELECT passcheck, password FROM files"));
    EXPECT_EQ(q->AsInteger(0, -1), 0);
    EXPECT_TRUE(q->AsString(1).isEmpty());
    q->Close();
    CommitIfActive(*q);
    f->ReleaseDatabase();
    EXPECT_TRUE(opensWith(QString()));
}

// Answers the key question with "no password", which is neither a wrong password nor a cancel. The
// load fails after one question and the window is told which file is affected.
TEST_F(LocalDatabaseFile, NoPasswordAtTheKeyQuestionReportsTheFile)
{
    const QString path = fx.Path(QStringLiteral("nokey.qozdb"));
    TQozFile *f = OpenAt(path);
    ASSERT_TRUE(f->SQLConnected());
    ASSERT_TRUE(f->ProcPWDWrite(QStringLiteral("pw"), true, false, false, false)) << f->LastDBError().toStdString();
    int asks = 0;
    // The dialog's no-password answer: the file is reported for a restore.
    FileServices().AskPassword = [&](TPasswordRequest &r) {
        ++asks;
        EXPECT_TRUE(r.ShowNoPassword);
        return paNoPassword;
    };
    fx.window.messages.clear();
    EXPECT_FALSE(f->Refresh(false));
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(f->BlockReason(), brLoadFailed);
    // This has to be an assertion that stops the test: the search below dereferences its result,
    // which is valid only if such a message exists.
    ASSERT_EQ(fx.window.Count(WM_FILEERROR), 1);
    const auto m = *std::find_if(fx.window.messages.begin(), fx.window.messages.end(),
                                 [](const RecordingWindow::Message &x) { return x.msg == WM_FILEERROR; });
    EXPECT_EQ(m.w, 0);
    EXPECT_EQ(m.l, qintptr(f));
    // The message was posted and not sent, so the window handles it later and not in the middle of
    // the load. The file's pointer travels in the second parameter.
    EXPECT_FALSE(m.sent);
}

// Covers the lists that the program keeps for itself: their settings survive a reload, clearing
// empties the list but keeps its database, and a password turns the clearing off.
TEST_F(LocalDatabaseFile, SpecialFilesKeepTheirFieldsAndClearThemselves)
{
    // The lists keep their databases in this folder, so it must exist before they are switched on.
    ASSERT_TRUE(QDir().mkpath(fx.Path(QStringLiteral("data"))));
    fx.main->SetClipboardCacheActive(true);
    fx.main->SetLastItemsActive(true);
    TExtendedFile *clip = fx.main->ClipboardCache();
    TExtendedFile *last = fx.main->LastItemsFolder();
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->SQLConnected()) << last->LastDBError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(fx.Path(QStringLiteral("data/lastused.qozdb"))));
    // Only a new clipboard history comes with its hotkey.
    auto hotkeys = [&](TCustomQozData *node) {
        // Adding the comparison counts each match as 1. A total of exactly 1 therefore also rules
        // out a hotkey that was registered twice.
        int n = 0;
        for (const auto &i : fx.monitor.items)
            n += i.node == node && i.s.AType == 10 && i.s.Key == 0x0C56;
        return n;
    };
    EXPECT_EQ(hotkeys(clip), 1);
    EXPECT_EQ(hotkeys(last), 0);
    EXPECT_EQ(last->SQLPermissionString(QStringLiteral("owner"), true), QStringLiteral("1=1"));

    last->SetClearOnExit(true);
    last->SetMaxItemsCount(5);
    // The quotes in the value check that it is stored as data and does not break the statement
    // that writes it.
    last->SetExtraData(QStringLiteral("extra 'data'"));
    // The flag is raised only around this one save of the file's own row and lowered again before
    // items are added.
    last->ForceSaveData = true;
    last->SaveSQL();
    last->ForceSaveData = false;
    FileFixture::AddPhrase(last, QStringLiteral("item"), QStringLiteral("x"))->SaveAllSQL(true);
    ASSERT_TRUE(last->Refresh(false));
    EXPECT_TRUE(last->ClearOnExit());
    EXPECT_EQ(last->MaxItemsCount(), 5);
    EXPECT_EQ(last->ExtraData(), QStringLiteral("extra 'data'"));
    // Such a list counts only its items. An ordinary file with one folder counts 2, because the
    // trash is among its nodes.
    EXPECT_EQ(last->Count(), 1);
    // The save of a list that clears itself removes its items, not the file.
    EXPECT_TRUE(last->SaveFile());
    ASSERT_TRUE(last->Refresh(false));
    EXPECT_EQ(last->Count(), 0);
    EXPECT_TRUE(last->SQLConnected());
    // A password stops the clearing.
    ASSERT_TRUE(last->ProcPWDWrite(QStringLiteral("pw"), false, true, false, false));
    // The view switch alone is enough to turn clearing off, so a protected list is not emptied by
    // the next save.
    EXPECT_FALSE(last->ClearOnExit());
}

// A list's database made and the program ended before the list's settings
// were written: its row has room for no item. Such a list is read as a new
// one, not kept at a single item for good; the order of its items is kept.
TEST_F(LocalDatabaseFile, ALastUsedListWithoutItsSettingsGetsTheSizeOfANewOne)
{
    ASSERT_TRUE(QDir().mkpath(fx.Path(QStringLiteral("data"))));
    fx.main->SetLastItemsActive(true);
    TExtendedFile *last = fx.main->LastItemsFolder();
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->SQLConnected()) << last->LastDBError().toStdString();
    // Inserting without a node to insert after puts each item at the front, so the list ends up as
    // third, second, first.
    for (const char *d : {"first", "second", "third"})
        last->InsertNew(nullptr, dtPhrase, QString::fromLatin1(d), QString(), true)->SaveAllSQL(true);
    ExecOn(last, QStringLiteral("UPDATE files SET doudp = 0"));
    // Switching off and on again gives a new list object that reads the same database. The old
    // pointer is finished at this point and is fetched anew below.
    fx.main->SetLastItemsActive(false);
    ASSERT_EQ(fx.main->LastItemsFolder(), nullptr);
    fx.main->SetLastItemsActive(true);
    last = fx.main->LastItemsFolder();
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->SQLConnected());
    EXPECT_EQ(last->MaxItemsCount(), 20);
    QStringList order;
    for (TCustomQozData *n = last->FirstChild(); n; n = n->NextData())
        order << n->Description();
    EXPECT_EQ(order, (QStringList{QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
    last->InsertNew(nullptr, dtPhrase, QStringLiteral("fourth"), QString(), true)->SaveAllSQL(true);
    // The list holds three items before the insert. With the size taken from the row as it stands,
    // older items would have to make room, so a count of 4 shows that the size of 20 is in force.
    EXPECT_EQ(last->Count(), 4);
}

// Tells apart two ways for the history to disappear from view: switching it off keeps the entries
// in the database, while clearing it removes them for good.
TEST_F(LocalDatabaseFile, ASwitchedOffClipboardHistoryComesBackWithItsEntries)
{
    ASSERT_TRUE(QDir().mkpath(fx.Path(QStringLiteral("data"))));
    fx.main->SetClipboardCacheActive(true);
    TExtendedFile *clip = fx.main->ClipboardCache();
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->SQLConnected()) << clip->LastDBError().toStdString();
    FileFixture::AddPhrase(clip, QStringLiteral("copied"), QStringLiteral("Write to ann@example.org"))
        ->SaveAllSQL(true);
    const QString db = fx.Path(QStringLiteral("data/clipboard.qozdb"));
    // Off: the list leaves the tree, its database stays on disk.
    fx.main->SetClipboardCacheActive(false);
    EXPECT_FALSE(fx.main->ClipboardCache());
    EXPECT_FALSE(fx.main->ClipboardCacheActive());
    EXPECT_TRUE(QFileInfo::exists(db));
    // On again (the status bar's undo): the entry is there.
    fx.main->SetClipboardCacheActive(true);
    clip = fx.main->ClipboardCache();
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->Count(), 1);
    EXPECT_EQ(clip->FirstChild()->Description(), QStringLiteral("copied"));
    // Emptied by the user (the clear command), it stays empty after the next switch.
    clip->Flush();
    fx.main->SetClipboardCacheActive(false);
    fx.main->SetClipboardCacheActive(true);
    ASSERT_NE(fx.main->ClipboardCache(), nullptr);
    // The list object is new after the switch, so an empty result means that the clearing had
    // reached the database and not just the old object's nodes.
    EXPECT_EQ(fx.main->ClipboardCache()->Count(), 0);
}

TEST(DatabaseConnectionLoss, ErrorsThatMeanTheConnectionIsGone)
{
    // The answer depends on driver, code, kind and statement together. Code 266 is a loss for a
    // SELECT on SQLite but not for an attach, even in lower case behind spaces, because there the
    // trouble lies with the other database. For SQL Server an error of kind Other with code 0
    // counts as a loss, while a key violation does not on any driver listed.
    const struct {
        TDriverType driver;
        qint64 code;
        TDBErrorKind kind;
        const char *sql;
        bool lost;
    } cases[] = {
        {dtSQLite, 266, TDBErrorKind::Other, "SELECT * FROM data", true},
        {dtSQLite, 778, TDBErrorKind::Other, "UPDATE data SET pos = 1", true},
        {dtSQLite, 266, TDBErrorKind::Other, "  attach database 'x' AS impdb", false},
        {dtSQLite, 11, TDBErrorKind::Other, "SELECT 1", false},
        {dtMySQL, 2006, TDBErrorKind::Other, "SELECT 1", true},
        {dtMySQL, 2013, TDBErrorKind::Other, "SELECT 1", true},
        {dtMySQL, 1062, TDBErrorKind::UKViolated, "INSERT", false},
        {dtFirebird, 335544726, TDBErrorKind::ServerGone, "SELECT 1", true},
        {dtFirebird, 335544665, TDBErrorKind::UKViolated, "INSERT", false},
        {dtMSSQL, 0, TDBErrorKind::Other, "SELECT 1", true},
        {dtMSSQL, 2627, TDBErrorKind::UKViolated, "INSERT", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsConnectionLoss(EDBEngineError(c.driver, c.kind, c.code, QStringLiteral("e")),
                                   QString::fromLatin1(c.sql)),
                  c.lost)
            << c.driver << " " << c.code << " " << c.sql;
}

} // namespace
