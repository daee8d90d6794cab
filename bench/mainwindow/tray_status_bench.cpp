// What runs on every focus change and window switch: the status line for
// the focused phrase in a window whose files hold 1k or 100k phrases, and
// the tray icon's refresh beside the re-read of the program in front, on a
// stand-in window system whose front window changes between two programs.
#include "bench_window.h"
#include "expansion/output_ports.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "window_home.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

// Two programs take turns in front: window 1 an editor, window 2 a terminal.
struct TTwoWindows : TOutputWindows {
    QString WindowTitle(TWnd W) override
    {
        return W == 1 ? QStringLiteral("Notes") : QStringLiteral("Shell");
    }
    QString WindowExe(TWnd W) override
    {
        return W == 1 ? QStringLiteral("editor") : QStringLiteral("terminal");
    }
    QString WindowClass(TWnd W) override
    {
        return W == 1 ? QStringLiteral("Editor") : QStringLiteral("Terminal");
    }
    bool ForceForeground(TWnd) override { return true; }
    TWnd ActivateForInput(TWnd W, int, bool, bool, bool) override { return W; }
    uint32_t KeyboardLayout(TWnd) override { return 0x0409; }
    void Delay(int) override {}
};

struct TWindowWith : bench::TBenchWindow {
    TTwoWindows Windows;
    explicit TWindowWith(int Phrases) : TBenchWindow(Phrases)
    {
        Wnd->Expansion().OutWindows = &Windows;
    }
    ~TWindowWith() { Wnd->Expansion().OutWindows = &SystemOutputWindows(); }
    // The other program comes to the front.
    void Switch()
    {
        uint64_t &front = Wnd->Expansion().Road().WndBeforePopup;
        front = front == 1 ? 2 : 1;
    }
};

void BM_UpdateStatusBar(benchmark::State &State)
{
    TWindowWith w(int(State.range(0)));
    for (auto _ : State)
        w.Wnd->StatusBar().UpdateStatusBar();
    State.counters["phrases"] = double(State.range(0));
}
BENCHMARK(BM_UpdateStatusBar)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_UpdateTargetWindow(benchmark::State &State)
{
    TWindowWith w(1000);
    for (auto _ : State) {
        w.Switch();
        w.Wnd->Target().UpdateTargetWindow();
    }
}
BENCHMARK(BM_UpdateTargetWindow)->Unit(benchmark::kMicrosecond);

void BM_UpdateTrayIconAndTargetWindow(benchmark::State &State)
{
    TWindowWith w(1000);
    for (auto _ : State) {
        w.Switch();
        w.Wnd->Target().UpdateTargetWindow();
        w.Wnd->Tray().UpdateTrayIcon();
    }
}
BENCHMARK(BM_UpdateTrayIconAndTargetWindow)->Unit(benchmark::kMicrosecond);

} // namespace
