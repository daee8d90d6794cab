#include "foundation/errors.h"

#include <benchmark/benchmark.h>

static void BM_ThrowCatch(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            throw bvx::EQozDataError(QStringLiteral("x"));
        } catch (const bvx::Error &e) {
            benchmark::DoNotOptimize(e.Message().size());
        }
    }
}
BENCHMARK(BM_ThrowCatch);
