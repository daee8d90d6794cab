#include "macros/calc_expression.h"
#include "macros/macro_cipher.h"
#include "macros/macro_syntax.h"
#include "macros/static_expander.h"

#include <QString>

#include <benchmark/benchmark.h>

using namespace bvx;

namespace
{
// Text of about Kilobytes kB (UTF-16 characters x 1024) with Macros static macros.
QString MacroText(int Kilobytes, int Macros)
{
    static const char16_t *const kMacros[] = {
        u"{#date -f yyyy-mm-dd}", u"{#uppercase abc def}", u"{#calc 2*(3+4) -round 1}",
        u"{#check -text b -case == a -output one|== b -output two}",
        u"{#uppercase {#lowercase AbC} x}"};
    const qsizetype target = qsizetype(Kilobytes) * 1024;
    const qsizetype filler = target / Macros;
    QString s;
    s.reserve(target + 64);
    for (int i = 0; i < Macros; ++i) {
        const QString m = QString::fromUtf16(kMacros[i % 5]);
        s += QString(qMax<qsizetype>(1, filler - m.size()), u'x');
        s += m;
    }
    return s;
}

void BM_ExpandMacrosStatic(benchmark::State &state)
{
    const QString text = MacroText(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpandMacrosStatic(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_ExpandMacrosStatic)->Args({1024, 10000})->Args({2048, 20000})->Unit(benchmark::kMillisecond);

void BM_Scanners(benchmark::State &state)
{
    const QString text = MacroText(1024, 10000);
    for (auto _ : state) {
        int p = 1, n = 0;
        bool var = false;
        while ((p = FindNextMacroStart(text, p, var)) > 0) {
            const int e = FindMacroEnd(text, p + 2, var);
            if (e == 0)
                break;
            p = e + 1;
            ++n;
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(IsBalancedMacroText(text));
        benchmark::DoNotOptimize(EscapeStrayBraces(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2 * 3);
}
BENCHMARK(BM_Scanners)->Unit(benchmark::kMillisecond);

void BM_CipherRoundTrip(benchmark::State &state)
{
    const QString text = MacroText(1024, 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptMacroParams(EncryptMacroParams(text)));
}
BENCHMARK(BM_CipherRoundTrip)->Unit(benchmark::kMillisecond);

void BM_EvaluateCalcExpression(benchmark::State &state)
{
    const QString exprs[] = {u"(2+3)*4"_qs, u"10/3"_qs, u"2^3^2+sqrt(16)"_qs, u"7+5%3"_qs,
                             u"1.5*(2-0.25)"_qs};
    int i = 0;
    for (auto _ : state) {
        QString r;
        benchmark::DoNotOptimize(EvaluateCalcExpression(exprs[i++ % 5], r));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCalcExpression);
} // namespace
