// The result list of a broad search: ordering the found items by their
// compare path (links through their targets, each once) and filling the
// list's model, for 10k and 20k results.
#include "bench_main_file.h"
#include "common/offscreen_app.h" // bench/
#include "popupmenu/find_box.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

using namespace bvx;

namespace
{

constexpr int kFound = 20000;

struct TFoundItems : bench::TBenchMainFile {
    std::vector<TCustomQozData *> Found; // in the order a search finds them
    TFoundItems() : TBenchMainFile(QStringLiteral("Found"))
    {
        TCustomQozFolder *file = File->AsFolder();
        Main->BeginUpdate();
        // 200 folders of 100 phrases: paths differ early and late.
        for (int f = 0; f < 200; ++f) {
            TCustomQozFolder *folder =
                file->InsertNew(file->LastChild(), dtFolder,
                                QStringLiteral("Folder %1").arg((f * 37) % 200), QString(), false)
                    ->AsFolder();
            for (int i = 0; i < kFound / 200; ++i)
                Found.push_back(folder->InsertNew(
                    folder->LastChild(), dtPhrase,
                    QStringLiteral("Phrase %1").arg((i * 7919) % 1000), QString(), false));
        }
        Main->EndUpdate();
        std::shuffle(Found.begin(), Found.end(), std::mt19937(42));
    }
};

TFoundItems &Data()
{
    static TFoundItems data;
    return data;
}

void BM_SearchListItems(benchmark::State &State)
{
    const std::vector<TCustomQozData *> found(Data().Found.begin(),
                                              Data().Found.begin() + State.range(0));
    TSearchResultModel model;
    for (auto _ : State) {
        model.SetItems(TMainPopups::SearchListItems(found));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SearchListItems)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

// The action states for the focused phrase (run on every focus change) in a
// window whose files hold 1k or 100k phrases.
#include "bench_window.h"
#include "mainwindow/ribbon/action_states.h"

#include <QApplication>

namespace
{

using TWindowWith = bench::TBenchWindow;

void BM_UpdateMenuStates(benchmark::State &State)
{
    TWindowWith w(int(State.range(0)));
    for (auto _ : State)
        w.Wnd->ActionStates().UpdateMenuStates(TPhraseViews::ttPhrasesTree, w.Focused);
    State.counters["phrases"] = double(State.range(0));
}
BENCHMARK(BM_UpdateMenuStates)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
