// Shared controls: the search box's suggestion filter, tag chip layout and
// Shift+End range selection in a large folder, each beside its baseline.
#include "ui/search_edit.h"
#include "ui/tag_view.h"
#include "ui/tree_routines.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Times three shared controls, with plain Qt loops or calls as baselines for the suggestion filter
// and the range selection. The filter and its baseline search the same generated history for the
// same term, and the two selection benchmarks start from the same reset tree, so their figures can
// be compared directly. Tag layout is measured for few and many tags in both modes. The
// QApplication uses the offscreen platform, which has to be set before the object is built.
QApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_ui_controls";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// 10,000 history entries of 3 to 12 letters; a 2-letter term matches ~1/676.
QStringList History()
{
    // The fixed seed yields the same entries on every call, so both filter benchmarks search
    // identical data.
    QRandomGenerator rng(7);
    QStringList out;
    for (int i = 0; i < 10000; ++i) {
        QString s;
        // bounded(10) gives 0 to 9, hence lengths of 3 to 12.
        const int len = 3 + int(rng.bounded(10));
        for (int c = 0; c < len; ++c)
            s += QChar(char16_t((c == 0 ? 'A' : 'a') + rng.bounded(26)));
        out << s;
    }
    return out;
}

// Entries start with a capital, so this term finds them only when case is ignored: "ab" matches
// "Abxyz".
const QString kTerm = QStringLiteral("ab");

void BM_SuggestionFilter(benchmark::State &state)
{
    App();
    bvx::TDropDownForm form;
    form.Items() = History();
    for (auto _ : state) {
        form.DoFilter(kTerm);
        benchmark::DoNotOptimize(form.SuggestionsCount());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SuggestionFilter);

// Baseline: a plain startsWith loop collecting the matches.
void BM_StartsWithLoop(benchmark::State &state)
{
    const QStringList history = History();
    for (auto _ : state) {
        QStringList rows;
        // The length test leaves out an entry equal to the term. Entries here have at least 3
        // letters against the term's 2, so it passes for each of them.
        for (const QString &e : history)
            if (e.size() > kTerm.size() && e.startsWith(kTerm, Qt::CaseInsensitive))
                rows << e;
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StartsWithLoop);

void BM_TagLayout(benchmark::State &state)
{
    App();
    const int n = int(state.range(0));
    bvx::TTagView view;
    view.SetSelectMode(state.range(1) != 0);
    view.resize(600, 21);
    QStringList tags;
    for (int i = 0; i < n; ++i)
        tags << QStringLiteral("tag %1").arg(i);
    view.SetTags(tags);
    for (auto _ : state) {
        view.DoLayout();
        benchmark::DoNotOptimize(view.LastVisibleTag);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Tags, mode (0 normal row, 1 wrapped select mode).
BENCHMARK(BM_TagLayout)->Args({10, 0})->Args({1000, 0})->Args({10, 1})->Args({1000, 1});

struct TBigFolder {
    QStandardItemModel model;
    QTreeView tree;
    QModelIndex folder;
    TBigFolder()
    {
        App();
        auto *f = new QStandardItem(QStringLiteral("Folder"));
        QList<QStandardItem *> rows;
        for (int i = 0; i < 10000; ++i)
            rows << new QStandardItem(QStringLiteral("Phrase %1").arg(i));
        // The rows are attached while the folder is still outside the model, so the model sees one
        // insertion instead of 10,000. It then owns the folder, which owns its rows.
        f->appendRows(rows);
        model.appendRow(f);
        tree.setModel(&model);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree.resize(400, 400);
        // A plain QModelIndex is enough here, as the model's rows do not change after this point.
        folder = model.index(0, 0);
        tree.expand(folder);
    }
    // Returns to one selected row, number 10, which is also the current one. NoUpdate moves the
    // current index without touching the selection. Both selection benchmarks include this cost in
    // their timing.
    void Reset()
    {
        QItemSelectionModel *sel = tree.selectionModel();
        sel->clearSelection();
        const QModelIndex f = model.index(10, 0, folder);
        sel->select(f, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->setCurrentIndex(f, QItemSelectionModel::NoUpdate);
    }
};

void BM_ExtendSiblingSelectionDown(benchmark::State &state)
{
    TBigFolder b;
    for (auto _ : state) {
        b.Reset();
        bvx::ExtendSiblingSelectionDown(&b.tree, QModelIndex());
    }
}
BENCHMARK(BM_ExtendSiblingSelectionDown);

// Baseline: the same reset and one QItemSelection of the range.
void BM_OneRangeSelection(benchmark::State &state)
{
    TBigFolder b;
    for (auto _ : state) {
        b.Reset();
        // Rows 10 to 9999 are 9,990 siblings, described by just two corner indexes.
        const QItemSelection range(b.model.index(10, 0, b.folder),
                                   b.model.index(9999, 0, b.folder));
        b.tree.selectionModel()->select(range,
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}
BENCHMARK(BM_OneRangeSelection);

} // namespace
