// Expansion with the real program, measured where the user sees it: from the
// XTest press of the blank after an abbreviation until the target shows the
// whole phrase, and whether it shows it exactly. Short, 1,000-character and
// Unicode phrases, typed by keys and pasted. Run under a private display
// (xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/bench_e2e
// --benchmark_filter=Exact).
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_phrases.h"
#include "e2e/e2e_session.h"
#include "tools/text_target_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{


double Percentile(std::vector<double> V, double P)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    return V[std::min(V.size() - 1, size_t(P * double(V.size() - 1) + 0.5))];
}

struct TPhraseCase {
    const char *abbreviation;
    QString text;
};

// Args: phrase (0 "btw", 1 1,000 characters, 2 Unicode mix), route (0 typed, 1 pasted).
void BM_ExactExpansion(benchmark::State &State)
{
    static int argc = 1;
    static char name[] = "bench_e2e";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        State.SkipWithError("no display");
        return;
    }
    const TPhraseCase phrases[] = {{"btw", QStringLiteral("by the way")},
                                   {"lng", SpellingWords(1000)},
                                   {"mix", UnicodeMix()}};
    const TPhraseCase &phrase = phrases[State.range(0)];
    const bool pasted = State.range(1) == 1;
    QTemporaryDir data;
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("bench.qzp")),
                                         {{QLatin1String(phrase.abbreviation), phrase.text}},
                                         data.path() + u'/');
    // A new user's settings apart from the route: typed up to 5,000
    // characters, or everything pasted.
    TProgramSession session(list, pasted ? QStringLiteral("<UseClbFrom>1</UseClbFrom>")
                                         : QStringLiteral("<UseClbFrom>5000</UseClbFrom>"));
    if (list.isEmpty() || !session.Start(QStringLiteral(BVX_PROGRAM)) ||
        !session.WaitLog(QStringLiteral("Main window ready")) || !session.WaitLog(QStringLiteral("Hook Ready"))) {
        State.SkipWithError("program did not start");
        return;
    }
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), true);
    TKeyboard keys;
    if (!target.Focus(false) || !keys.Open()) {
        State.SkipWithError("no target");
        return;
    }
    keys.SetActiveWindow(target.Window());
    const QString expected = phrase.text + u' ';
    std::vector<double> ms;
    int exact = 0;
    for (auto _ : State) {
        State.PauseTiming();
        const qsizetype runs = qsizetype(ms.size());
        bool ok = WaitFor([&] { return session.LogText().count(QLatin1String("UnBlocking keyboard")) >= runs; });
        ok = ok && target.Clear();
        for (const char *k = phrase.abbreviation; *k && ok; ++k) {
            keys.Type(*k);
            ok = target.Wait([&] { return target.LineLength() == int(k - phrase.abbreviation) + 1; });
        }
        if (!ok) {
            State.SkipWithError("abbreviation not typed");
            break;
        }
        State.ResumeTiming();
        QElapsedTimer t;
        t.start();
        keys.Type(' ');
        // Complete: the target's text has the phrase's length (then compared).
        const bool shown = target.Wait([&] { return target.LineLength() >= expected.size(); }, 30000);
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        State.PauseTiming();
        if (!shown) {
            State.SkipWithError("phrase not shown");
            break;
        }
        ms.push_back(elapsed);
        target.Get();
        exact += target.Line() == expected;
        State.ResumeTiming();
    }
    State.counters["p50_ms"] = Percentile(ms, 0.50);
    State.counters["p95_ms"] = Percentile(ms, 0.95);
    State.counters["chars_per_s"] = ms.empty() ? 0 : 1000.0 * double(expected.size()) / Percentile(ms, 0.50);
    State.counters["exact_pct"] = ms.empty() ? 0 : 100.0 * exact / double(ms.size());
}
BENCHMARK(BM_ExactExpansion)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"phrase", "pasted"})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

} // namespace
