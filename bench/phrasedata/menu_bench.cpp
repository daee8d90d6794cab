// Building a folder's menu entries.

#include "phrasedata/test_doubles.h" // from tests/, on the include path

#include "phrasedata/node_xml.h"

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

// A phrase file holding one folder of N entries: phrases with an autotext and
// a short text, every hundredth a subfolder with three phrases. The nodes are
// read from node XML as a file is loaded, so they lie in memory as they do in
// the program, not in the order a test would insert them.
struct MenuTree {
    TreeFixture t;
    MenuBenchMain main;
    TCustomQozFolder *root = nullptr;

    explicit MenuTree(int n)
    {
        main.AfterConstruction();
        const QString xml = SourceXML(n);
        auto *file =
            static_cast<TestFile *>(main.Add(dtFile, QStringLiteral("Bench"), QString(), false));
        file->loading = true;
        ParseFolderXML(xml, file);
        file->loading = false;
        root = file->FirstChild()->AsFolder();
        // The trigger registry hands each phrase its autotext (shared text).
        for (TCustomQozData *c = root->FirstChild(); c; c = c->NextData())
            if (TQozData *d = c->AsData(); d && !c->IsFolder())
                d->SetTmpAutotext(d->FirstAutotext());
        main.UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
    }

    QString SourceXML(int n)
    {
        auto *file =
            static_cast<TestFile *>(main.Add(dtFile, QStringLiteral("Source"), QString(), false));
        auto *folder = static_cast<TCustomQozFolder *>(
            file->InsertNew(nullptr, dtFolder, QStringLiteral("Root"), QString(), false));
        auto phrase = [](TCustomQozFolder *f, const QString &desc) {
            auto *p = static_cast<TQozPhrase *>(
                f->InsertNew(f->LastChild(), dtPhrase, desc, QString(), false));
            p->SetDataStream(QStringLiteral("Text of ") + desc, {}, false, false, {}, {}, nullptr,
                             nullptr, {});
            return p;
        };
        for (int i = 0; i < n; ++i) {
            if (i % 100 == 99) {
                auto *f = static_cast<TCustomQozFolder *>(folder->InsertNew(
                    folder->LastChild(), dtFolder, QStringLiteral("Folder %1").arg(i), QString(),
                    false));
                for (int k = 0; k < 3; ++k)
                    phrase(f, QStringLiteral("Sub %1").arg(k));
            } else {
                phrase(folder, QStringLiteral("Phrase %1").arg(i))
                    ->SetAutotext(QStringLiteral("ab%1").arg(i));
            }
        }
        QString xml = file->ChildrenToXML();
        file->Clear();
        return xml;
    }
};

void PerEntry(benchmark::State &state)
{
    state.counters["per_entry"] = benchmark::Counter(
        double(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// NewFolderMenu of the folder; the entries are freed outside the timing.
void BM_NewFolderMenu(benchmark::State &state)
{
    MenuTree tree(int(state.range(0)));
    for (auto _ : state) {
        auto menu = std::make_unique<TExPopupMenu>();
        tree.root->NewFolderMenu(&menu->Items(), QString(), QString(), true, false);
        benchmark::DoNotOptimize(menu->Items().ChildCount());
        state.PauseTiming();
        menu.reset();
        state.ResumeTiming();
    }
    PerEntry(state);
}
BENCHMARK(BM_NewFolderMenu)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with the entries freed in the timing: a menu's whole life.
void BM_NewFolderMenuAndFree(benchmark::State &state)
{
    MenuTree tree(int(state.range(0)));
    for (auto _ : state) {
        TExPopupMenu menu;
        tree.root->NewFolderMenu(&menu.Items(), QString(), QString(), true, false);
        benchmark::DoNotOptimize(menu.Items().ChildCount());
    }
    PerEntry(state);
}
BENCHMARK(BM_NewFolderMenuAndFree)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

