// The groups of benchmarks that the one benchmark binary registers.
#ifndef BENCH_BENCHMARKS_H_
#define BENCH_BENCHMARKS_H_

namespace bench {

// Query, SetEntry's two cases and AllocateSwap, each beside its floor.
void RegisterDatabankBenchmarks();

// NextSerialIndex and AppendSerial on lists of growing length, beside one scan of the file.
void RegisterSerialBenchmarks();

}  // namespace bench

#endif  // BENCH_BENCHMARKS_H_
