// Loading an item's trigger list, which runs on each selection of an item.
#include "common/offscreen_app.h" // bench/
#include "expansion/event_monitor.h"
#include "expansion/trigger_list_frame.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// An item with Count abbreviations; the list loads them all.
void BM_TriggersFrameLoad(benchmark::State &State)
{
    bvx::bench::OffscreenApp();
    bvx::TEventMonitor monitor;
    monitor.SetSchedulerThreaded(false);
    int node = 0;
    for (int i = 0; i < State.range(0); ++i) {
        auto t = monitor.GetTriggerOfType(bvx::etAutotext, &node);
        static_cast<bvx::TAutotextEvent *>(t.get())->AValue = QStringLiteral("abbr%1").arg(i);
        monitor.WaitForTrigger(t.release());
    }
    bvx::TTriggersFrame list(nullptr, &monitor);
    list.resize(700, 300);
    // Shown, as under the editor; each selection's load ends with the events it
    // posted (polish, layout) handled, as the program's event loop does
    // before the next selection.
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : State) {
        list.Load(&node, QString(), nullptr, 1, nullptr);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list.SectionCount());
    }
}
BENCHMARK(BM_TriggersFrameLoad)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace
