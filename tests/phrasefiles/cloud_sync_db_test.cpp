// Shared-folder synchronisation on real files: participants are database
// files of their own (each with its own id) that meet in one folder. The
// first one makes the hub, a joining one starts from it, changes travel
// through change files both ways with the newer change winning, the main
// user merges what everybody applied into the hub, and broken folders end a
// run with its error.

#include "file_fixture.h"
#include "file_queries.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/durable_save.h"
#include "phrasefiles/cloud_sync.h"
#include "phrasefiles/db_file_store.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace bvx;
using namespace bvx::test;

namespace
{

struct TRun {
    bool Ok = false;
    int Errors = 0;
    QString Text;
    int Version = 0;
    bool Outdated = false;
};

class CloudSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileServices().database = &store;
        shared = fx.Path(QStringLiteral("Cloud/Team"));
        hub = shared + QStringLiteral("/phrases.qozdbhub");
    }
    TQozFile *Participant(const QString &name)
    {
        TQozFile *f = fx.NewFile(name);
        f->SetLocation(QStringLiteral("12|") + fx.Path(name + QStringLiteral(".qozdb")), ftSQL,
                       true, false);
        EXPECT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
        return f;
    }
    // Anna with her phrases makes the hub, Ben joins, Anna learns of him.
    std::pair<TQozFile *, TQozFile *> AnnaAndBen(const QStringList &Phrases)
    {
        TQozFile *anna = Participant(QStringLiteral("anna"));
        for (const QString &p : Phrases)
            Add(anna, p);
        EXPECT_TRUE(Sync(anna).Ok);
        TQozFile *ben = Participant(QStringLiteral("ben"));
        EXPECT_TRUE(Sync(ben).Ok);
        EXPECT_TRUE(Sync(anna).Ok);
        return {anna, ben};
    }
    static void Add(TQozFile *f, const QString &desc)
    {
        TQozPhrase *p = FileFixture::AddPhrase(f, desc, desc + QStringLiteral(" text"));
        p->SaveAllSQL(true);
        CommitIfActive(*f->Query());
    }
    TRun Sync(TQozFile *f)
    {
        if (f->SyncPath().isEmpty())
            f->SetSyncPath(hub);
        TRun r;
        fx.log.clear();
        r.Ok = f->SyncWithCloudDB(false, false, r.Errors, r.Text, r.Version, r.Outdated);
        return r;
    }
    static QStringList Descriptions(TQozFile *f)
    {
        QStringList out;
        for (TCustomQozData *d = f->FirstChild(); d; d = d->NextData())
            if (!(d->IsFolder() && d->IsTrashFolder()))
                out << d->Description();
        out.sort();
        return out;
    }
    static QString Text(TQozFile *f, const QString &desc)
    {
        for (TCustomQozData *d = f->FirstChild(); d; d = d->NextData())
            if (d->Description() == desc)
                if (auto *p = dynamic_cast<TQozPhrase *>(d))
                    return p->GetPlainTextEx(true, false);
        return {};
    }
    // Gives a phrase a new text with the change time given.
    static void Change(TQozFile *f, const QString &desc, const QString &text, const QString &when)
    {
        const QString id = OneOn(f, QStringLiteral("SELECT id FROM data WHERE \"desc\" = :d"),
                                 {{QStringLiteral("d"), desc}})
                               .toString();
        ASSERT_FALSE(id.isEmpty()) << desc.toStdString();
        ExecOn(f, QStringLiteral("UPDATE phrases SET plain = :t WHERE id = :id"),
               {{QStringLiteral("t"), text}, {QStringLiteral("id"), id}});
        ExecOn(f, QStringLiteral("UPDATE data SET moddate = :m WHERE id = :id"),
               {{QStringLiteral("m"), when}, {QStringLiteral("id"), id}});
    }
    QStringList Folder(const QString &mask) const
    {
        return QDir(shared).entryList({mask}, QDir::Files, QDir::Name);
    }
    bool Logged(const QString &line) const { return fx.log.contains(line); }

    FileFixture fx;
    TDatabaseFileStore store;
    QString shared, hub;
};

TEST_F(CloudSync, TheFirstParticipantMakesTheHubAndTheNextOneStartsFromIt)
{
    TQozFile *anna = Participant(QStringLiteral("anna"));
    Add(anna, QStringLiteral("dear"));
    TRun r = Sync(anna);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_TRUE(Logged(QStringLiteral("Create new Hub")));
    EXPECT_TRUE(QFileInfo(hub).isFile());
    EXPECT_EQ(Folder(QStringLiteral("*.usr")),
              QStringList{QStringLiteral("phrases_%1_0.usr").arg(anna->FileGUID())});
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/phrases_users.db")).isFile());
    EXPECT_TRUE(Folder(QStringLiteral("*.qozdbupd")).isEmpty());
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT localpath FROM files")).toString(),
              anna->FileGUID());
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT networkpath FROM files")).toString(), hub);
    // The user file names the participant and this program's database version.
    const QStringList lines =
        QString::fromUtf8(
            FileFixture::ReadAll(shared + u'/' + Folder(QStringLiteral("*.usr")).first()))
            .split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("16000156"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\\anna"))) << lines[1].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("18000044"));

    // A participant with phrases of its own joins: it takes the hub's content.
    TQozFile *ben = Participant(QStringLiteral("ben"));
    Add(ben, QStringLiteral("own"));
    r = Sync(ben);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString() << fx.log.join(u'\n').toStdString();
    EXPECT_TRUE(Logged(QStringLiteral("Restore from Hub")));
    EXPECT_EQ(Descriptions(ben), QStringList{QStringLiteral("dear")});
    EXPECT_EQ(Text(ben, QStringLiteral("dear")), QStringLiteral("dear text"));
    EXPECT_NE(ben->FileGUID(), anna->FileGUID());
    EXPECT_EQ(Folder(QStringLiteral("*.usr")).size(), 2);
    EXPECT_EQ(OneOn(ben, QStringLiteral("SELECT localpath FROM files")).toString(),
              ben->FileGUID());
    EXPECT_EQ(ben->SyncPath(), hub);
}

// A participant's user file is written only when it is missing, so it is
// written whole or not at all: beside it under a temporary name, then
// renamed in (a kill in between leaves no short file to stand for it).
TEST_F(CloudSync, TheUserFileIsRenamedInWhole)
{
    QStringList windows;
    WriteWindowHook() = [&](const QString &File, bool Entered) {
        windows << (Entered ? QStringLiteral("+ ") : QStringLiteral("- ")) + QFileInfo(File).fileName();
    };
    TQozFile *anna = Participant(QStringLiteral("anna"));
    const TRun r = Sync(anna);
    WriteWindowHook() = nullptr;
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    const QString usr = QStringLiteral("phrases_%1_0.usr").arg(anna->FileGUID());
    EXPECT_EQ(windows.filter(usr), (QStringList{QStringLiteral("+ ") + usr, QStringLiteral("- ") + usr}));
    EXPECT_EQ(Folder(QStringLiteral("*.usr")), QStringList{usr});
    // Nothing but the folder's own files stays there.
    for (const QString &f : QDir(shared).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(f.endsWith(QLatin1String(".usr")) || f.endsWith(QLatin1String(".db")) ||
                    f.endsWith(QLatin1String(".qozdbhub")) || f.endsWith(QLatin1String(".xml")))
            << f.toStdString();
}

TEST_F(CloudSync, ChangesTravelBothWaysAndTheNewerChangeWins)
{
    TQozFile *anna = Participant(QStringLiteral("anna"));
    Add(anna, QStringLiteral("dear"));
    Add(anna, QStringLiteral("bye"));
    ASSERT_TRUE(Sync(anna).Ok);
    TQozFile *ben = Participant(QStringLiteral("ben"));
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok); // the main user learns of the new participant

    // A new phrase goes out in a change file and comes in on the other side.
    Add(anna, QStringLiteral("thanks"));
    TRun r = Sync(anna);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_FALSE(
        Folder(QStringLiteral("phrases_") + anna->FileGUID() + QStringLiteral("_*.qozdbupd"))
            .isEmpty())
        << Folder(QStringLiteral("*")).join(u' ').toStdString();
    r = Sync(ben);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_EQ(Descriptions(ben), (QStringList{QStringLiteral("bye"), QStringLiteral("dear"),
                                              QStringLiteral("thanks")}))
        << fx.log.join(u'\n').toStdString();
    EXPECT_EQ(OneOn(ben, QStringLiteral(
                             "SELECT COUNT(*) FROM synclog WHERE act = 0 AND \"desc\" = 'thanks'"))
                  .toInt(),
              1);

    // Both change the same phrase: the later change survives on both sides;
    // a deletion on one side reaches the other.
    Change(anna, QStringLiteral("dear"), QStringLiteral("Dear Madam"),
           QStringLiteral("2030-01-01 10:00:00"));
    Change(ben, QStringLiteral("dear"), QStringLiteral("Dear Sir"),
           QStringLiteral("2030-01-01 10:00:05"));
    ExecOn(ben, QStringLiteral(
                    "INSERT INTO deleteditems (id, deldate, \"desc\", datatype) SELECT id, "
                    "'2031-01-01 00:00:00', \"desc\", datatype FROM data WHERE \"desc\" = 'bye'"));
    ExecOn(ben, QStringLiteral("DELETE FROM data WHERE \"desc\" = 'bye'"));
    ASSERT_TRUE(Sync(anna).Ok);
    r = Sync(ben);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_EQ(Text(ben, QStringLiteral("dear")), QStringLiteral("Dear Sir"));
    r = Sync(anna);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_EQ(Text(anna, QStringLiteral("dear")), QStringLiteral("Dear Sir"));
    EXPECT_EQ(Descriptions(anna), (QStringList{QStringLiteral("dear"), QStringLiteral("thanks")}));

    // Once everybody applied them the main user merges the change files into
    // the hub and removes them (runs that applied files answer with a file
    // of what they applied, so the newest ones wait for the next runs): a
    // third participant starts with all of it.
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok);
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok);
    for (TQozFile *f : {anna, ben})
        EXPECT_FALSE(
            QFileInfo::exists(shared + QStringLiteral("/phrases_%1_1.qozdbupd").arg(f->FileGUID())))
            << Folder(QStringLiteral("*.qozdbupd")).join(u' ').toStdString();
    TQozFile *cleo = Participant(QStringLiteral("cleo"));
    r = Sync(cleo);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    r = Sync(cleo);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_EQ(Descriptions(cleo), (QStringList{QStringLiteral("dear"), QStringLiteral("thanks")}))
        << fx.log.join(u'\n').toStdString();
    EXPECT_EQ(Text(cleo, QStringLiteral("dear")), QStringLiteral("Dear Sir"));
}

// A change made before a deletion can reach a participant (or the hub) in a
// run after the one that sent the deletion: it must not bring the node back.
TEST_F(CloudSync, AnOlderChangeArrivingAfterTheDeletionDoesNotBringTheNodeBack)
{
    auto [anna, ben] = AnnaAndBen({QStringLiteral("dear"), QStringLiteral("bye")});
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok);

    // Anna edits "bye"; before her next run Ben deletes it later and sends
    // the deletion.
    Change(anna, QStringLiteral("bye"), QStringLiteral("Bye again"),
           QStringLiteral("2030-01-01 10:00:00"));
    ExecOn(ben, QStringLiteral(
                    "INSERT INTO deleteditems (id, deldate, \"desc\", datatype) SELECT id, "
                    "'2031-01-01 00:00:00', \"desc\", datatype FROM data WHERE \"desc\" = 'bye'"));
    ExecOn(ben, QStringLiteral("DELETE FROM data WHERE \"desc\" = 'bye'"));
    ASSERT_TRUE(Sync(ben).Ok);
    // Anna's run sends her edit first, then takes the deletion.
    ASSERT_TRUE(Sync(anna).Ok);
    EXPECT_EQ(Descriptions(anna), QStringList{QStringLiteral("dear")});
    // Ben takes Anna's edit in a run after the one that sent his deletion.
    ASSERT_TRUE(Sync(ben).Ok);
    // (Ben's deletion went round the tree: ask his database.)
    const QString byeRows = QStringLiteral("SELECT COUNT(*) FROM data WHERE \"desc\" = 'bye'");
    EXPECT_EQ(OneOn(ben, byeRows).toInt(), 0) << fx.log.join(u'\n').toStdString();

    // The hub merges the files in the order their readers confirm them; a
    // newcomer starting from it does not see the node either.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Sync(anna).Ok);
        ASSERT_TRUE(Sync(ben).Ok);
    }
    EXPECT_EQ(Descriptions(anna), QStringList{QStringLiteral("dear")});
    EXPECT_EQ(OneOn(ben, byeRows).toInt(), 0);
    TQozFile *cleo = Participant(QStringLiteral("cleo"));
    ASSERT_TRUE(Sync(cleo).Ok);
    ASSERT_TRUE(Sync(cleo).Ok);
    EXPECT_EQ(Descriptions(cleo), QStringList{QStringLiteral("dear")})
        << fx.log.join(u'\n').toStdString();
}

TEST_F(CloudSync, ChangesThatCannotBeWrittenOutWaitForTheNextRun)
{
    TQozFile *anna = Participant(QStringLiteral("anna"));
    Add(anna, QStringLiteral("dear"));
    Add(anna, QStringLiteral("bye"));
    // Changes are compared with the last run to the second: these are older.
    ExecOn(anna, QStringLiteral("UPDATE data SET moddate = '2020-01-01 00:00:00'"));
    ASSERT_TRUE(Sync(anna).Ok);
    const QString annaFiles = QStringLiteral("phrases_") + anna->FileGUID() + QStringLiteral("_*");

    // Nothing changed: no change file, the change number stays.
    qint64 chid = OneOn(anna, QStringLiteral("SELECT chid FROM files")).toLongLong();
    TRun r = Sync(anna);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_TRUE(Folder(QStringLiteral("*.qozdbupd")).isEmpty()) << fx.log.join(u'\n').toStdString();
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT chid FROM files")).toLongLong(), chid);

    TQozFile *ben = Participant(QStringLiteral("ben"));
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok);
    ASSERT_TRUE(Sync(ben).Ok);
    chid = OneOn(anna, QStringLiteral("SELECT chid FROM files")).toLongLong();
    const QStringList before = Folder(annaFiles + QStringLiteral(".qozdbupd"));

    // A new phrase and a deletion, while the folder refuses the change file
    // (something that is no file sits where it is written).
    Add(anna, QStringLiteral("thanks"));
    ExecOn(anna, QStringLiteral(
                     "INSERT INTO deleteditems (id, deldate, \"desc\", datatype) SELECT id, "
                     "'2031-01-01 00:00:00', \"desc\", datatype FROM data WHERE \"desc\" = 'bye'"));
    ExecOn(anna, QStringLiteral("DELETE FROM data WHERE \"desc\" = 'bye'"));
    const qint64 next = anna->CHID() + 1;
    const QString blocked =
        shared + u'/' + SyncChangeFileName(QStringLiteral("phrases"), anna->FileGUID(), next);
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral(".part/x")));
    const QString syncDate = OneOn(anna, QStringLiteral("SELECT syncdate FROM files")).toString();
    r = Sync(anna);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Errors, 1);
    EXPECT_EQ(r.Text, QStringLiteral("Failed to create changes: ") + blocked);
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_EQ(Folder(annaFiles + QStringLiteral(".qozdbupd")), before);
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT COUNT(*) FROM syncedchanges WHERE filename = :f"),
                    {{QStringLiteral("f"), QFileInfo(blocked).fileName().toLower()}})
                  .toInt(),
              0);
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT COUNT(*) FROM deleteditems")).toInt(), 1);
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT syncdate FROM files")).toString(), syncDate);
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT chid FROM files")).toLongLong(), chid);

    // Once the folder takes files again both changes go out and arrive; no
    // half-written file is left behind.
    ASSERT_TRUE(QDir(blocked + QStringLiteral(".part")).removeRecursively());
    r = Sync(anna);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    QStringList sent = Folder(annaFiles + QStringLiteral(".qozdbupd"));
    sent.removeIf([&](const QString &name) { return before.contains(name); });
    EXPECT_FALSE(sent.isEmpty()) << Folder(QStringLiteral("*")).join(u' ').toStdString();
    EXPECT_TRUE(Folder(QStringLiteral("*.part")).isEmpty());
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT COUNT(*) FROM deleteditems")).toInt(), 0);
    r = Sync(ben);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_EQ(Descriptions(ben), (QStringList{QStringLiteral("dear"), QStringLiteral("thanks")}))
        << fx.log.join(u'\n').toStdString();
}

TEST_F(CloudSync, ADamagedOrStrangeFileInTheFolderDoesNotStopTheOthers)
{
    TQozFile *anna = Participant(QStringLiteral("anna"));
    Add(anna, QStringLiteral("dear"));
    ASSERT_TRUE(Sync(anna).Ok);
    TQozFile *ben = Participant(QStringLiteral("ben"));
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok);
    Add(ben, QStringLiteral("thanks"));
    ASSERT_TRUE(Sync(ben).Ok);

    // Older than ben's change file, so they come first in the run.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    const QString damaged = QStringLiteral("phrases_abcdef01_1.qozdbupd");
    const QStringList strange{QStringLiteral("phrases_zz12cd34_1.qozdbupd"),
                              QStringLiteral("phrases_%1%2%3%4_0.usr"),
                              QStringLiteral("phrases_ab12cd3_x_0.usr")};
    for (const QString &name : QStringList{damaged} + strange) {
        QFile f(shared + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const TRun r = Sync(anna);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Errors, 1);
    EXPECT_EQ(r.Text, QStringLiteral("Error syncing changes: ") + damaged);
    EXPECT_EQ(Descriptions(anna), (QStringList{QStringLiteral("dear"), QStringLiteral("thanks")}))
        << fx.log.join(u'\n').toStdString();
    for (const QString &name : strange)
        EXPECT_TRUE(Logged(QStringLiteral("Skipped, not a participant id: ") + name))
            << name.toStdString() << "\n" << fx.log.join(u'\n').toStdString();
    EXPECT_FALSE(Logged(QStringLiteral("Skipped, not a participant id: ") + damaged));
}

// Change files damaged on the way (cut short by a sync client, pages
// overwritten, another database under a change file's name): the run
// reports the file and applies the others, and the next run still works.
TEST_F(CloudSync, ADamagedChangeDatabaseIsReportedAndTheOthersApplied)
{
    struct TCase {
        const char *Name;
        std::function<QByteArray(const QByteArray &Changes, const QByteArray &Users)> Make;
    };
    const std::vector<TCase> cases = {
        {"cut in half", [](const QByteArray &C, const QByteArray &) { return C.left(C.size() / 2); }},
        {"its pages after the first overwritten",
         [](const QByteArray &C, const QByteArray &) {
             const qsizetype at = qMin<qsizetype>(4096, C.size() / 2);
             return C.left(at) + QByteArray(C.size() - at, '\x5a');
         }},
        {"only its header", [](const QByteArray &C, const QByteArray &) { return C.left(100); }},
        {"the users database", [](const QByteArray &, const QByteArray &U) { return U; }},
        {"empty", [](const QByteArray &, const QByteArray &) { return QByteArray(); }},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case in a folder of its own, with participants of its own.
        ++n;
        const QString folder = fx.Path(QStringLiteral("Cloud/Case%1").arg(n));
        const QString ownHub = folder + QStringLiteral("/phrases.qozdbhub");
        auto participant = [&](const QString &name) {
            TQozFile *f = fx.NewFile(name);
            f->SetLocation(QStringLiteral("12|") + fx.Path(QStringLiteral("%1%2.qozdb").arg(name).arg(n)),
                           ftSQL, true, false);
            EXPECT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
            f->SetSyncPath(ownHub);
            return f;
        };
        auto sync = [&](TQozFile *f) {
            TRun r;
            fx.log.clear();
            r.Ok = f->SyncWithCloudDB(false, false, r.Errors, r.Text, r.Version, r.Outdated);
            return r;
        };
        TQozFile *anna = participant(QStringLiteral("anna"));
        Add(anna, QStringLiteral("dear"));
        ASSERT_TRUE(sync(anna).Ok);
        TQozFile *ben = participant(QStringLiteral("ben"));
        ASSERT_TRUE(sync(ben).Ok);
        ASSERT_TRUE(sync(anna).Ok);
        Add(ben, QStringLiteral("thanks"));
        ASSERT_TRUE(sync(ben).Ok);
        const QStringList changes =
            QDir(folder).entryList({QStringLiteral("*.qozdbupd")}, QDir::Files, QDir::Time);
        ASSERT_FALSE(changes.isEmpty());
        const QByteArray real = FileFixture::ReadAll(folder + u'/' + changes.first());
        const QByteArray users = FileFixture::ReadAll(folder + QStringLiteral("/phrases_users.db"));
        ASSERT_GT(real.size(), 200);
        ASSERT_GT(users.size(), 200);

        // Of a participant that is gone, and older than ben's: read first.
        const QString damaged = QStringLiteral("phrases_abcdef01_1.qozdbupd");
        {
            QFile f(folder + u'/' + damaged);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Make(real, users));
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1),
                                      QFileDevice::FileModificationTime));
        }
        const TRun r = sync(anna);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Errors, 1) << r.Text.toStdString();
        EXPECT_EQ(r.Text, QStringLiteral("Error syncing changes: ") + damaged);
        QStringList got;
        for (TCustomQozData *d = anna->FirstChild(); d; d = d->NextData())
            if (!(d->IsFolder() && d->IsTrashFolder()))
                got << d->Description();
        got.sort();
        EXPECT_EQ(got, (QStringList{QStringLiteral("dear"), QStringLiteral("thanks")}))
            << fx.log.join(u'\n').toStdString();
        // The damaged file left the database usable: with it gone the next
        // run is clean and a new change still reaches the other side.
        QFile::remove(folder + u'/' + damaged);
        Add(anna, QStringLiteral("later"));
        const TRun again = sync(anna);
        EXPECT_TRUE(again.Ok) << again.Text.toStdString();
        EXPECT_TRUE(sync(ben).Ok);
        EXPECT_EQ(OneOn(ben, QStringLiteral("SELECT COUNT(*) FROM data WHERE \"desc\" = 'later'"))
                      .toInt(),
                  1);
    }
}

TEST_F(CloudSync, ABrokenFolderEndsTheRunWithItsError)
{
    struct TCase {
        const char *Name;
        std::function<void(const QString &, TQozFile *)> Break;
        QString Text;
        int Version;
    };
    const std::vector<TCase> cases{
        {"hub without users database",
         [](const QString &folder, TQozFile *) {
             QFile::remove(folder + QStringLiteral("/phrases_users.db"));
         },
         QStringLiteral("Wrong sync state. Users DB is missing."), 0},
        // Read without its options it names no participants; every try to
        // open it for writing fails, and the run must not go on as a success.
        {"users database that cannot be opened for writing",
         [](const QString &folder, TQozFile *) {
             TAnyDBData db;
             ASSERT_EQ(db.OpenUsersDatabase(folder + QStringLiteral("/phrases_users.db"),
                                            QStringLiteral("CreateUTF8"), QString(), false),
                       0);
             db.Query.ExecSQL(QStringLiteral("DELETE FROM options"));
             CommitIfActive(db.Query);
             db.Database.Close();
         },
         QStringLiteral("Failed to connect to users DB [phrases_users.db] (2) Options row is not "
                        "filled correctly"),
         0},
        {"change file of a newer program",
         [](const QString &folder, TQozFile *anna) {
             const QString path = folder + QStringLiteral("/phrases_FFFFFFFF_1.qozdbupd");
             TAnyDBData db;
             ASSERT_EQ(db.OpenChangesDatabase(path, anna->Password(), QStringLiteral("CreateUTF8")),
                       0);
             db.Query.ExecSQL(QStringLiteral("UPDATE options SET version = 18000050"));
             CommitIfActive(db.Query);
             db.Database.Close();
         },
         QString(), 18000050},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(shared).removeRecursively();
        TQozFile *anna = Participant(QStringLiteral("anna_") + QString::number(&c - cases.data()));
        anna->SetSyncPath(QString());
        Add(anna, QStringLiteral("dear"));
        ASSERT_TRUE(Sync(anna).Ok);
        c.Break(shared, anna);
        const TRun r = Sync(anna);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Errors, 1);
        EXPECT_EQ(r.Text, c.Text);
        EXPECT_EQ(r.Version, c.Version);
        EXPECT_EQ(Descriptions(anna), QStringList{QStringLiteral("dear")});
    }
}

TEST_F(CloudSync, LeavingTheSynchronisationRemovesTheParticipantFromTheFolder)
{
    TQozFile *anna = Participant(QStringLiteral("anna"));
    ASSERT_TRUE(Sync(anna).Ok);
    TQozFile *ben = Participant(QStringLiteral("ben"));
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok);
    const QString annaId = anna->FileGUID();
    ASSERT_EQ(Folder(QStringLiteral("*.usr")).size(), 2);

    anna->StopCloudSync();
    EXPECT_TRUE(anna->SyncPath().isEmpty());
    EXPECT_FALSE(anna->HasSyncFolder());
    EXPECT_EQ(Folder(QStringLiteral("*.usr")),
              QStringList{QStringLiteral("phrases_%1_0.usr").arg(ben->FileGUID())});
    EXPECT_NE(anna->FileGUID(), annaId);
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT networkpath FROM files")).toString(), QString());
    EXPECT_EQ(OneOn(anna, QStringLiteral("SELECT COUNT(*) FROM syncedchanges")).toInt(), 0);
    TAnyDBData users;
    ASSERT_EQ(users.OpenUsersDatabase(shared + QStringLiteral("/phrases_users.db"),
                                      QStringLiteral("ReadOnly"), QString(), false),
              0);
    users.Query.Open(QStringLiteral("SELECT uuid FROM users"));
    QStringList ids;
    for (; !users.Query.Eof(); users.Query.Next())
        ids << users.Query.AsString(0);
    EXPECT_EQ(ids, QStringList{ben->FileGUID()});
}

// The participants as the "Users" window lists them, and the masters.
TEST_F(CloudSync, ParticipantsAreListedAndTheMastersMoveWithTheirOtherRoleKept)
{
    auto [anna, ben] = AnnaAndBen({});
    // Ben applies a file of anna's; his answer tells her when.
    Add(anna, QStringLiteral("dear"));
    ASSERT_TRUE(Sync(anna).Ok);
    ASSERT_TRUE(Sync(ben).Ok);
    ASSERT_TRUE(Sync(anna).Ok);
    const QString a = anna->FileGUID(), b = ben->FileGUID();

    auto list = [](TQozFile *f) {
        QHash<QString, TSyncUserData> out;
        EXPECT_TRUE(f->ListSyncUsers([&](const TSyncUserData &u) { out.insert(u.UUID, u); }));
        return out;
    };
    QHash<QString, TSyncUserData> seen = list(anna);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[a].IsLocal && seen[a].IsMaster);
    EXPECT_FALSE(seen[b].IsLocal || seen[b].IsMaster);
    EXPECT_EQ(seen[a].User, anna->ClientIdentity());
    EXPECT_EQ(seen[b].AppVersion, TQozFile::ClientVersionNumber());
    EXPECT_EQ(seen[b].OS, 1); // "Linux" is not "Win"
    EXPECT_TRUE(seen[b].LinkTimeStamp.isValid());
    EXPECT_TRUE(seen[b].SyncTimeStamp.isValid()); // anna applied what ben sent
    EXPECT_TRUE(seen[a].SyncTimeStamp.isValid());
    // The other participant sees the same two, itself as the local one.
    seen = list(ben);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[b].IsLocal && !seen[b].IsMaster && seen[a].IsMaster);
    EXPECT_FALSE(fx.NewFile(QStringLiteral("lone"))->ListSyncUsers([](const TSyncUserData &) {}));

    auto masterBits = [&]() {
        TAnyDBData users;
        EXPECT_EQ(users.OpenUsersDatabase(shared + QStringLiteral("/phrases_users.db"),
                                          QStringLiteral("ReadOnly"), QString(), false),
                  0);
        users.Query.Open(QStringLiteral("SELECT uuid, ismaster FROM users"));
        QHash<QString, int> bits;
        for (; !users.Query.Eof(); users.Query.Next())
            bits.insert(users.Query.AsString(0), int(users.Query.AsInteger(1)));
        return bits;
    };
    // Configuration master and sync master on one participant: 3; moving
    // either role keeps the other one where it is.
    ASSERT_TRUE(anna->SetSyncConfig(a));
    EXPECT_EQ(masterBits(), (QHash<QString, int>{{a, 3}, {b, 0}}));
    EXPECT_EQ(anna->ConfigUUID(), a);
    EXPECT_TRUE(anna->SetSyncMaster(b));
    EXPECT_EQ(masterBits(), (QHash<QString, int>{{a, 2}, {b, 1}}));
    EXPECT_TRUE(anna->SetSyncConfig(b));
    EXPECT_EQ(masterBits(), (QHash<QString, int>{{a, 0}, {b, 3}}));
    EXPECT_TRUE(anna->SetSyncMaster(a));
    EXPECT_EQ(masterBits(), (QHash<QString, int>{{a, 1}, {b, 2}}));
    EXPECT_FALSE(anna->SetSyncMaster(QStringLiteral("not-an-id")));

    // The configuration master publishes its settings; the others load them.
    const QString settings = fx.Path(QStringLiteral("config.xml"));
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><config><General Paste=\"2\"/></config>");
    }
    QStringList handed;
    FileServices().SharedConfig = [&](TQozFile *, const QString &text, const QString &) {
        handed << text;
    };
    EXPECT_FALSE(anna->SaveSyncConfig(settings)); // anna is not the configuration master
    EXPECT_TRUE(ben->SaveSyncConfig(settings));
    const QString published = shared + QStringLiteral("/phrases_config_%1.xml").arg(b);
    EXPECT_TRUE(QFileInfo::exists(published));
    EXPECT_FALSE(ben->LoadSyncConfig()); // the publisher does not load its own
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(anna->LoadSyncConfig());
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed[0].contains(QStringLiteral("Paste=\"2\"")));
    QFile::remove(published);
    EXPECT_FALSE(anna->LoadSyncConfig());
    ASSERT_EQ(handed.size(), 2);
    EXPECT_TRUE(handed[1].isEmpty()); // the file is missing: an empty text
    // No configuration master: 3 and 2 lose the bit, the previous master's
    // shared file goes.
    ASSERT_TRUE(ben->SaveSyncConfig(settings));
    ASSERT_TRUE(anna->SetSyncConfig(b));
    EXPECT_TRUE(anna->SetSyncConfig(QString()));
    EXPECT_EQ(masterBits(), (QHash<QString, int>{{a, 1}, {b, 0}}));
    EXPECT_FALSE(QFileInfo::exists(published));
    FileServices().SharedConfig = nullptr;
}

TEST_F(CloudSync, ARemovedParticipantConnectsAfreshOnItsNextRun)
{
    auto [anna, ben] = AnnaAndBen({QStringLiteral("dear")});
    const QString b = ben->FileGUID();
    const QString config = shared + QStringLiteral("/phrases_config_%1.xml").arg(b);
    QFile(config).open(QIODevice::WriteOnly);

    EXPECT_TRUE(anna->ForceUnLinkUser(b));
    EXPECT_EQ(Folder(QStringLiteral("*.usr")),
              QStringList{QStringLiteral("phrases_%1_0.usr").arg(anna->FileGUID())});
    EXPECT_FALSE(QFileInfo::exists(config));
    int listed = 0;
    anna->ListSyncUsers([&](const TSyncUserData &) { ++listed; });
    EXPECT_EQ(listed, 1);

    TRun r = Sync(ben);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_TRUE(Logged(QStringLiteral("Restore from Hub"))) << fx.log.join(u'\n').toStdString();
    EXPECT_EQ(Descriptions(ben), QStringList{QStringLiteral("dear")});
    listed = 0;
    anna->ListSyncUsers([&](const TSyncUserData &) { ++listed; });
    EXPECT_EQ(listed, 2);
}

TEST_F(CloudSync, ANewLocalCopyTakesTheFirstFreeNameAndCloudFoldersAreKnown)
{
    const QString saved = FileServices().DataFolder;
    FileServices().DataFolder = fx.Path(QStringLiteral("data")) + u'/';
    QDir().mkpath(FileServices().DataFolder);
    EXPECT_EQ(QFileInfo(TQozFile::GenerateLocalSyncFilePath()).fileName(),
              QStringLiteral("sync.qozdb"));
    for (const char *name : {"sync.qozdb", "sync2.qozdb"})
        QFile(FileServices().DataFolder + QLatin1String(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(QFileInfo(TQozFile::GenerateLocalSyncFilePath()).fileName(),
              QStringLiteral("sync3.qozdb"));
    FileServices().DataFolder = saved;

    const struct {
        const char *path;
        int kind;
        bool cloud;
    } cases[] = {
        {"/home/u/Dropbox/phrases.qzp", ftLocal, true},
        {"/home/u/OneDrive/work/phrases.qzp", ftLocal, true},
        {"/home/u/Google Drive/phrases.qzp", ftLocal, true},
        {"/home/u/icloudDRIVE/phrases.qzp", ftLocal, true},
        {"/home/u/Documents/phrases.qzp", ftLocal, false},
        {"/home/u/MyDropBoxes/phrases.qzp", ftLocal, false},
        {"/srv/share/OneDrive/phrases.qzp", ftNetwork, false},
    };
    for (const auto &c : cases) {
        TQozFile *f = fx.NewFile(QStringLiteral("cloud"));
        f->SetLocation(QString::fromUtf8(c.path), c.kind, true, false);
        EXPECT_EQ(f->IsCloudFile(), c.cloud) << c.path;
    }
}

} // namespace
