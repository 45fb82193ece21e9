// Runs every benchmark pair, then prints the table of ratios. Takes Google Benchmark's
// usual flags (--benchmark_filter, --benchmark_repetitions, ...).
#include <benchmark/benchmark.h>

#include "bench/benchmarks.h"
#include "bench/kyt_bank.h"
#include "bench/ratio_table.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RegisterDatabankBenchmarks();
  bench::RegisterSerialBenchmarks();
  bench::RegisterProcessBenchmarks();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::KytBank::Release();
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
