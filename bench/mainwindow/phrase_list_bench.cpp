// Listing and sorting a large folder in the phrase list against a bare
// model of the same rows, and the memory the rows take over the node tree.
#include "bench_main_file.h"
#include "mainwindow/trees/tree_models.h"

#include <QAbstractListModel>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <numeric>

using namespace bvx;

namespace
{

constexpr int kRows = 20000;

struct TLargeFolder : bench::TBenchMainFile {
    TCustomQozFolder *Folder = nullptr;
    TLargeFolder() : TBenchMainFile(QStringLiteral("Imported"))
    {
        Folder = File->AsFolder()->InsertNew(nullptr, dtFolder, QStringLiteral("Large"), QString(), false)->AsFolder();
        Main->BeginUpdate();
        for (int i = 0; i < kRows; ++i) {
            TCustomQozData *p = Folder->InsertNew(Folder->LastChild(), dtPhrase,
                                                  QStringLiteral("phrase %1").arg((i * 7919) % kRows),
                                                  QString(), false);
            p->SetModDate(QDateTime::fromMSecsSinceEpoch(qint64(i) * 1000, Qt::UTC));
        }
        Main->EndUpdate();
    }
};

TLargeFolder &Data()
{
    static TLargeFolder data;
    return data;
}

// The baseline: the rows as plain pointers inserted in one go.
class TBareModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &P = {}) const override { return P.isValid() ? 0 : int(fRows.size()); }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    void Fill(TCustomQozFolder *F)
    {
        beginResetModel();
        fRows.clear();
        endResetModel();
        beginInsertRows({}, 0, F->Count() - 1);
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData())
            fRows.push_back(c);
        endInsertRows();
    }
    std::vector<TCustomQozData *> fRows;
};

void BM_BareInsertRows(benchmark::State &State)
{
    TBareModel m;
    for (auto _ : State) {
        m.Fill(Data().Folder);
        benchmark::DoNotOptimize(m.rowCount());
    }
}
BENCHMARK(BM_BareInsertRows)->Unit(benchmark::kMillisecond);

void BM_ListFolder(benchmark::State &State)
{
    TFolderContentsModel m;
    for (auto _ : State) {
        m.SetFolder(nullptr);
        m.SetFolder(Data().Folder);
        benchmark::DoNotOptimize(m.rowCount());
    }
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

// Sorting by precomputed keys, the least any sort of these rows costs.
void BM_StableSortKeys(benchmark::State &State)
{
    const int column = int(State.range(0));
    std::vector<TPhraseRow> rows;
    for (TCustomQozData *c = Data().Folder->FirstChild(); c; c = c->NextData())
        rows.push_back({c, nullptr, false});
    std::vector<TSortKey> keys;
    for (const TPhraseRow &r : rows)
        keys.push_back(PhraseSortKey(r, column));
    for (auto _ : State) {
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
            const TSortKey &a = keys[size_t(A)], &b = keys[size_t(B)];
            return a.IsText ? CompareTextAZ(a.Text, b.Text) < 0 : a.Number < b.Number;
        });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_StableSortKeys)->Arg(0)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_SortListColumn(benchmark::State &State)
{
    const int column = int(State.range(0));
    TFolderContentsModel m;
    m.SetFolder(Data().Folder);
    bool descending = false;
    for (auto _ : State) {
        m.SortRows(column, descending);
        descending = !descending;
        benchmark::DoNotOptimize(m.rowCount());
    }
}
BENCHMARK(BM_SortListColumn)->Arg(0)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// Heap bytes per listed row the first time a folder is listed.
void BM_RowMemory(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto m = std::make_unique<TFolderContentsModel>();
        const size_t before = mallinfo2().uordblks;
        State.ResumeTiming();
        m->SetFolder(Data().Folder);
        State.PauseTiming();
        const size_t after = mallinfo2().uordblks;
        State.counters["bytes_per_row"] = double(after - before) / kRows;
        m.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_RowMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
