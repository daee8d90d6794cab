// Menu engine speed: a recursive quick search per typed key over a large
// library, laying out a big folder against measuring its captions alone,
// and a full paint of 50 rows into the back buffer.

#include "common/offscreen_app.h" // bench/
#include "popupmenu/menu_layout.h"
#include "popupmenu/menu_painting.h"

#include <QApplication>
#include <QFontMetrics>

#include <benchmark/benchmark.h>

namespace bvx
{
namespace
{

// A root of Folders folders with Per entries each.
struct Library {
    TExPopupMenu menu;
    Library(int folders, int per)
    {
        // The search options are set before the tree is built and before Popup, so the menu opens
        // with them in place.
        menu.QuickSearchCount = 0;
        menu.QuickSearchRecursive = true;
        menu.QuickSearchMustStart = false;
        TExMenuItem &root = menu.Items();
        for (int f = 0; f < folders; ++f) {
            auto folder = std::make_unique<TExMenuItem>();
            folder->SetMenuText(QStringLiteral("Folder %1").arg(f));
            for (int i = 0; i < per; ++i) {
                auto e = std::make_unique<TExMenuItem>();
                // Topics repeat every 37 entries. With 10 entries per folder only i = 3 contains
                // "topic 3"; with 100 there are 17, since topics 30 to 36 contain it as well.
                e->SetMenuText(
                    QStringLiteral("phrase %1 about topic %2").arg(f * per + i).arg(i % 37));
                folder->InsertLast(std::move(e));
            }
            // The move hands the folder to the root and leaves the local pointer null, so its
            // entries have to be inserted first.
            root.InsertLast(std::move(folder));
        }
        menu.Popup(0, 0, 0, 0);
    }
};

void BM_RecursiveQuickSearchPerKey(benchmark::State &state)
{
    bench::OffscreenApp();
    // The argument is the total number of entries, split over 100 folders: 1000 gives 10 each,
    // 10000 gives 100.
    Library lib(100, int(state.range(0)) / 100);
    const QString query = QStringLiteral("topic 3");
    int n = 0;
    for (auto _ : state) {
        // One key: the query grows by a character, then starts again.
        const QString text = query.left(1 + n++ % int(query.size()));
        benchmark::DoNotOptimize(lib.menu.Items().RunQuickSearch(text));
    }
    state.SetLabel(std::to_string(state.range(0)) + " entries");
}
BENCHMARK(BM_RecursiveQuickSearchPerKey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The font and its metrics are initialised before the constructor body and need a running
// application, so callers invoke OffscreenApp() first. font must stay declared above fm, which is
// built from it.
struct BigFolder {
    TExPopupMenu menu;
    QFont font = QApplication::font("QMenu");
    QFontMetrics fm{font};
    TMenuMetrics metrics;
    BigFolder(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto e = std::make_unique<TExMenuItem>();
            e->SetMenuText(QStringLiteral("phrase number %1 of the folder").arg(i));
            e->SetCaption(1, QStringLiteral("[ab%1]").arg(i));
            menu.Items().InsertLast(std::move(e));
        }
        metrics.MenuTextHeight = fm.height();
    }
};

void BM_LayoutFromTop1000(benchmark::State &state)
{
    bench::OffscreenApp();
    BigFolder b(1000);
    TLayoutInput in;
    in.AvailableHeight = 100000; // every row laid out
    for (auto _ : state) {
        // Widths come from the same font metrics that BM_MeasureCaptions1000 uses, so the
        // difference between the two is the layout's own work.
        TLevelLayout l = LayoutFromTop(b.menu.Items(), b.metrics, in,
                                       [&](const QString &s) { return b.fm.horizontalAdvance(s); });
        benchmark::DoNotOptimize(l.ClientWidth);
    }
}
BENCHMARK(BM_LayoutFromTop1000)->Unit(benchmark::kMicrosecond);

void BM_MeasureCaptions1000(benchmark::State &state)
{
    bench::OffscreenApp();
    BigFolder b(1000);
    for (auto _ : state) {
        // Reset on each pass, which measures two captions for each of 1000 entries, 2000 in all,
        // and keeps the widest.
        int w = 0;
        for (int i = 0; i < b.menu.Items().ChildCount(); ++i) {
            auto *e = static_cast<TExMenuItem *>(b.menu.Items().ChildMenu(i));
            w = std::max(w, b.fm.horizontalAdvance(e->Caption(0)));
            w = std::max(w, b.fm.horizontalAdvance(e->Caption(1)));
        }
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_MeasureCaptions1000)->Unit(benchmark::kMicrosecond);

void BM_FullPaint50Rows(benchmark::State &state)
{
    bench::OffscreenApp();
    BigFolder b(50);
    TLayoutInput in;
    in.AvailableHeight = 100000;
    // Layout, selection and colours are prepared once, so the loop times painting alone.
    TLevelLayout l = LayoutFromTop(b.menu.Items(), b.metrics, in,
                                   [&](const QString &s) { return b.fm.horizontalAdvance(s); });
    b.menu.Popup(0, 0, 0, 0);
    b.menu.Items().SelectChild(10, false, false);
    const TMenuColours c = ResolveColours(b.menu, b.menu.Items());
    // Starts as a null image. It and the paint state live outside the loop, so later passes begin
    // with what earlier ones left in them.
    QImage buffer;
    TPaintState s;
    for (auto _ : state) {
        PaintLevel(buffer, b.menu.Items(), l, b.metrics, c, b.font, s);
        // constBits() reads the pixels without detaching, so no image copy is added to the time.
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_FullPaint50Rows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bvx
