#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Adds the fastest repetition to the statistics: on a shared machine it is the figure that other
// work has moved least, and the tables use it.
inline benchmark::internal::Benchmark* WithFastest(benchmark::internal::Benchmark* b) {
    return b->ComputeStatistics("min", [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    });
}

// The same for Apply, which takes a function that answers nothing.
inline void AddFastest(benchmark::internal::Benchmark* b) {
    WithFastest(b);
}
