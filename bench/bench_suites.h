#pragma once

#include <benchmark/benchmark.h>

#include "fastest.h"

// Each area registers its benchmarks before the run.
void RegisterCatalogueBenchmarks();
void RegisterReportBenchmarks();
void RegisterApplicationBenchmarks();

// A benchmark at three catalogue sizes, fitted to a cost linear in the number of records.
inline void Sizes(benchmark::internal::Benchmark* b) {
    WithFastest(b->Arg(1000)
                    ->Arg(4000)
                    ->Arg(16000)
                    ->Complexity(benchmark::oN)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond));
}
