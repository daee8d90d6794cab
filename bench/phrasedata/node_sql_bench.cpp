// Node rows of an SQLite phrase database: loading a large tree, saving many
// phrases and renumbering positions, each against the raw statements it runs.
// The raw figures replay the statements the node code sent (recorded once by
// a wrapper around the SQLite client) straight to the client.

#include "phrasedata_sql/sql_file.h" // from tests/, on the include path

#include "database/db_backend.h"
#include "common/sqlite_recorder.h" // from bench/
#include "phrasedata/file_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/sql_rows.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace bvx;
using namespace bvx::test;
using namespace bvx::bench;

namespace {

void Replay(const std::vector<Statement> &log, bool transaction) { bench::Replay(LastBackend(), log, transaction); }

// One SQLite phrase database for the whole program.
struct Database {
    QTemporaryDir dir;
    TAnyDBData db;
    Database()
    {
        InstallRecordingSQLite();
        const QString path = dir.path() + QStringLiteral("/bench.qozdb");
        auto open = [&](bool create) {
            return db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtSQLite, create,
                                          true, {}, QString(), QString(), QString(), false);
        };
        if (open(true) == 0 && !db.Database.Connected())
            open(false);
    }
    QString FileKey()
    {
        db.Query.Open(QStringLiteral("SELECT id FROM data WHERE datatype = 2"));
        const QString key = db.Query.AsString(0);
        db.Query.Close();
        return key;
    }
    // A folder with phrases below the file, in one transaction.
    QString AddFolder(const QString &parent, const QString &name, int phrases, int pos)
    {
        QString folder;
        InsertDataRow(db.Query, name, QString(), parent, -1, -1, pos, 3, true, folder);
        for (int i = 0; i < phrases; ++i) {
            QString key;
            InsertDataRow(db.Query, QStringLiteral("phrase %1").arg((i * 7919) % phrases), QString(), folder,
                          -1, -1, i, 4, true, key);
        }
        return folder;
    }
    void Commit()
    {
        if (db.Transaction.Active())
            db.Transaction.Commit();
    }
};

Database &DB()
{
    static Database d;
    return d;
}

// The tree used by one benchmark: 1000 folders of 49 phrases, or one folder of 10k.
enum class Shape { Wide, OneFolder };

QString ShapeRoot(Shape shape)
{
    static QString wide, one;
    QString &root = shape == Shape::Wide ? wide : one;
    if (root.isEmpty()) {
        Database &d = DB();
        d.db.Transaction.StartTransaction();
        const QString fileKey = d.FileKey();
        if (shape == Shape::Wide) {
            root = d.AddFolder(fileKey, QStringLiteral("wide"), 0, 0);
            for (int i = 0; i < 1000; ++i)
                d.AddFolder(root, QStringLiteral("folder %1").arg(i), 49, i);
        } else {
            root = d.AddFolder(fileKey, QStringLiteral("one"), 10000, 1);
        }
        d.Commit();
    }
    return root;
}

// A main file without tree views, as while a file loads before it is shown.
class BenchMain : public TestMainFile {
public:
    TreeAdapter *ParentPhraseTree() override { return nullptr; }
    TreeAdapter *ParentDirTree() override { return nullptr; }
};

// A fresh tree over the database with one of the shapes loaded.
struct Loaded {
    TreeFixture t;
    BenchMain main;
    SQLFile *file;
    TCustomQozFolder *root = nullptr;
    explicit Loaded(Shape shape, bool load = true)
    {
        const QString key = ShapeRoot(shape);
        main.AfterConstruction();
        file = AddSQLFile(main, DB().db);
        // No registry: the nodes' trigger work is not what is measured.
        Services().triggers = nullptr;
        if (load)
            Load(key);
    }
    void Load(const QString &key)
    {
        file->loading = true;
        file->LoadSQLChildren(false);
        file->loading = false;
        root = dynamic_cast<TCustomQozFolder *>(file->GetDataByID(key));
    }
};

void BM_LoadSQLChildren(benchmark::State &state)
{
    ShapeRoot(Shape::Wide);
    ShapeRoot(Shape::OneFolder);
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<Loaded>(Shape::Wide, false);
        state.ResumeTiming();
        tree->Load(ShapeRoot(Shape::Wide));
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = 1000 * 50 + 2;
}

void BM_LoadSQLChildrenRaw(benchmark::State &state)
{
    ShapeRoot(Shape::OneFolder);
    std::vector<Statement> log;
    {
        Loaded tree(Shape::Wide, false);
        LastBackend()->log = &log;
        tree.Load(ShapeRoot(Shape::Wide));
        LastBackend()->log = nullptr;
    }
    for (auto _ : state)
        Replay(log, false);
    state.counters["statements"] = double(log.size());
}

// Every phrase of the 10k folder saved again, in one transaction that the
// node saves share.
void SaveAll(TCustomQozFolder *root, TDBQuery &q)
{
    sqlrows::TNodeTransaction tx(&q, false);
    for (TCustomQozData *c = root->FirstChild(); c; c = c->NextData()) {
        c->DataModified = true;
        c->SaveAllSQL(false);
    }
    tx.Commit();
}

void BM_SaveAllSQL(benchmark::State &state)
{
    Loaded tree(Shape::OneFolder);
    for (TCustomQozData *c = tree.root->FirstChild(); c; c = c->NextData())
        c->CheckSQLLoaded(true);
    for (auto _ : state)
        SaveAll(tree.root, DB().db.Query);
    state.counters["phrases"] = tree.root->Count();
}

void BM_SaveAllSQLRaw(benchmark::State &state)
{
    Loaded tree(Shape::OneFolder);
    for (TCustomQozData *c = tree.root->FirstChild(); c; c = c->NextData())
        c->CheckSQLLoaded(true);
    std::vector<Statement> log;
    LastBackend()->log = &log;
    SaveAll(tree.root, DB().db.Query);
    LastBackend()->log = nullptr;
    for (auto _ : state)
        Replay(log, true);
    state.counters["statements"] = double(log.size());
}

// The child order reversed, so that every stored position changes.
void Reverse(TCustomQozFolder *f)
{
    std::vector<TCustomQozData *> nodes;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        nodes.push_back(c);
    for (TCustomQozData *c : nodes)
        f->Remove(c);
    f->SetAddMode(amNoUpdate);
    for (TCustomQozData *c : nodes)
        f->InsertAfter(nullptr, c, false, false, false);
    f->SetAddMode(amAdd);
}

void BM_FixPositionsSQL(benchmark::State &state)
{
    Loaded tree(Shape::OneFolder);
    for (auto _ : state) {
        state.PauseTiming();
        Reverse(tree.root);
        state.ResumeTiming();
        tree.root->FixPositionsSQL();
    }
    state.counters["children"] = tree.root->Count();
}

void BM_FixPositionsSQLRaw(benchmark::State &state)
{
    Loaded tree(Shape::OneFolder);
    std::vector<Statement> forward, backward;
    for (auto *log : {&forward, &backward}) {
        Reverse(tree.root);
        LastBackend()->log = log;
        tree.root->FixPositionsSQL();
        LastBackend()->log = nullptr;
    }
    // Only the updates: the plain prepared loop, alternating so rows change.
    auto updates = [](std::vector<Statement> &log) {
        std::erase_if(log, [](const Statement &s) { return !s.sql.startsWith(QLatin1String("UPDATE")); });
    };
    updates(forward);
    updates(backward);
    bool flip = false;
    for (auto _ : state) {
        Replay(flip ? backward : forward, true);
        flip = !flip;
    }
    state.counters["statements"] = double(forward.size());
}

BENCHMARK(BM_LoadSQLChildren)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadSQLChildrenRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveAllSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveAllSQLRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FixPositionsSQL)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_FixPositionsSQLRaw)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
