// A phrase database of 100,000 nodes as the program opens it: the whole load,
// a level switch over half of it, the rights filter of a large SELECT and the
// optimised delete of a large trash, each against the raw work it is made of
// (statements the program sent, recorded once and replayed to the client).
// The peak memory of a load is compared with the same tree read from a .qzp.

#include "file_fixture.h" // tests/phrasefiles, on the include path

#include "common/sqlite_recorder.h" // bench/
#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/db_file_store.h"

#include <benchmark/benchmark.h>

#include <QUuid>

#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace bvx;
using namespace bvx::test;
using namespace bvx::bench;

namespace {

constexpr int kFolders = 1000;
constexpr int kPerFolder = 99; // with the folders: 100,000 nodes
constexpr int kLevelNodes = 50000;
constexpr int kTrashItems = 10000;
constexpr int kSkips = 1000;

QString NewKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

long StatusKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// One database file for the whole program, filled with array statements.
struct Database {
    FileFixture fx;
    TDatabaseFileStore store;
    TQozFile *file = nullptr;
    QString path, qzp;
    QStringList nodeKeys;

    Database()
    {
        InstallRecordingSQLite();
        FileServices().database = &store;
        Services().triggers = nullptr; // the registry's work is not what is measured
        path = fx.Path(QStringLiteral("bench.qozdb"));
        file = fx.NewFile(QStringLiteral("Bench"));
        file->SetLocation(QStringLiteral("12|") + path, ftSQL, true, false);
        Fill();
        file->LoadFile(false);
    }

    // The same tree as a phrase archive, written when first asked for: the
    // archive reads every phrase's content row, which takes long in the
    // sanitizer build and only the memory comparison needs it.
    const QString &Archive()
    {
        if (qzp.isEmpty()) {
            qzp = fx.Path(QStringLiteral("bench.qzp"));
            FileFixture::WriteAll(qzp, file->SaveToArchiveBytes());
        }
        return qzp;
    }

    void Exec(const QString &sql, const std::vector<std::vector<QVariant>> &rows)
    {
        TDBQuery *q = file->Query();
        sqlrows::Prepared(q, sql);
        q->ExecArray(rows, 1000);
    }

    void Fill()
    {
        TDBQuery *q = file->Query();
        q->Transaction()->StartTransaction();
        const qint64 uid = file->UID();
        const QString root = file->GetIDStrNoReg();
        std::vector<std::vector<QVariant>> data, folders, levels, tags;
        int pos = 0;
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = NewKey();
            data.push_back({folder, root, uid, f, 3, QStringLiteral("Folder %1").arg(f)});
            folders.push_back({folder});
            for (int p = 0; p < kPerFolder; ++p, ++pos) {
                const QString key = NewKey();
                data.push_back({key, folder, uid, p, 4, QStringLiteral("Phrase %1").arg(pos)});
                if (pos < kLevelNodes)
                    levels.push_back({key, QStringLiteral("Zweite %1").arg(pos)});
                if (pos % 5 == 0)
                    tags.push_back({key, 1 + pos % 10});
                nodeKeys << key;
            }
        }
        Exec(QStringLiteral("INSERT INTO data (id, pid, owner, lastmoduser, pos, datatype, ") + sqlrows::kDesc +
                 QStringLiteral(") VALUES (:id, :pid, :o, :u, :pos, :t, :d)"),
             [&] {
                 std::vector<std::vector<QVariant>> rows;
                 for (auto &r : data)
                     rows.push_back({r[0], r[1], r[2], r[2], r[3], r[4], r[5]});
                 return rows;
             }());
        Exec(QStringLiteral("INSERT INTO folders (id) VALUES (:id)"), folders);
        Exec(QStringLiteral("INSERT INTO levels (lid, ") + sqlrows::kDesc + QStringLiteral(") VALUES (2, :d)"),
             {{QStringLiteral("Second")}});
        Exec(QStringLiteral("INSERT INTO datalevels (id, lid, ") + sqlrows::kDesc +
                 QStringLiteral(") VALUES (:id, 2, :d)"),
             levels);
        std::vector<std::vector<QVariant>> tagRows;
        for (int t = 1; t <= 10; ++t)
            tagRows.push_back({t, QStringLiteral("tag%1").arg(t)});
        Exec(QStringLiteral("INSERT INTO tags (tid, name) VALUES (:t, :n)"), tagRows);
        Exec(QStringLiteral("INSERT INTO taglevels (tid, lid, name) VALUES (:t, 1, :n)"), tagRows);
        Exec(QStringLiteral("INSERT INTO datatags (id, tid) VALUES (:id, :t)"), tags);
        CommitIfActive(*q);
    }
};

Database &DB()
{
    static Database d;
    return d;
}

// The statements a piece of program code sends on the file's connection.
template <class F>
std::vector<Statement> Recorded(F &&work)
{
    std::vector<Statement> log;
    RecordingBackend *b = LastBackend();
    b->log = &log;
    work();
    b->log = nullptr;
    return log;
}

// ---------------------------------------------------------------- opening

void BM_OpenDatabaseFile(benchmark::State &state)
{
    Database &d = DB();
    for (auto _ : state)
        d.file->LoadFile(false);
    state.counters["nodes"] = d.file->TotalCount();
}

// The tree's children loader and the raw tag and permission queries.
void BM_OpenDatabaseFileParts(benchmark::State &state)
{
    Database &d = DB();
    const auto tags = Recorded([&] { d.file->LoadSQLTags(QString()); });
    const auto perms = Recorded([&] { d.file->LoadSQLPermissions(QStringLiteral("1=1")); });
    for (auto _ : state) {
        state.PauseTiming();
        d.file->Clear(true);
        state.ResumeTiming();
        d.file->LoadSQLChildren(false);
        Replay(LastBackend(), tags, false);
        Replay(LastBackend(), perms, false);
    }
    d.file->LoadFile(false);
}

// Peak resident growth of one open, in a child process forked first.
long LoadPeakKiB(bool database)
{
    int fds[2];
    long peak = -1;
    if (pipe(fds) != 0)
        return peak;
    const pid_t pid = fork();
    if (pid == 0) {
        Database &d = DB();
        d.file->Clear(true);
        TQozFile *reader = d.file;
        if (!database) {
            reader = d.fx.NewFile(QStringLiteral("Reader"));
            reader->SetLocationPath(d.Archive());
        }
        malloc_trim(0);
        const long base = StatusKiB("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";
        reader->LoadFile(false);
        const long r = StatusKiB("VmHWM:") - base;
        (void)!write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    (void)!read(fds[0], &peak, sizeof peak);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return peak;
}

void BM_OpenPeakMemory(benchmark::State &state)
{
    DB().Archive(); // before the fork: each child would write its own
    long db = 0, archive = 0;
    for (auto _ : state) {
        db = LoadPeakKiB(true);
        archive = LoadPeakKiB(false);
    }
    state.counters["database_MiB"] = double(db) / 1024;
    state.counters["qzp_MiB"] = double(archive) / 1024;
    state.counters["ratio"] = archive > 0 ? double(db) / double(archive) : 0;
}

// ---------------------------------------------------------------- levels

void BM_LevelSwitch(benchmark::State &state)
{
    Database &d = DB();
    for (auto _ : state) {
        d.file->SetCurPhraseLevel(2);
        d.file->SetCurPhraseLevel(1);
    }
}

void BM_LevelSwitchRaw(benchmark::State &state)
{
    Database &d = DB();
    auto select = [](std::vector<Statement> log) {
        std::erase_if(log, [](const Statement &s) { return !s.sql.startsWith(QLatin1String("SELECT")); });
        return log;
    };
    const auto up = select(Recorded([&] { d.file->SetCurPhraseLevel(2); }));
    const auto down = select(Recorded([&] { d.file->SetCurPhraseLevel(1); }));
    for (auto _ : state) {
        Replay(LastBackend(), up, false);
        Replay(LastBackend(), down, false);
    }
}

// ---------------------------------------------------------------- rights

// All node rows of the file, under the user's rights or none.
void BM_PermissionSelect(benchmark::State &state)
{
    Database &d = DB();
    const bool filtered = state.range(0) != 0;
    const QString condition = filtered ? d.file->SQLPermissionString(QStringLiteral("owner"), false)
                                       : QStringLiteral("1=1");
    TDBQuery *q = d.file->Query();
    size_t rows = 0;
    for (auto _ : state) {
        sqlrows::Prepared(q, QStringLiteral("SELECT data.id, data.") + sqlrows::kDesc +
                                 QStringLiteral(" FROM data WHERE (") + condition + u')');
        q->Open();
        for (rows = 0; !q->Eof(); q->Next())
            ++rows;
        q->Close();
        CommitIfActive(*q);
    }
    state.counters["rows"] = double(rows);
}

// ---------------------------------------------------------------- trash

// Emptying a trash of 10k items: with 1k of them kept by the optimised
// delete, or all of them by the delete without skips.
void BM_EmptyTrash(benchmark::State &state)
{
    Database &d = DB();
    const bool skips = state.range(0) != 0;
    TDBQuery *q = d.file->Query();
    const QString trash = NewKey();
    {
        q->Transaction()->StartTransaction();
        d.Exec(QStringLiteral("INSERT INTO data (id, pid, owner, datatype, ") + sqlrows::kDesc +
                   QStringLiteral(") VALUES (:id, :pid, :o, 3, 'Trash')"),
               {{trash, d.file->GetIDStrNoReg(), d.file->UID()}});
        CommitIfActive(*q);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<QVariant>> items;
        QStringList keys;
        for (int i = 0; i < kTrashItems; ++i) {
            keys << NewKey();
            items.push_back({keys.back(), trash, d.file->UID(), i});
        }
        q->Transaction()->StartTransaction();
        d.Exec(QStringLiteral("INSERT INTO data (id, pid, owner, pos, datatype) VALUES (:id, :pid, :o, :p, 4)"),
               items);
        CommitIfActive(*q);
        if (skips) {
            d.file->StartOptimizedDelete();
            for (int i = 0; i < kSkips; ++i)
                d.file->AddOptimizedDeleteSkip(keys[i * (kTrashItems / kSkips)]);
        }
        state.ResumeTiming();
        if (skips) {
            d.file->ExecOptimizedDelete(QStringLiteral("pid = '%1'").arg(trash));
            d.file->EndOptimizedDelete();
        } else {
            DeleteDataItems(*d.file->Query2(), QStringLiteral("pid = '%1'").arg(trash), 0, 0, dtSQLite, {}, false);
        }
        state.PauseTiming();
        // What was kept goes too, outside the figure.
        sqlrows::Prepared(q, QStringLiteral("DELETE FROM data WHERE pid = :p"));
        q->SetParam(QStringLiteral("p"), trash);
        q->ExecSQL();
        CommitIfActive(*q);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenDatabaseFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenDatabaseFileParts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LevelSwitch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LevelSwitchRaw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PermissionSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmptyTrash)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
