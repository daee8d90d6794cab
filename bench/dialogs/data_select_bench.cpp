// The item picker over a tree of 100,000 items: building its tree, the first
// filter, and narrowing a filter, each beside a bare baseline.

#include "common/offscreen_app.h"    // bench/
#include "phrasedata/test_doubles.h" // from tests/, on the include path

#include "dialogs/data_select.h"
#include "foundation/text_scanning.h"
#include "ui/search_edit.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{

// 1,000 folders of 99 phrases; descriptions of two to four words of 3 to 8
// letters, so a two-letter term matches a few per cent of them.
struct PickerTree {
    TreeFixture t;
    // Folders and phrases in one flat list, 1,000 + 1,000 * 99 = 100,000 pointers into the tree
    // held by t, usable only while those nodes exist.
    std::vector<TCustomQozData *> nodes;
    PickerTree()
    {
        // The fixed seed gives the same descriptions in every run, so the number of matches, and
        // with it the work timed, stays comparable between runs.
        QRandomGenerator rng(42);
        auto word = [&] {
            QString w;
            // The upper limit of bounded is excluded: 3 + (0 to 5) gives 3 to 8 letters.
            const int n = 3 + int(rng.bounded(6));
            for (int i = 0; i < n; ++i)
                w += QChar(u'a' + int(rng.bounded(26)));
            return w;
        };
        auto desc = [&] {
            QStringList words;
            const int n = 2 + int(rng.bounded(3));
            for (int i = 0; i < n; ++i)
                words << word();
            return words.join(QLatin1Char(' '));
        };
        for (int f = 0; f < 1000; ++f) {
            TQozFolder *folder = t.Folder(t.file, desc());
            nodes.push_back(folder);
            for (int p = 0; p < 99; ++p)
                nodes.push_back(t.Phrase(folder, desc()));
        }
    }
};

// Built on the first call and then shared, so a benchmark must leave the nodes unchanged for those
// after it. The callers ask for it before their timed loop, which keeps the building out of their
// figures.
PickerTree &Tree()
{
    bench::OffscreenApp();
    static PickerTree tree;
    return tree;
}

// Calls the timer's handler directly, because no event loop runs here to fire it; the search is
// thus done inside the caller's timing, without the typing delay.
void Search(TDataSelectDlg &D, const QString &Text)
{
    D.FindEdit->SetText(Text);
    D.DelayTimerTimer();
}

void BM_BareFilterLoop(benchmark::State &State)
{
    PickerTree &tree = Tree();
    // The descriptions are copied out beforehand, so the loop times the text searches alone,
    // without the walk over the nodes.
    std::vector<QString> descs;
    for (TCustomQozData *d : tree.nodes)
        descs.push_back(d->Description());
    for (auto _ : State) {
        int hits = 0;
        for (const QString &d : descs)
            hits += PosTextNoEsc(u"ab", d) > 0 ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    State.counters["items"] = double(descs.size());
}
BENCHMARK(BM_BareFilterLoop)->Unit(benchmark::kMillisecond);

void BM_PickerFirstFilter(benchmark::State &State)
{
    PickerTree &tree = Tree();
    TDataSelectDlg d;
    d.SetRootData(tree.t.main.get(), nullptr, atAny, false, false, false, false);
    // The tree is built before the loop; its cost belongs to BM_PickerBuildTree.
    d.EnsureTree();
    for (auto _ : State) {
        Search(d, QStringLiteral("ab"));
        State.PauseTiming();
        // Back to no filter while the clock is stopped, so that each round filters from the full
        // tree and never sets a text that is already there.
        Search(d, QString());
        State.ResumeTiming();
    }
    State.counters["results"] = d.ResultCount();
}
BENCHMARK(BM_PickerFirstFilter)->Unit(benchmark::kMillisecond);

// Reaches "abc" from an empty filter, the figure to hold against BM_PickerNarrowAbToAbc, which
// reaches the same text from "ab".
void BM_PickerFreshFilterAbc(benchmark::State &State)
{
    PickerTree &tree = Tree();
    TDataSelectDlg d;
    d.SetRootData(tree.t.main.get(), nullptr, atAny, false, false, false, false);
    d.EnsureTree();
    for (auto _ : State) {
        Search(d, QStringLiteral("abc"));
        State.PauseTiming();
        Search(d, QString());
        State.ResumeTiming();
    }
}
BENCHMARK(BM_PickerFreshFilterAbc)->Unit(benchmark::kMillisecond);

void BM_PickerNarrowAbToAbc(benchmark::State &State)
{
    PickerTree &tree = Tree();
    TDataSelectDlg d;
    d.SetRootData(tree.t.main.get(), nullptr, atAny, false, false, false, false);
    d.EnsureTree();
    for (auto _ : State) {
        State.PauseTiming();
        // The round before ended at "abc". Clearing first makes "ab" a fresh filter again, and
        // only the step from "ab" to "abc" is timed.
        Search(d, QString());
        Search(d, QStringLiteral("ab"));
        State.ResumeTiming();
        Search(d, QStringLiteral("abc"));
    }
}
BENCHMARK(BM_PickerNarrowAbToAbc)->Unit(benchmark::kMillisecond);

void BM_BareWalkAndRows(benchmark::State &State)
{
    PickerTree &tree = Tree();
    for (auto _ : State) {
        QStandardItemModel model;
        QStandardItem *root = model.invisibleRootItem();
        // A std::function, since the lambda has to call itself by name for the subfolders.
        std::function<void(TCustomQozFolder *, QStandardItem *)> walk = [&](TCustomQozFolder *f,
                                                                            QStandardItem *parent) {
            // Starts at the children, so the folder passed in first gets no row of its own.
            for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
                auto *item = new QStandardItem(c->Description());
                // The parent takes ownership of the item; all rows are freed with the model at the
                // end of the round, which is part of the time measured.
                parent->appendRow(item);
                if (TCustomQozFolder *sub = c->AsFolder())
                    walk(sub, item);
            }
        };
        walk(tree.t.main.get(), root);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_BareWalkAndRows)->Unit(benchmark::kMillisecond);

// Creating the dialog and handing it the root are timed together with the tree, as each round
// needs a dialog that has none yet.
void BM_PickerBuildTree(benchmark::State &State)
{
    PickerTree &tree = Tree();
    for (auto _ : State) {
        TDataSelectDlg d;
        d.SetRootData(tree.t.main.get(), nullptr, atAny, false, false, false, false);
        d.EnsureTree();
        benchmark::DoNotOptimize(d.SelectedData());
        State.PauseTiming();
        {
            TDataSelectDlg *gone = &d;
            benchmark::DoNotOptimize(gone);
        }
        State.ResumeTiming();
    }
}
BENCHMARK(BM_PickerBuildTree)->Unit(benchmark::kMillisecond);

} // namespace
