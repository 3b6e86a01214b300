#pragma once

// Each area registers its benchmarks before the run.
void RegisterCatalogueBenchmarks();
void RegisterReportBenchmarks();
