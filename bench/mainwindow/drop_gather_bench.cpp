// Gathering the rows of a drop of 10,000 selected phrases (100 folders of
// 100) onto another folder, against walking the same selection and taking
// every row as it stands. The drop is a move, the drag a user starts
// without a key.
#include "bench_main_file.h"
#include "mainwindow/items/item_moves.h"

#include <benchmark/benchmark.h>

using namespace bvx;

namespace
{

constexpr int kFolders = 100, kPerFolder = 100;

struct TLargeSelection : bench::TBenchMainFile {
    QList<TCustomQozData *> Selected;
    TCustomQozFolder *Target = nullptr;
    TLargeSelection() : TBenchMainFile(QStringLiteral("Drops"))
    {
        Main->BeginUpdate();
        TCustomQozFolder *file = File->AsFolder();
        Target = file->InsertNew(nullptr, dtFolder, QStringLiteral("Target"), QString(), false)
                     ->AsFolder();
        TCustomQozData *prevFolder = Target;
        for (int f = 0; f < kFolders; ++f) {
            TCustomQozFolder *folder =
                file->InsertNew(prevFolder, dtFolder, QStringLiteral("F%1").arg(f), QString(),
                                false)
                    ->AsFolder();
            prevFolder = folder;
            TCustomQozData *prev = nullptr;
            for (int i = 0; i < kPerFolder; ++i) {
                prev = folder->InsertNew(prev, dtPhrase, QStringLiteral("p%1").arg(i), QString(),
                                         false);
                Selected << prev;
            }
        }
        Main->EndUpdate();
    }
};

TLargeSelection &Selection()
{
    static TLargeSelection s;
    return s;
}

void BM_GatherDropItems(benchmark::State &State)
{
    TLargeSelection &s = Selection();
    for (auto _ : State) {
        TItemMoves::TDropGather g =
            TItemMoves::GatherDropItems(s.Selected, TItemMoves::deMove, nullptr, s.Target);
        benchmark::DoNotOptimize(g.Items.data());
    }
    State.SetItemsProcessed(State.iterations() * s.Selected.size());
}
BENCHMARK(BM_GatherDropItems)->Unit(benchmark::kMillisecond);

// The same drop as a copy: no item is asked whether it may move.
void BM_GatherDropItemsCopy(benchmark::State &State)
{
    TLargeSelection &s = Selection();
    for (auto _ : State) {
        TItemMoves::TDropGather g =
            TItemMoves::GatherDropItems(s.Selected, TItemMoves::deCopy, nullptr, s.Target);
        benchmark::DoNotOptimize(g.Items.data());
    }
    State.SetItemsProcessed(State.iterations() * s.Selected.size());
}
BENCHMARK(BM_GatherDropItemsCopy)->Unit(benchmark::kMillisecond);

// The baseline: every selected row taken with its parent read, nothing decided.
void BM_WalkSelection(benchmark::State &State)
{
    TLargeSelection &s = Selection();
    for (auto _ : State) {
        QList<TCustomQozData *> items;
        TCustomQozFolder *parent = nullptr;
        for (TCustomQozData *d : s.Selected) {
            parent = d->ParentData();
            items << d;
        }
        benchmark::DoNotOptimize(parent);
        benchmark::DoNotOptimize(items.data());
    }
    State.SetItemsProcessed(State.iterations() * s.Selected.size());
}
BENCHMARK(BM_WalkSelection)->Unit(benchmark::kMillisecond);

} // namespace
