// The background helpers on their hot paths: one typed character counted by
// the typing-speed meter (beside a bare timer start), a tagged import file
// read (beside a plain scan for its angle brackets), and the back/forward
// history at capacity (small and large, so the cost must not grow).
#include "ui/browse_history.h"
#include "ui/typing_speedometer.h"
#include "ui/xml_tag_stream.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{

// Times three small helpers on input prepared before the loop, so setup stays out of the figures.
// The typing meter is set against a bare timer restart, and the tag parser against a scan that
// reads the same 10 MB and only looks for brackets. The browse history is filled to its limit
// first and run at two limits, which shows whether the cost of adding depends on size. The timers
// need a QCoreApplication, but no event loop runs, so none of them fires.
QCoreApplication &CoreApp()
{
    static int argc = 1;
    static char name[] = "bench_ui_helpers";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_BareTimerStart(benchmark::State &State)
{
    CoreApp();
    QTimer timer;
    timer.setInterval(2000);
    // From the second pass on the timer is already running, so this measures a restart.
    for (auto _ : State)
        timer.start();
}
BENCHMARK(BM_BareTimerStart);

void BM_SpeedometerCountChar(benchmark::State &State)
{
    CoreApp();
    int64_t now = 0;
    // The meter reads this variable as its clock, so typing speed does not depend on real time.
    // The variable is declared first because the meter refers to it.
    bvx::TSpeedometer meter([&now] { return now; });
    for (auto _ : State) {
        now += 100;
        meter.CountChar();
    }
}
BENCHMARK(BM_SpeedometerCountChar);

// About 10 MB of small elements with text and now and then an entity.
const QByteArray &TaggedFile()
{
    // Built once on the first call and then shared by both benchmarks, so they read identical
    // bytes.
    static const QByteArray data = [] {
        QByteArray d;
        // The slack above 10,000,000 holds the last item, which may cross the limit, and the
        // closing tag.
        d.reserve(10'100'000);
        d += "<import>";
        for (int i = 0; d.size() < 10'000'000; ++i) {
            d += "<item><name>phrase ";
            d += QByteArray::number(i);
            d += "</name><text>";
            d += (i % 8 == 0) ? "a &lt; b" : "some text";
            d += "</text></item>";
        }
        d += "</import>";
        return d;
    }();
    return data;
}

void BM_ScanAngleBrackets(benchmark::State &State)
{
    const QByteArray &data = TaggedFile();
    for (auto _ : State) {
        QBuffer buf;
        // The byte array is shared, not copied, so a new buffer per pass costs little and starts
        // reading at position 0.
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        char chunk[512];
        qint64 n;
        size_t found = 0;
        // Kept outside the read loop, so a tag that opens in one 512-byte chunk can close in the
        // next. Both brackets count: "<a>" adds 2.
        char want = '<';
        while ((n = buf.read(chunk, sizeof chunk)) > 0) {
            const char *p = chunk, *end = chunk + n;
            while ((p = static_cast<const char *>(std::memchr(p, want, size_t(end - p))))) {
                ++found;
                ++p;
                want = want == '<' ? '>' : '<';
            }
        }
        benchmark::DoNotOptimize(found);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * TaggedFile().size());
}
BENCHMARK(BM_ScanAngleBrackets)->Unit(benchmark::kMillisecond);

void BM_ParseXMLTagStream(benchmark::State &State)
{
    const QByteArray &data = TaggedFile();
    for (auto _ : State) {
        QBuffer buf;
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        size_t texts = 0, tags = 0;
        bvx::ParseXMLTagStream(
            &buf, [&](const QByteArray &, const QByteArray &Text) { texts += size_t(Text.size()); },
            [&](bvx::PXMLTagA) { ++tags; });
        benchmark::DoNotOptimize(texts);
        benchmark::DoNotOptimize(tags);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * TaggedFile().size());
}
BENCHMARK(BM_ParseXMLTagStream)->Unit(benchmark::kMillisecond);

void BM_BrowseHistoryAddAtCapacity(benchmark::State &State)
{
    const int max = int(State.range(0));
    // Only addresses are added, so 64 items suffice for any limit, and two adds in a row never
    // pass the same one.
    static char items[64];
    bvx::TBrowseHistory history;
    history.SetMaxItems(max);
    for (int i = 0; i < max; ++i)
        history.Add(&items[i % 64]);
    int i = 0;
    for (auto _ : State)
        history.Add(&items[++i % 64]);
    benchmark::DoNotOptimize(history.Count());
}
BENCHMARK(BM_BrowseHistoryAddAtCapacity)->Arg(20)->Arg(20000);

} // namespace
