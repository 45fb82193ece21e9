// What one turn of a benchmark's side cost.
#ifndef BENCH_TOOK_H_
#define BENCH_TOOK_H_

#include <string>

namespace bench {

// What a turn measures: its times, or the peak memory of its process, which takes stops
// that make its times a little longer.
enum class Gauge { kTime, kPeak };

struct Took {
  double wall = 0;       // seconds by the wall clock
  double processor = 0;  // seconds of processor time, the kernel's included
  double peak_mb = 0;    // the most memory that its process held at once, under Gauge::kPeak
  std::string failure;   // what went wrong, when the work did not do its job; else empty
};

}  // namespace bench

#endif  // BENCH_TOOK_H_
