// The insertion parser on large templates and the conversions run on every
// expansion and hint, against bare QTextDocument plain-text round trips.

#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace bvx;

namespace
{

// Lines of text with a macro on two lines of five.
QString Template(int lines)
{
    QString t;
    for (int i = 0; i < lines; ++i) {
        t += QStringLiteral("Line %1 of the template text").arg(i);
        if (i % 5 < 2)
            t += QStringLiteral(" {#date -f dd.MM.yyyy} and more");
        t += u'\n';
    }
    return t;
}

void BM_InsertPhraseText(benchmark::State &state)
{
    const QString text = Template(int(state.range(0)));
    for (auto _ : state) {
        RichDocument d;
        InsertPhraseText(d, text, -1);
        benchmark::DoNotOptimize(d.Document()->characterCount());
    }
}
BENCHMARK(BM_InsertPhraseText)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// About 5 KB of phrase: 100 lines, 40 macros.
const QString &Phrase5k()
{
    static const QString t = Template(100);
    return t;
}

const QByteArray &PhraseRvf()
{
    static const QByteArray rvf = [] {
        QByteArray out;
        TextToRVF(Phrase5k(), out);
        return out;
    }();
    return rvf;
}

void BM_BarePlainRoundTrip(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument d;
        d.setPlainText(Phrase5k());
        benchmark::DoNotOptimize(d.toPlainText().size());
    }
}
BENCHMARK(BM_BarePlainRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RVFToText(benchmark::State &state)
{
    QString t;
    for (auto _ : state)
        benchmark::DoNotOptimize(RVFToText(PhraseRvf(), t));
}
BENCHMARK(BM_RVFToText)->Unit(benchmark::kMicrosecond);

void BM_RVFToRTF(benchmark::State &state)
{
    QByteArray t;
    for (auto _ : state)
        benchmark::DoNotOptimize(RVFToRTF(PhraseRvf(), false, t));
}
BENCHMARK(BM_RVFToRTF)->Unit(benchmark::kMicrosecond);

void BM_RVFToHTML(benchmark::State &state)
{
    QByteArray t;
    for (auto _ : state)
        benchmark::DoNotOptimize(RVFToHTML(PhraseRvf(), t));
}
BENCHMARK(BM_RVFToHTML)->Unit(benchmark::kMicrosecond);

void BM_TextToRVF(benchmark::State &state)
{
    QByteArray t;
    for (auto _ : state)
        benchmark::DoNotOptimize(TextToRVF(Phrase5k(), t));
}
BENCHMARK(BM_TextToRVF)->Unit(benchmark::kMicrosecond);

void BM_RTFToRVF(benchmark::State &state)
{
    // Foreign RTF of the same phrase: the macros are found and made items.
    QByteArray rtf;
    TextToRTF(Phrase5k(), rtf);
    QByteArray t;
    for (auto _ : state)
        benchmark::DoNotOptimize(RTFToRVF(rtf, nullptr, t));
}
BENCHMARK(BM_RTFToRVF)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
