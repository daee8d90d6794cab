// Costs of the trigger registry on the typing path and of bulk loading.
#include "expansion/event_monitor.h"
#include "expansion/hotkey_engine.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>

using namespace bvx;

namespace
{
QString RandomWord(std::mt19937 &Rng)
{
    std::uniform_int_distribution<int> len(3, 10), letter(0, 25);
    QString s;
    const int n = len(Rng);
    for (int i = 0; i < n; ++i)
        s += QChar('a' + letter(Rng));
    return s;
}

void Fill(TEventMonitor &M, int Count, std::vector<QString> &Words)
{
    std::mt19937 rng(42);
    M.BeginUpdate();
    for (int i = 0; i < Count; ++i) {
        auto *t = new TAutotextEvent;
        t->AValue = RandomWord(rng);
        t->Data = &M;
        Words.push_back(t->AValue);
        M.WaitForTrigger(t);
    }
    M.EndUpdate();
}

// A registry of Count random autotexts and a typed text made of them; Typed()
// gives the last 32 typed characters, one character further on each call.
struct TTypedFixture {
    TEventMonitor Monitor;
    std::vector<QString> Words;
    QString Buffer;
    qsizetype Pos = 32;

    explicit TTypedFixture(int Count)
    {
        Fill(Monitor, Count, Words);
        std::mt19937 rng(7);
        while (Buffer.size() < 4096)
            Buffer += Words[rng() % Words.size()] + QLatin1Char(' ');
    }
    QStringView Typed()
    {
        const QStringView typed = QStringView(Buffer).mid(Pos - 32, 32);
        if (++Pos >= Buffer.size())
            Pos = 32;
        return typed;
    }
};

// One autotext check: every ending of the last 32 typed characters looked up
// exactly and partially.
void BM_LookupPerTypedCharacter(benchmark::State &State)
{
    TTypedFixture f(int(State.range(0)));
    QList<PStringData> found;
    for (auto _ : State) {
        const QStringView typed = f.Typed();
        for (int k = 1; k <= 32; ++k) {
            const QString tail = typed.right(k).toString();
            f.Monitor.FindAutotextValue(tail, found, true, false, 0);
            f.Monitor.FindAutotextValue(tail, found, true, true, 2);
        }
        benchmark::DoNotOptimize(found.size());
    }
    State.SetLabel("per typed character");
}
BENCHMARK(BM_LookupPerTypedCharacter)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The lookups of one autotext check as it makes them: each ending looked up
// partially from the shortest refinement length (3) on, else exactly, and
// each ending but its last character (the delimiter just typed) exactly.
void BM_AutotextCheckLookups(benchmark::State &State)
{
    constexpr int MinRefineLength = 3;
    constexpr int MinRefineDif = 2;
    TTypedFixture f(int(State.range(0)));
    QList<PStringData> found;
    size_t matches = 0;
    for (auto _ : State) {
        const QStringView typed = f.Typed();
        for (int k = 32; k >= 1; --k) {
            const QString tail = typed.right(k).toString();
            f.Monitor.FindAutotextValue(tail, found, true, k >= MinRefineLength, MinRefineDif);
            matches += size_t(found.size());
            if (k >= 2) {
                f.Monitor.FindAutotextValue(tail.left(k - 1), found, true, false, 0);
                matches += size_t(found.size());
            }
        }
    }
    benchmark::DoNotOptimize(matches);
    State.counters["matches_per_char"] =
        benchmark::Counter(double(matches), benchmark::Counter::kAvgIterations);
    State.SetLabel("per typed character");
}
BENCHMARK(BM_AutotextCheckLookups)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_BulkRegistration(benchmark::State &State)
{
    const int n = int(State.range(0));
    std::mt19937 rng(42);
    std::vector<QString> words;
    for (int i = 0; i < n; ++i)
        words.push_back(RandomWord(rng));
    double perTrigger = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto m = std::make_unique<TEventMonitor>();
        const size_t before = mallinfo2().uordblks;
        State.ResumeTiming();
        m->BeginUpdate();
        for (const QString &w : words) {
            auto *t = new TAutotextEvent;
            t->AValue = w; // shares the text: only the trigger and its entry count
            t->Data = m.get();
            m->WaitForTrigger(t);
        }
        m->EndUpdate();
        State.PauseTiming();
        perTrigger = double(mallinfo2().uordblks - before) / n;
        m.reset();
        State.ResumeTiming();
    }
    State.counters["bytes_per_trigger"] = perTrigger;
}
BENCHMARK(BM_BulkRegistration)->Arg(100000)->Unit(benchmark::kMillisecond);

struct NullPoster : THookThreadPoster {
    void PostThreadMessage(uint32_t, uintptr_t, intptr_t) override {}
};

void BM_SendKeyTable(benchmark::State &State)
{
    NullPoster poster;
    THKEngine engine(&poster);
    std::mt19937 rng(3);
    for (int i = 0; i < State.range(0); ++i)
        engine.hke_RegisterHotkey(TExShortcut(0x200 + rng() % 0x1E00), &engine);
    engine.SetEnabled(true);
    for (auto _ : State)
        engine.SendKeyTable();
}
BENCHMARK(BM_SendKeyTable)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
