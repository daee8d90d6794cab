// Building, linking, sorting and the XML of large phrase trees.

#include "phrasedata/test_doubles.h" // from tests/, on the include path

#include "phrasedata/node_xml.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// A main file without tree views, as while a file loads before it is shown.
class BenchMain : public TestMainFile {
public:
    TreeAdapter *ParentPhraseTree() override { return nullptr; }
    TreeAdapter *ParentDirTree() override { return nullptr; }
};

struct BenchTree {
    TreeFixture t;
    BenchMain main;
    TestFile *file;
    BenchTree()
    {
        main.AfterConstruction();
        file = static_cast<TestFile *>(main.Add(dtFile, QStringLiteral("Bench"), QString(), false));
    }
};

long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void Fill(TCustomQozFolder *folder, int n)
{
    for (int i = 0; i < n; ++i)
        folder->Add(dtPhrase, QStringLiteral("Phrase %1").arg((i * 7919) % n), QString(), false);
}

void BM_BuildAndFree(benchmark::State &state)
{
    const int n = int(state.range(0));
    double rssPerPhrase = 0;
    double heapPerPhrase = 0;
    for (auto _ : state) {
        BenchTree tree;
        // Freed memory of an earlier round would be reused without growing
        // the resident size, so it is given back first.
        malloc_trim(0);
        const long before = ResidentBytes();
        const size_t heapBefore = mallinfo2().uordblks;
        Fill(tree.file, n);
        rssPerPhrase = std::max(rssPerPhrase, double(ResidentBytes() - before) / n);
        heapPerPhrase = double(mallinfo2().uordblks - heapBefore) / n;
        tree.file->Clear();
    }
    state.counters["ns_per_node"] =
        benchmark::Counter(double(n) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rss_bytes_per_phrase"] = rssPerPhrase;
    state.counters["heap_bytes_per_phrase"] = heapPerPhrase;
}
BENCHMARK(BM_BuildAndFree)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertRemoveAtEnd(benchmark::State &state)
{
    BenchTree tree;
    Fill(tree.file, int(state.range(0)));
    auto node = CreateNode(dtPhrase, &tree.main, tree.file, tree.file, QStringLiteral("x"), QString());
    TCustomQozData *x = node.release();
    for (auto _ : state) {
        tree.file->InsertAfter(tree.file->LastChild(), x, false, true, false);
        tree.file->Remove(x);
    }
    delete x;
}
BENCHMARK(BM_InsertRemoveAtEnd)->Arg(1000)->Arg(100000);

void BM_SortChildren(benchmark::State &state)
{
    BenchTree tree;
    Fill(tree.file, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        tree.file->Sort(true, false, 0, 0); // reversed, so every round sorts again
        state.ResumeTiming();
        tree.file->Sort(false, false, 0, 0);
    }
}
BENCHMARK(BM_SortChildren)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StdSortSameKeys(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<QString> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(QStringLiteral("Phrase %1").arg((i * 7919) % n));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> work = keys;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortSameKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteXml(benchmark::State &state)
{
    BenchTree tree;
    Fill(tree.file, int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString xml = tree.file->ChildrenToXML();
        bytes += xml.size() * 2;
        benchmark::DoNotOptimize(xml.constData());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteXml)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadXml(benchmark::State &state)
{
    QString xml;
    {
        BenchTree tree;
        Fill(tree.file, int(state.range(0)));
        xml = tree.file->ChildrenToXML();
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<BenchTree>();
        tree->file->loading = true;
        state.ResumeTiming();
        ParseFolderXML(xml, tree->file);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
        bytes += xml.size() * 2;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadXml)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
