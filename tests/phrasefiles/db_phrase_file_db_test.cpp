// Phrase files kept in a database, as the program opens them: a real SQLCipher
// file, and databases on the private MariaDB and Firebird servers of the test
// run, each opened through the installed database store with the built-in
// client login.

#include "file_fixture.h"
#include "phrasedata_sql/db_fixture.h"

#include "database/any_db_data.h"
#include "database/db_settings.h"
#include "database/row_helpers.h"
#include "foundation/sql_text.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/db_file_store.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

class DatabaseFile : public ::testing::TestWithParam<TDriverType> {
protected:
    void SetUp() override
    {
        auto s = ServerFor(GetParam(), fx.dir.path());
        if (!s)
            GTEST_SKIP() << "no test server";
        server = *s;
        FileServices().database = &store;
        if (GetParam() != dtSQLite) {
            ASSERT_TRUE(CreateServerDatabase()) << error.toStdString();
        }
        location = (GetParam() == dtSQLite ? QStringLiteral("12|") : QStringLiteral("0%1|").arg(GetParam())) +
                   server.path;
    }

    // The database created with the server's administrator, opened to the
    // program's client login.
    bool CreateServerDatabase()
    {
        TAnyDBData admin;
        auto open = [&](bool create) {
            return admin.OpenPhrasesDatabase(server.path, QStringLiteral("anna"), QString(), false, GetParam(),
                                             create, true, {}, QString(), server.user, server.password, false);
        };
        if (open(true) != 0 || (!admin.Database.Connected() && open(false) != 0)) {
            error = admin.LastDBError;
            return false;
        }
        admin.Database.Close();
        QString dbPart = server.path;
        const QString host = ExtractSQLHost(dbPart);
        TAnyDBData users;
        const bool made = users.CreateUser(server.user, server.password, SQLClientLogin(), SQLClientPassword(),
                                           host, false, false, GetParam());
        const bool granted = users.GrantAccessToUser(server.path, server.user, server.password,
                                                     SQLClientLogin(), false, false, GetParam());
        error = users.LastDBError;
        return made && granted;
    }

    TQozFile *Open()
    {
        TQozFile *f = fx.NewFile();
        f->SetLocation(location, ftSQL, true, false);
        return f;
    }

    // A statement on the file's own connection, committed.
    static void Exec(TQozFile *f, const QString &sql, const QHash<QString, QVariant> &params = {})
    {
        TDBQuery *q = f->Query();
        q->Close();
        q->ClearParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            q->SetParam(it.key(), it.value());
        q->ExecSQL(sql);
        CommitIfActive(*q);
    }
    static QVariant One(TQozFile *f, const QString &sql, const QHash<QString, QVariant> &params = {})
    {
        TDBQuery *q = f->Query();
        q->Close();
        q->ClearParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            q->SetParam(it.key(), it.value());
        q->Open(sql);
        const QVariant v = q->Eof() ? QVariant() : q->Field(0);
        q->Close();
        CommitIfActive(*q);
        return v;
    }
    int LogCount(const QString &start) const
    {
        return int(std::count_if(fx.log.begin(), fx.log.end(), [&](const QString &l) { return l.startsWith(start); }));
    }

    FileFixture fx;
    TDatabaseFileStore store;
    TServer server;
    QString location, error;
};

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
    EXPECT_EQ(firstConnection.size(), 36);

    auto *folder = static_cast<TQozFolder *>(f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Letters"),
                                                          QStringLiteral("anna"), false));
    ASSERT_NE(folder, nullptr);
    folder->SaveAllSQL(false);
    TQozPhrase *p = FileFixture::AddPhrase(folder, QStringLiteral("Hello"), QStringLiteral("Dear Sir"));
    p->SaveAllSQL(true);
    const QString key = p->GetIDStrNoReg();
    ASSERT_TRUE(sqlrows::ValidKey(key, f->SQLDBVersion()));
    TDBQuery &q = *f->Query();
    ASSERT_GE(AddItemTag(q, QStringLiteral("greet"), 1, key), 0);
    Exec(f, QStringLiteral("DELETE FROM datausers WHERE id = :id"), {{QStringLiteral("id"), folder->GetIDStrNoReg()}});
    ASSERT_TRUE(SetItemRights(q, folder->GetIDStrNoReg(), 0, -1, QStringLiteral("bob"), 1));
    const qint64 level2 = AddLevel(q);
    ASSERT_EQ(level2, 2);
    Exec(f, QStringLiteral("INSERT INTO datalevels (id, lid, ") + kDescCol + QStringLiteral(") VALUES (:id, 2, :d)"),
         {{QStringLiteral("id"), key}, {QStringLiteral("d"), QStringLiteral("Hallo")}});
    CommitIfActive(q);
    f->SetCurPhraseLevel(2);

    ASSERT_TRUE(f->Refresh(false));
    EXPECT_NE(f->ConnectionGUID(), firstConnection);
    EXPECT_EQ(f->BlockReason(), brNone);
    EXPECT_EQ(f->CurPhraseLevel(), 2);
    ASSERT_EQ(f->Count(), 2) << "the folder and the trash";
    auto *rf = dynamic_cast<TQozFolder *>(f->FirstChild());
    ASSERT_NE(rf, nullptr);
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

TEST_P(DatabaseFile, RowsAreFilteredByTheUsersRights)
{
    TQozFile *f = Open();
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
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
        Exec(f, QStringLiteral("UPDATE data SET owner = :o WHERE id = :id"),
             {{QStringLiteral("o"), c.annaOwns ? f->UID() : bob}, {QStringLiteral("id"), key}});
        if (c.kind >= 0) {
            ASSERT_TRUE(SetItemRights(q, key, c.kind, -1, c.who, 1));
            CommitIfActive(q);
        }
    }
    auto visible = [&] {
        QStringList names;
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (!c->IsTrashFolder())
                names << c->Description();
        return names;
    };
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("domain"), QStringLiteral("everybody"), QStringLiteral("group"),
                                      QStringLiteral("own"), QStringLiteral("user")}))
        << "in the file's sort order";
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
    EXPECT_EQ(f->SQLPermissionString(QStringLiteral("owner"), false), QStringLiteral("1=1"));
    ASSERT_TRUE(f->Refresh(false));
    EXPECT_EQ(visible().size(), 7);
    EXPECT_THROW(f->SQLNoPermissionString(QStringLiteral("owner); DROP TABLE data; --"), QStringLiteral("data")),
                 Error);
}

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
    q->ExecSQL(QStringLiteral("DELETE FROM users WHERE ") + sqlrows::kValue + QStringLiteral(" = :u"));
    f->EndChanges();
    EXPECT_FALSE(q->Transaction()->Active());

    // Accepting ends the user's edit locks; a read-only file writes nothing.
    Exec(f, QStringLiteral("INSERT INTO editusers (uid, id, lid, uguid) VALUES (:u, :id, 1, :g)"),
         {{QStringLiteral("u"), f->UID()}, {QStringLiteral("id"), f->GetIDStrNoReg()},
          {QStringLiteral("g"), f->ConnectionGUID()}});
    f->SetReadOnly(true);
    EXPECT_TRUE(f->AcceptChanges(false, false));
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM editusers")).toInt(), 1);
    f->SetReadOnly(false);
    EXPECT_TRUE(f->AcceptChanges(false, false));
    EXPECT_EQ(One(f, QStringLiteral("SELECT COUNT(*) FROM editusers")).toInt(), 0);
}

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
    ASSERT_EQ(other.OpenPhrasesDatabase(server.path, QStringLiteral("bob"), QString(), false, GetParam(), false,
                                        false, {}, QString(), server.user, server.password, false),
              0);
    const qint64 bob = GetUserIdOrInsert(other.Query, QStringLiteral("bob"));
    QString newId;
    ASSERT_TRUE(InsertDataRow(other.Query, QStringLiteral("theirs"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                              f->GetIDStrNoReg(), bob, -1, 9, 4, true, newId));
    CommitIfActive(other.Query);
    EXPECT_TRUE(f->DatabaseChangedElsewhere());
    const int loads = LogCount(QStringLiteral("File loaded in "));
    ASSERT_TRUE(f->BeginChanges(true));
    f->EndChanges();
    EXPECT_EQ(LogCount(QStringLiteral("File loaded in ")), loads + 1);
    EXPECT_NE(f->GetDataByID(newId), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseFile, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

// ---------------------------------------------------------------- local files only

class LocalDatabaseFile : public ::testing::Test {
protected:
    void SetUp() override { FileServices().database = &store; }
    TQozFile *OpenAt(const QString &path)
    {
        TQozFile *f = fx.NewFile();
        f->SetLocation(QStringLiteral("12|") + path, ftSQL, true, false);
        return f;
    }
    FileFixture fx;
    TDatabaseFileStore store;
};

TEST_F(LocalDatabaseFile, OpenResultsBecomeBlockReasons)
{
    // A database of a newer program, and a file that is no database.
    const QString newer = fx.Path(QStringLiteral("newer.qozdb"));
    {
        TAnyDBData db;
        ASSERT_EQ(db.OpenPhrasesDatabase(newer, QStringLiteral("anna"), QString(), false, dtSQLite, true, true, {},
                                         QString(), QString(), QString(), false),
                  0);
        db.Query.ExecSQL(QStringLiteral("UPDATE options SET version = 99000000"));
        CommitIfActive(db.Query);
    }
    const QString junk = fx.Path(QStringLiteral("junk.qozdb"));
    FileFixture::WriteAll(junk, QByteArray(4096, 'x'));
    const struct {
        QString path;
        int reason;
    } cases[] = {{newer, brClientOutdated}, {junk, brLoadFailed}};
    for (const auto &c : cases) {
        TQozFile *f = OpenAt(c.path);
        EXPECT_EQ(f->BlockReason(), c.reason) << c.path.toStdString();
        EXPECT_TRUE(f->GetReadOnly(false)) << c.path.toStdString();
        EXPECT_FALSE(f->SQLConnected());
        EXPECT_FALSE(f->ReloadTimerActive()) << "a local file waits for no server";
    }
}

TEST_F(LocalDatabaseFile, AFailedLoadShowsTheCacheCopy)
{
    // The copy of the file's database next to its cache name.
    TQozFile *good = OpenAt(fx.Path(QStringLiteral("good.qozdb")));
    ASSERT_TRUE(good->SQLConnected());
    FileFixture::AddPhrase(good, QStringLiteral("cached"), QStringLiteral("kept"))->SaveAllSQL(true);
    good->ReleaseDatabase();
    const QString junk = fx.Path(QStringLiteral("broken.qozdb"));
    FileFixture::WriteAll(junk, QByteArray(4096, 'x'));
    TQozFile *f = fx.NewFile();
    f->SetSQLLocation(QStringLiteral("12|") + junk);
    f->SetQozFileType(ftSQL);
    const QString cache = f->CachePath();
    ASSERT_FALSE(cache.isEmpty());
    QDir().mkpath(QFileInfo(cache).absolutePath());
    ASSERT_TRUE(QFile::copy(fx.Path(QStringLiteral("good.qozdb")), cache));
    f->LoadFile(false);
    EXPECT_TRUE(f->CacheLoaded());
    EXPECT_EQ(f->BlockReason(), brNotReadable);
    QStringList names;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        names << c->Description();
    EXPECT_TRUE(names.contains(QStringLiteral("cached"))) << names.join(u',').toStdString();
}

TEST(DatabaseConnectionLoss, ErrorsThatMeanTheConnectionIsGone)
{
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
