// Benchmarks in pairs: each operation runs beside its floor in the same binary, the two
// taking turns within every iteration so that a change in the machine's load meets both
// alike. After the run a table gives, for every pair, both times and their ratio.
#ifndef BENCH_RATIO_TABLE_H_
#define BENCH_RATIO_TABLE_H_

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bank_fixture.h"

namespace bench {

// One side of a pair: the work that is timed, and what to do after it, untimed, so that
// the next turn finds the databank as before (nothing when the work leaves it so).
struct Side {
  std::function<void()> run;
  std::function<void()> reset;
};

struct Sides {
  Side operation;
  Side floor;
};

// Registers the benchmark "<work>/<size>": a databank of bytes is made, make gives the two
// sides on it, and every iteration times one turn of each. target is the ratio aimed at,
// or "".
void RegisterPair(const std::string& work, const std::string& size, const std::string& target,
                  std::string bytes, std::function<Sides(Bank& bank)> make);

// Shows the usual console output, with each pair's times and ratios as counters, and keeps
// them for the table (the median over repetitions). The ratio is given by the wall clock
// and by the processor time of the benchmark's thread, which a loaded machine disturbs less
// but which leaves out the waits for the disk.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints one Markdown row per registered pair that ran.
  void PrintRatios() const;

 private:
  struct Times {
    std::vector<double> operation;
    std::vector<double> floor;
    std::vector<double> ratio;
    std::vector<double> cpu_ratio;
  };
  std::map<std::string, Times> times_;
};

}  // namespace bench

#endif  // BENCH_RATIO_TABLE_H_
