// The groups of benchmarks that the one benchmark binary registers.
#ifndef BENCH_BENCHMARKS_H_
#define BENCH_BENCHMARKS_H_

namespace bench {

// Query, SetEntry's two cases and AllocateSwap, each beside its floor.
void RegisterDatabankBenchmarks();

// NextSerialIndex and AppendSerial on lists of growing length, beside one scan of the file.
void RegisterSerialBenchmarks();

// Whole kyt processes (query, set of a key in the middle, set of a new key) on databanks of
// 100,000 and 1,000,000 lines beside a floor program, with their peak memory; on one of
// 2 GB as well when PATHWARDEN_BENCH_2GB is 1 and the disk has room for it.
void RegisterProcessBenchmarks();

}  // namespace bench

#endif  // BENCH_BENCHMARKS_H_
