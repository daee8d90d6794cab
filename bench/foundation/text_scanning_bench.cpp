// Macro-text scans over growing texts: the cost per character must stay flat
// (compare the 1 MB figures with the 10 KB ones).
#include "foundation/text_scanning.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

// Phrase-like text whose every macro start is escaped, so a search for an
// unescaped one runs through all of it.
QString EscapedMacroText(qsizetype size)
{
    const QString chunk = QStringLiteral("Dear customer, thank you \\\\\\{#insert x\\\\\\} for "
                                         "your letter of today. ");
    QString s;
    s.reserve(size + chunk.size());
    while (s.size() < size)
        s += chunk;
    s.truncate(size);
    return s;
}

// One comment in every 100 characters, one of them holding an escaped marker.
QString CommentedText(qsizetype size)
{
    const QString chunk = QStringLiteral("Text of the phrase with {{var}} and \\(* literal *) "
                                         "marks (* a comment \\*) inside *) then more.....");
    QString s;
    s.reserve(size + 100);
    while (s.size() < size)
        s += chunk.leftJustified(100, QLatin1Char('.'), true);
    s.truncate(size);
    return s;
}

// The machine is shared: the fastest of several runs is the figure to compare.
double Fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

void BM_PosTextNoEsc(benchmark::State &state)
{
    const QString text = EscapedMacroText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(bvx::PosTextNoEsc(u"{#", text));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_PosTextNoEsc)
    ->Arg(10 * 1024)
    ->Arg(1024 * 1024)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);

void BM_RemoveMacroComments(benchmark::State &state)
{
    const QString text = CommentedText(state.range(0));
    for (auto _ : state) {
        // The function edits its argument in place; the fresh copy is not its cost.
        state.PauseTiming();
        QString s = text;
        s.detach();
        state.ResumeTiming();
        bvx::RemoveMacroComments(s, true, false);
        benchmark::DoNotOptimize(s.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_RemoveMacroComments)
    ->Arg(10 * 1024)
    ->Arg(1024 * 1024)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);

} // namespace
