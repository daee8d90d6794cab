// Cost of one typed character on the typed-text road: buffer update,
// autotext check against the registry and the hand-over, with many
// autotexts and regular-expression autotexts registered.
#include "road_fakes.h"

#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace bvx::test
{
namespace
{

const QString kText = QStringLiteral(
    "Thank you for your message of last week. We have looked at the figures you sent and "
    "think the second offer fits our plans better; could you send the signed copy by Friday? "
    "Kind regards from the whole team, and see you at the meeting next month. ");

QString Word(QRandomGenerator &R)
{
    QString w;
    const int n = 3 + int(R.bounded(6));
    for (int i = 0; i < n; ++i)
        w += QChar(u'a' + R.bounded(26));
    return w;
}

void BM_ProcChar(benchmark::State &State)
{
    RoadHarness h;
    TreeFixture &tree = h.tree;
    TEventMonitor &monitor = h.monitor;

    QRandomGenerator rnd(7);
    std::vector<TQozPhrase *> nodes;
    for (int i = 0; i < 500; ++i)
        nodes.push_back(tree.Phrase(tree.file, QStringLiteral("p%1").arg(i), QStringLiteral("x")));
    monitor.BeginUpdate();
    for (int64_t i = 0; i < State.range(0); ++i) {
        auto *t = new TAutotextEvent;
        t->AType = etAutotext;
        t->AValue = QStringLiteral("q") + Word(rnd); // never typed in the text
        t->Data = static_cast<TCustomQozData *>(nodes[size_t(i) % nodes.size()]);
        t->Active = true;
        t->AutoPaste = true;
        t->RightAutoCharsMode = 2;
        t->Level = nodes[0]->CurrentTriggerLevel();
        monitor.WaitForTrigger(t);
    }
    for (int i = 0; i < 200; ++i) {
        auto *t = new TRegExAutotextEvent;
        t->AType = etRegExAutotext;
        t->AValue = QStringLiteral("\\b%1\\d{2}$").arg(Word(rnd));
        t->Data = static_cast<TCustomQozData *>(nodes[size_t(i) % nodes.size()]);
        t->Active = true;
        t->AutoPaste = true;
        t->Level = nodes[0]->CurrentTriggerLevel();
        monitor.WaitForTrigger(t);
    }
    monitor.EndUpdate();

    std::vector<double> us;
    int i = 0;
    for (auto _ : State) {
        const QChar c = kText[i++ % kText.size()];
        const auto t0 = std::chrono::steady_clock::now();
        intptr_t r = 0;
        h.exp.HookMessage(WM_HOOKCHAR, c.unicode(), c.toUpper().unicode() & 0xFF, r);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        h.sink.Logs.clear();
        h.sink.Posts.clear();
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        State.counters["median_us"] = us[us.size() / 2];
        State.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_ProcChar)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bvx::test

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
