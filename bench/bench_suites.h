#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Each area registers its benchmarks before the run.
void RegisterCatalogueBenchmarks();
void RegisterReportBenchmarks();
void RegisterApplicationBenchmarks();

// Adds the fastest repetition to the statistics: on a shared machine it is the figure that other
// work has moved least, and the table uses it.
inline benchmark::internal::Benchmark* WithFastest(benchmark::internal::Benchmark* b) {
    return b->ComputeStatistics("min", [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    });
}

// A benchmark at three catalogue sizes, fitted to a cost linear in the number of records.
inline void Sizes(benchmark::internal::Benchmark* b) {
    WithFastest(b->Arg(1000)
                    ->Arg(4000)
                    ->Arg(16000)
                    ->Complexity(benchmark::oN)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond));
}
