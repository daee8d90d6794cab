// The caret pop-up of found items: PopupDataList over 1,000 phrases (a
// common abbreviation prefix) — entries made, ordered, sorted and the menu
// opened offscreen — against building the same entries alone.
#include "common/offscreen_app.h" // bench/
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "window_home.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

constexpr int kItems = 1000;

struct TFoundItems {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    QList<TCustomQozData *> Items;
    TFoundItems()
    {
        bench::OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        TQozFile *file = Home.AddFile(*Wnd, QStringLiteral("Bench"), QStringLiteral("bench.qzp"));
        TMainFile &main = Wnd->PhraseFiles()->MainFile();
        main.BeginUpdate();
        TCustomQozFolder *folder = file->InsertNew(file->LastChild(), dtFolder,
                                                   QStringLiteral("Replies"), QString(), false)
                                       ->AsFolder();
        for (int i = 0; i < kItems; ++i)
            Items << folder->InsertNew(folder->LastChild(), dtPhrase,
                                       QStringLiteral("reply %1").arg(i), QString(), false);
        main.EndUpdate();
        test::SettleEvents();
    }
};

TFoundItems &Found()
{
    static TFoundItems f;
    return f;
}

void BM_PopupDataList1000(benchmark::State &state)
{
    TFoundItems &f = Found();
    TExPopupMenu *menu = f.Wnd->PopupCommands().CursorPopup();
    int shown = 0;
    for (auto _ : state) {
        f.Wnd->PopupCommands().PopupDataList(100, 100, menu, f.Items, QString(), QString(), 0);
        shown = menu->Items().ChildCount();
        state.PauseTiming();
        f.Wnd->PopupCommands().ClosePopupMenu();
        test::SettleEvents();
        state.ResumeTiming();
    }
    if (shown != kItems)
        state.SkipWithError("not every item shown");
    state.counters["entries"] = shown;
}
BENCHMARK(BM_PopupDataList1000)->Unit(benchmark::kMillisecond);

// The bare work: each item's entry made and filled, added to a menu root.
void BM_BuildEntriesAlone1000(benchmark::State &state)
{
    TFoundItems &f = Found();
    int built = 0;
    for (auto _ : state) {
        TExMenuItem root;
        for (TCustomQozData *d : f.Items) {
            std::unique_ptr<TExCustomMenuItem> e = d->GenMenuItem(false);
            d->UpdatePopupItem(e.get(), false);
            root.InsertLast(std::move(e));
        }
        built = root.ChildCount();
        benchmark::DoNotOptimize(built);
    }
    if (built != kItems)
        state.SkipWithError("not every entry built");
    state.counters["entries"] = built;
}
BENCHMARK(BM_BuildEntriesAlone1000)->Unit(benchmark::kMillisecond);

} // namespace
