// Building a folder's menu entries.

#include "phrasedata/test_doubles.h" // from tests/, on the include path

#include <benchmark/benchmark.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// A main file without tree views: the cost is the menu's, not the tree's.
class MenuBenchMain : public TestMainFile {
public:
    TreeAdapter *ParentPhraseTree() override { return nullptr; }
    TreeAdapter *ParentDirTree() override { return nullptr; }
};

// NewFolderMenu of a folder with N entries: phrases with autotexts, every
// hundredth a subfolder with three phrases.
void BM_NewFolderMenu(benchmark::State &state)
{
    const int n = int(state.range(0));
    TreeFixture t;
    MenuBenchMain main;
    main.AfterConstruction();
    auto *file = static_cast<TestFile *>(main.Add(dtFile, QStringLiteral("Bench"), QString(), false));
    auto *root = static_cast<TCustomQozFolder *>(
        file->InsertNew(nullptr, dtFolder, QStringLiteral("Root"), QString(), false));
    TCustomQozData *last = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 99) {
            auto *f = static_cast<TCustomQozFolder *>(
                root->InsertNew(last, dtFolder, QStringLiteral("Folder %1").arg(i), QString(), false));
            for (int k = 0; k < 3; ++k)
                f->InsertNew(f->LastChild(), dtPhrase, QStringLiteral("Sub %1").arg(k), QString(), false);
            last = f;
        } else {
            auto *p = static_cast<TQozData *>(
                root->InsertNew(last, dtPhrase, QStringLiteral("Phrase %1").arg(i), QString(), false));
            p->SetTmpAutotext(QStringLiteral("ab%1").arg(i));
            last = p;
        }
    }
    main.UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
    for (auto _ : state) {
        TExPopupMenu menu;
        root->NewFolderMenu(&menu.Items(), QString(), QString(), true, false);
        benchmark::DoNotOptimize(menu.Items().ChildCount());
    }
    // Seconds per entry.
    state.counters["per_entry"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NewFolderMenu)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
