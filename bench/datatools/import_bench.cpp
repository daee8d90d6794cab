// Imports of other programs' files against their own smaller runs: a hotkey
// script of 10,000 hotstrings (made active) against one of 1,000, and table
// rows into a local phrase file at 100,000 rows against 1,000. The goal is a
// per-item cost that does not grow with the size; read the items-per-second
// figures of the same run against each other.
#include "datatools/main_data_tools.h"

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/services.h"

#include "phrasedata/nodes.h"
#include "phrasedata/test_doubles.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace bvx;

namespace
{

QTemporaryDir &Dir()
{
    static QTemporaryDir d;
    return d;
}

// A phrase tree with the program's own trigger registry behind it (the
// fixture's recording one keeps a list meant for a test's few nodes).
struct TTree {
    test::TreeFixture Fixture;
    TEventMonitor Monitor;
    TTriggerRegistrySink Sink{Monitor};
    TTree() { Services().triggers = &Sink; }
    ~TTree()
    {
        // The nodes go with the fixture, before the registry.
        Fixture.main.reset();
    }
};

QString Script(int Count)
{
    const QString path = Dir().filePath(QStringLiteral("hotstrings%1.ahk").arg(Count));
    if (QFile::exists(path))
        return path;
    QByteArray text = "; generated\r\n";
    for (int i = 0; i < Count; ++i) {
        text += "::ab" + QByteArray::number(i) + "::expansion number " + QByteArray::number(i);
        text += (i % 3 == 0) ? " ; comment\r\n" : "\r\n";
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void BM_HotkeyScriptImport(benchmark::State &State)
{
    const int count = int(State.range(0));
    const QString file = Script(count);
    for (auto _ : State) {
        State.PauseTiming();
        auto t = std::make_unique<TTree>();
        TMainDataTools tools;
        State.ResumeTiming();
        TCustomQozData *made = tools.ImportAutoHotkeyFile(file, t->Fixture.file, true, true);
        benchmark::DoNotOptimize(made);
        State.PauseTiming();
        if (!made || made->AsFolder()->Count() != count)
            State.SkipWithError("not every hotstring was imported");
        t.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * count);
}
BENCHMARK(BM_HotkeyScriptImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TableRowsIntoLocalFile(benchmark::State &State)
{
    const int count = int(State.range(0));
    // Description, text, autotext and a folder cell that changes every 500 rows.
    std::vector<QStringList> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("Row %1").arg(i), QStringLiteral("Text of row %1").arg(i),
                        QStringLiteral("r%1").arg(i), QString(), QStringLiteral("F%1").arg(i / 500)});
    const TTableFieldMap map{0, 1, 2, 3, 4};
    for (auto _ : State) {
        State.PauseTiming();
        auto t = std::make_unique<TTree>();
        TMainDataTools tools;
        State.ResumeTiming();
        const int made = tools.ImportRows(
            t->Fixture.file, map, true, [&rows](int R, int C) { return rows[size_t(R)].value(C); }, count, 0);
        State.PauseTiming();
        if (made != count)
            State.SkipWithError("not every row was imported");
        t.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * count);
}
BENCHMARK(BM_TableRowsIntoLocalFile)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
