// The running program on the display: from the delimiter key to the whole
// phrase in the target application, and the start with a 1,000-phrase file.
// Run under a display (scripts/bench starts one; by hand: xvfb-run -a
// -s "-screen 0 1280x1024x24" build-rel/bench/bench_e2e).
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "tools/text_target_client.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{

QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_e2e";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

double Percentile(std::vector<double> V, double P)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    return V[std::min(V.size() - 1, size_t(P * double(V.size() - 1) + 0.5))];
}

// A phrase of 25 characters on the key route: from the press of the blank
// after its abbreviation until the target shows the phrase and the blank.
void BM_KeyRouteToTarget(benchmark::State &State)
{
    App();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        State.SkipWithError("no display");
        return;
    }
    const QString phrase = QStringLiteral("Kind regards, Anna Berger"); // 25 characters
    QTemporaryDir data;
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("bench.qzp")),
                                         {{QStringLiteral("kr"), phrase}}, data.path() + u'/');
    // Blanks count before an abbreviation: the target is cleared behind the
    // program's back, so the program's text of the window runs on.
    TProgramSession session(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"));
    if (list.isEmpty() || !session.Start(QStringLiteral(BVX_PROGRAM)) ||
        !session.WaitLog(QStringLiteral("Phrase files loaded: 1 files, 1 autotexts")) ||
        !session.WaitLog(QStringLiteral("Main window ready"))) {
        State.SkipWithError("program did not start");
        return;
    }
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    if (!target.Focus(false) || !keys.Open()) {
        State.SkipWithError("no target");
        return;
    }
    keys.SetActiveWindow(target.Window());
    std::vector<double> ms;
    for (auto _ : State) {
        State.PauseTiming();
        // The previous run has ended in the program (keyboard given back).
        const qsizetype runs = qsizetype(ms.size());
        bool ok = WaitFor([&] {
            return session.LogText().count(QLatin1String("UnBlocking keyboard")) >= runs;
        });
        ok = ok && target.Clear();
        for (const char *part : {"k", "kr"}) {
            keys.Type(part[strlen(part) - 1]);
            ok = ok && target.WaitLine(QLatin1String(part));
        }
        if (!ok) {
            State.SkipWithError("abbreviation not typed");
            break;
        }
        State.ResumeTiming();
        QElapsedTimer t;
        t.start();
        keys.Type(' ');
        if (!target.WaitLine(phrase + u' ')) {
            State.SkipWithError("phrase not shown");
            break;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // The program's log of the runs, for the breakdown by its time stamps.
    if (const QString path = qEnvironmentVariable("BVX_BENCH_LOG"); !path.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(session.LogText().toUtf8());
    }
    State.counters["p50_ms"] = Percentile(ms, 0.50);
    State.counters["p95_ms"] = Percentile(ms, 0.95);
    State.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_KeyRouteToTarget)->Iterations(40)->Unit(benchmark::kMillisecond);

// From the program's start to "Application is ready" with a phrase file of
// 1,000 phrases opened at start.
void BM_ColdStartWith1000Phrases(benchmark::State &State)
{
    App();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        State.SkipWithError("no display");
        return;
    }
    QTemporaryDir data;
    std::vector<TPhraseSpec> phrases;
    for (int i = 0; i < 1000; ++i)
        phrases.push_back({QStringLiteral("ab%1").arg(i),
                           QStringLiteral("Phrase number %1 with a sentence of ordinary length.").arg(i)});
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("thousand.qzp")), phrases,
                                         data.path() + u'/');
    if (list.isEmpty()) {
        State.SkipWithError("phrase file not written");
        return;
    }
    for (auto _ : State) {
        State.PauseTiming();
        auto session = std::make_unique<TProgramSession>(list, QString());
        State.ResumeTiming();
        const bool started = session->Start(QStringLiteral(BVX_PROGRAM)) &&
                             session->WaitLog(QStringLiteral("Application is ready"));
        State.PauseTiming();
        if (!started ||
            !session->LogText().contains(QStringLiteral("Phrase files loaded: 1 files, 1000 autotexts"))) {
            State.SkipWithError("program did not start with the phrases");
            break;
        }
        session.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartWith1000Phrases)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
