// The random-text frame read and written at 20 and at 200 alternatives
// (SetParameters builds one row with its macro editor field per
// alternative, GetParameters joins them again): the cost should grow with
// the rows, not faster.
#include "common/offscreen_app.h" // bench/
#include "macrodialogs/section_list_frames.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace bvx;

namespace
{

void BM_RndTextSetGetParameters(benchmark::State &State)
{
    bench::OffscreenApp();
    QStringList parts;
    for (int i = 0; i < State.range(0); ++i)
        parts << QStringLiteral("Alternative number %1 with {{name}}").arg(i);
    const QString text = parts.join(u'|');
    TMacroDlgRndText f;
    for (auto _ : State) {
        f.SetParameters(text);
        benchmark::DoNotOptimize(f.GetParameters());
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_RndTextSetGetParameters)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
