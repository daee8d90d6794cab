// Output into the test target application on a private Xvfb: characters per
// second by the key route (on the layout, through spare keys, and xdotool's
// default typing as the peer), and the paste latency by the clipboard.
#include "expansion/keybd.h"
#include "expansion/main_expansion.h"
#include "expansion/null_sink.h"
#include "foundation/clipboard.h"
#include "keyhook/own_input_tag.h"
#include "macros/macro_dispatch.h"
#include "platform/x11/x11_injector.h"
#include "tools/text_target_client.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <vector>

// X11 headers define names that clash with Qt's: last.
#include "keyhook/x11_test_support.h"

namespace bvx {
namespace {

// One display, one program and one target for all benchmarks.
struct TScene {
    test::TPrivateXvfb Xvfb;
    std::unique_ptr<QApplication> App;
    // The program's injector, closed before the display goes.
    std::unique_ptr<TX11Injector> Injector;
    std::unique_ptr<test::TTextTarget> Target;
    TScene()
    {
        if (Xvfb.Name().empty())
            return;
        setenv("DISPLAY", Xvfb.Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("LC_CTYPE", "en_US.UTF-8", 1);
        static int argc = 1;
        static char name[] = "bench_output";
        static char *argv[] = {name, nullptr};
        App = std::make_unique<QApplication>(argc, argv);
        Injector = TX11Injector::Open(Xvfb.Name());
        SetActiveInjector(Injector.get());
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
        Target = std::make_unique<test::TTextTarget>(QStringLiteral(BVX_TEXT_TARGET), true);
        if (!Target->Window() || !ForceForegroundWindow(Target->Window(), true) ||
            !Target->Focus(false))
            Target.reset();
    }
    ~TScene()
    {
        Target.reset();
        SetActiveInjector(nullptr);
        Injector.reset();
    }
    bool Ready() const { return Target != nullptr && Injector != nullptr; }
};

TScene &Scene()
{
    static TScene scene;
    return scene;
}

QString Repeat(const QString &pattern, int length)
{
    QString s;
    while (s.size() < length)
        s += pattern;
    s.truncate(length);
    return s;
}

// Types text key by key and counts until the target shows all of it.
void TypeInto(benchmark::State &state, const QString &text)
{
    TScene &scene = Scene();
    if (!scene.Ready()) {
        state.SkipWithError("no display or target");
        return;
    }
    for (auto _ : state) {
        scene.Target->Clear();
        QElapsedTimer clock;
        clock.start();
        TypeUnicodeTextPaced(text, 0, false, OwnInputTag);
        if (!scene.Target->Wait([&] { return scene.Target->LineLength() == text.size(); }, 60000)) {
            state.SkipWithError("text did not arrive");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    scene.Target->Get();
    if (scene.Target->Line() != text)
        state.SkipWithError("the target shows another text");
    state.counters["chars_per_s"] =
        benchmark::Counter(double(text.size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_TypeOnLayout(benchmark::State &state)
{
    TypeInto(state, Repeat(QStringLiteral("The quick brown fox, 0123456789; jumps over! "),
                           int(state.range(0))));
}
BENCHMARK(BM_TypeOnLayout)->Arg(2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TypeRemapped(benchmark::State &state)
{
    TypeInto(state, Repeat(QStringLiteral("\u20AC\u00E4\u00F6\u00FC\u00DF\u00F1\u00E7\u00A9\u00AE\u00B5"),
                           int(state.range(0))));
}
BENCHMARK(BM_TypeRemapped)->Arg(2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The peer: xdotool typing at its default delay.
void BM_XdotoolType(benchmark::State &state)
{
    TScene &scene = Scene();
    if (!scene.Ready()) {
        state.SkipWithError("no display or target");
        return;
    }
    const QString text = Repeat(QStringLiteral("The quick brown fox jumps "), int(state.range(0)));
    for (auto _ : state) {
        scene.Target->Clear();
        QElapsedTimer clock;
        clock.start();
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
        scene.Target->Wait([&] { return scene.Target->LineLength() == text.size(); }, 60000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["chars_per_s"] =
        benchmark::Counter(double(text.size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XdotoolType)->Arg(200)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// From entering PasteByClipboard until the target shows the text.
void BM_PasteLatency(benchmark::State &state)
{
    TScene &scene = Scene();
    if (!scene.Ready()) {
        state.SkipWithError("no display or target");
        return;
    }
    test::TNullMainWindowSink sink;
    TMainExpansion out(sink);
    MacroTargetWindow = scene.Target->Window();
    ClipboardBackupActive = false;
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state) {
        scene.Target->Clear();
        const QString text = Repeat(QStringLiteral("pasted text %1 ").arg(++round), 800);
        QElapsedTimer clock;
        clock.start();
        out.PasteByClipboard(text, {}, true, false, {}, {}, 0, nullptr, nullptr, {});
        if (!scene.Target->Wait([&] { return scene.Target->LineLength() == text.size(); })) {
            state.SkipWithError("paste did not arrive");
            return;
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ms.back() / 1e3);
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["p99_beyond_wait_ms"] = at(0.99) - 50;
}
BENCHMARK(BM_PasteLatency)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bvx
