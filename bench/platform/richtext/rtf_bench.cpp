// A pasted office document of about 1 MB: the RTF reader and writer against
// Qt's own HTML import and export of the same content.

#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <fstream>

using namespace bvx;

namespace
{

// Paragraphs of mixed formatting until the RTF is about 1 MB.
const QByteArray &OfficeRtf()
{
    // Built on the first call and kept, so the readers and writers here all work from the same
    // bytes. Size is checked after each batch of 200 paragraphs, so the result passes 1,000,000
    // bytes by at most one batch.
    static const QByteArray rtf = [] {
        RichDocument d;
        QTextCharFormat bold = d.TextStyle(0);
        bold.setFontWeight(QFont::Bold);
        QTextCharFormat red = d.TextStyle(0);
        red.setForeground(Qt::red);
        const int b = d.FindOrAddTextStyle(bold), r = d.FindOrAddTextStyle(red);
        QByteArray out;
        for (int i = 0; out.size() < 1000000; ++i) {
            for (int k = 0; k < 200; ++k) {
                d.SetCurTextStyleNo(0);
                // The number runs on across batches: i = 2, k = 5 gives paragraph 405, so no two
                // paragraphs are alike.
                d.InsertText(QStringLiteral("Paragraph %1 with ordinary words, ").arg(i * 200 + k));
                d.SetCurTextStyleNo(b);
                d.InsertText(QStringLiteral("bold part \u00e9\u20ac"));
                d.SetCurTextStyleNo(r);
                d.InsertText(QStringLiteral(" and red text."));
                d.InsertParagraphBreak();
            }
            // Writes the whole document again, not just the new batch, so out is replaced rather
            // than appended to.
            out = WriteRTF(d);
        }
        return out;
    }();
    return rtf;
}

QString PeerHtml()
{
    // The HTML comes from the RTF read back, which gives Qt's import the content that ReadRTF
    // produced.
    RichDocument d;
    ReadRTF(d, OfficeRtf());
    return d.Document()->toHtml();
}

long PeakRssKb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void BM_ReadRTF(benchmark::State &state)
{
    const QByteArray &rtf = OfficeRtf();
    // VmHWM never falls by itself, so the counter shows only growth beyond the peak already
    // reached, building the RTF included.
    const long before = PeakRssKb();
    for (auto _ : state) {
        RichDocument d;
        benchmark::DoNotOptimize(ReadRTF(d, rtf).Ok);
    }
    state.counters["bytes"] = double(rtf.size());
    state.counters["peak_rss_growth_kb"] = double(PeakRssKb() - before);
}
BENCHMARK(BM_ReadRTF)->Unit(benchmark::kMillisecond);

void BM_QtSetHtml(benchmark::State &state)
{
    const QString html = PeerHtml();
    for (auto _ : state) {
        QTextDocument d;
        d.setHtml(html);
        benchmark::DoNotOptimize(d.characterCount());
    }
}
BENCHMARK(BM_QtSetHtml)->Unit(benchmark::kMillisecond);

void BM_WriteRTF(benchmark::State &state)
{
    // Read once outside the loop, so only writing is timed.
    RichDocument d;
    ReadRTF(d, OfficeRtf());
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteRTF(d).size());
}
BENCHMARK(BM_WriteRTF)->Unit(benchmark::kMillisecond);

void BM_QtToHtml(benchmark::State &state)
{
    RichDocument d;
    ReadRTF(d, OfficeRtf());
    for (auto _ : state)
        benchmark::DoNotOptimize(d.Document()->toHtml().size());
}
BENCHMARK(BM_QtToHtml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QGuiApplication, which picks its platform plugin during construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
