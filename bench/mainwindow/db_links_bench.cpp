// Links to 1,000 phrases of a MariaDB phrase database made in one pass by the
// window, into a folder of their own, against the same statements sent bare
// through the file's query (work table, its rows, the room for the block, the
// link rows and their rights). The links are deleted again outside the
// timing. Needs the server of scripts/test.d/20-mariadb.sh: source it with
// BVX_TEST_TMP set and run bvx_start_mariadb, so that BVX_TEST_MYSQL_* are
// exported; without them both benchmarks are skipped.
#include "bench_server_db.h"
#include "common/offscreen_app.h" // bench/
#include "foundation/text_encoding.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "window_home.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

constexpr int kTargets = 1000;

// The server database with a folder of target phrases and a folder for their links, shared by both
// benchmarks. The constructor works in stages and returns at the first failure with the reason in
// Error, leaving the later members null, so Ready must be asked before anything else is used.
struct TLinkedDatabase {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TMainFile *Main = nullptr;
    TQozFile *File = nullptr;
    TCustomQozFolder *Targets = nullptr, *Links = nullptr;
    QList<TCustomQozData *> Items;
    QString Error;

    TLinkedDatabase()
    {
        bench::OffscreenApp();
        Home.Prepare();
        const QString path = bench::MariaDBClientDatabase(QStringLiteral("bvx_links_"), Error);
        if (path.isEmpty())
            return;
        Wnd = Home.StartWindow();
        Main = &Wnd->PhraseFiles()->MainFile();
        File = static_cast<TQozFile *>(Main->InsertNew(
            Main->LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        File->SetLocation(QStringLiteral("0%1|").arg(dtMySQL) + path, ftSQL, true, false);
        if (!File->SQLConnected()) {
            Error = File->LastDBError();
            return;
        }
        Targets = Folder(QStringLiteral("targets"));
        Links = Folder(QStringLiteral("links"));
        Main->BeginUpdate();
        // The two brackets are nested: the file's changes end before the main file's update does.
        // All 1,000 phrases are made inside them.
        File->BeginChanges(false);
        for (int i = 0; i < kTargets; ++i) {
            auto *p = static_cast<TQozPhrase *>(
                Targets->InsertNew(Targets->LastChild(), dtPhrase,
                                   QStringLiteral("phrase %1").arg(i), QString(), false));
            p->SetData(QStringLiteral("The text of phrase %1, a line of ordinary length.").arg(i),
                       {}, false, false, {}, {}, nullptr, nullptr, {});
            // Each target needs its row in the data table, because the bare statements build the
            // links by joining that table on the target's id.
            p->SaveAllSQL(true);
            Items << p;
        }
        File->EndChanges();
        Main->EndUpdate();
        Main->AcceptChanges();
    }

    // Saves the folder at once, since its id is the pid under which rows are stored, counted and
    // deleted.
    TCustomQozFolder *Folder(const QString &Name)
    {
        auto *f = File->InsertNew(File->LastChild(), dtFolder, Name, QString(), false)->AsFolder();
        f->SaveAllSQL(true);
        return f;
    }

    // The links of the last run go, from the database and from memory.
    void DropLinks()
    {
        // The rows go first, in one statement by parent id, then the nodes in memory. After a bare
        // run there are rows but no nodes, and the loop below ends at once; before the first run
        // there is neither.
        TDBQuery *q = File->Query2();
        sqlrows::Prepared(q, QStringLiteral("DELETE FROM data WHERE pid = :pid"));
        q->SetParam(QStringLiteral("pid"), Links->IDStr());
        q->ExecSQL();
        sqlrows::CommitIfActive(q);
        Main->BeginUpdate();
        while (TCustomQozData *c = Links->LastChild())
            c->Delete(true);
        Main->EndUpdate();
    }

    // Counts what the database holds, whatever the window has in memory. The value 2 in atexttype
    // is the one the bare INSERT writes into its link rows.
    int StoredLinks()
    {
        TDBQuery *q = File->Query2();
        sqlrows::Prepared(
            q, QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid AND atexttype = 2"));
        q->SetParam(QStringLiteral("pid"), Links->IDStr());
        q->Open();
        const int n = q->Eof() ? 0 : int(q->AsInteger(0));
        q->Close();
        // Ends a transaction that is still active after the select, so that it does not reach into
        // the next measured part.
        sqlrows::CommitIfActive(q);
        return n;
    }
};

TLinkedDatabase &Data()
{
    // Never destroyed: the window outlives the benchmarks' application object.
    static auto *data = new TLinkedDatabase;
    return *data;
}

// Called before the timed loop. Without a server, File is still null and Error says why; the
// benchmark is then reported as skipped with that text.
bool Ready(benchmark::State &State, TLinkedDatabase &D)
{
    if (!D.Error.isEmpty() || !D.File) {
        State.SkipWithError(D.Error.toStdString().c_str());
        return false;
    }
    return true;
}

void BM_CreateLinksSQLMariaDB(benchmark::State &State)
{
    TLinkedDatabase &d = Data();
    if (!Ready(State, d))
        return;
    for (auto _ : State) {
        State.PauseTiming();
        // The cleaning comes before the run, not after it, so each pass starts with an empty
        // folder, even if an earlier benchmark left its links there.
        d.DropLinks();
        State.ResumeTiming();
        const int made = d.Wnd->NewItems().CreateLinksSQL(d.File, 1, nullptr, d.Links, &d.Items);
        State.PauseTiming();
        // Three counts must agree on 1,000: what the call returned, the nodes in the folder and
        // the rows in the database. The check runs with the clock stopped.
        const bool ok =
            made == kTargets && d.Links->Count() == kTargets && d.StoredLinks() == kTargets;
        // The clock runs again before the next pass, whose PauseTiming expects it to be running.
        State.ResumeTiming();
        if (!ok) {
            State.SkipWithError("not every link made");
            break;
        }
    }
}
BENCHMARK(BM_CreateLinksSQLMariaDB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLinkStatementsMariaDB(benchmark::State &State)
{
    using sqlrows::Prepared;
    TLinkedDatabase &d = Data();
    if (!Ready(State, d))
        return;
    const QString pid = d.Links->IDStr();
    for (auto _ : State) {
        State.PauseTiming();
        d.DropLinks();
        State.ResumeTiming();
        TDBQuery *q = d.File->Query2();
        // A temporary table lasts as long as its connection, and the same query serves every pass,
        // so one left behind would make the CREATE fail.
        Prepared(q, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS dupids"))->ExecSQL();
        Prepared(q,
                 QStringLiteral("CREATE TEMPORARY TABLE dupids (newid VARCHAR(36), id VARCHAR(36), "
                                "pid VARCHAR(36), pos INT)"))
            ->ExecSQL();
        // Raised before each use, so the positions run from 0 to 999 in the order of Items.
        int pos = -1;
        for (TCustomQozData *t : std::as_const(d.Items)) {
            Prepared(
                q,
                QStringLiteral(
                    "INSERT INTO dupids (newid, id, pid, pos) VALUES (:newid, :id, :pid, :pos)"));
            q->SetParam(QStringLiteral("newid"), NewGUIDString());
            q->SetParam(QStringLiteral("id"), t->IDStr());
            q->SetParam(QStringLiteral("pid"), pid);
            q->SetParam(QStringLiteral("pos"), ++pos);
            q->ExecSQL();
        }
        // Makes room at the start of the folder: with s = -1 and n = 1000, a row at position 0
        // would move to 1000, leaving 0 to 999 for the new block. The folder has just been
        // emptied, so no row changes here, but the statement is sent all the same.
        Prepared(q, QStringLiteral("UPDATE data SET pos = pos + :n WHERE pid = :pid AND pos > :s"));
        q->SetParam(QStringLiteral("n"), kTargets);
        q->SetParam(QStringLiteral("pid"), pid);
        q->SetParam(QStringLiteral("s"), -1);
        q->ExecSQL();
        // Makes all the link rows in one statement. Owner, color, icon, type and description are
        // copied from the target; the new id, parent and position come from the work table, and
        // the target's id goes into allowedapps. The inner join yields nothing for a target
        // without a row, which the count at the end would show.
        Prepared(
            q,
            QStringLiteral(
                "INSERT INTO data (id, pid, owner, color, icon, pos, datatype, `desc`, atexttype, "
                "allowedapps) SELECT dupids.newid, dupids.pid, owner, color, icon, dupids.pos, "
                "datatype, `desc`, 2, dupids.id FROM data INNER JOIN dupids ON (dupids.id = "
                "data.id)"))
            ->ExecSQL();
        // Each pair is a table and its key column. The first one becomes INSERT INTO datausers
        // SELECT dupids.newid, uid, rights FROM datausers and so on, with the table name filled in
        // at three places. A link thus gets a copy of every rights row of its target.
        for (const char *pair : {"datausers uid", "dataworkgroups wid", "datadomains did"}) {
            const QStringList p = QString::fromLatin1(pair).split(u' ');
            Prepared(q,
                     QStringLiteral(
                         "INSERT INTO %1 SELECT dupids.newid, %2, rights FROM %1 INNER JOIN dupids "
                         "ON (dupids.id = %1.id)")
                         .arg(p[0], p[1]))
                ->ExecSQL();
        }
        Prepared(q, QStringLiteral("DROP TABLE dupids"))->ExecSQL();
        // The commit falls inside the measured time, as it is part of storing the links.
        sqlrows::CommitIfActive(q);
        State.PauseTiming();
        // Only the database is counted, since these statements make no nodes in memory.
        const bool ok = d.StoredLinks() == kTargets;
        State.ResumeTiming();
        if (!ok) {
            State.SkipWithError("not every link stored");
            break;
        }
    }
}
BENCHMARK(BM_BareLinkStatementsMariaDB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
