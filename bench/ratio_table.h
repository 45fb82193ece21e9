// Benchmarks in pairs: each operation runs beside its floor in the same binary, the two
// taking turns within every iteration so that a change in the machine's load meets both
// alike. After the run a table gives, for every pair, both times and their ratio; a second
// one gives the pairs of whole processes, with the peak memory of each side.
#ifndef BENCH_RATIO_TABLE_H_
#define BENCH_RATIO_TABLE_H_

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bank_fixture.h"
#include "bench/took.h"

namespace bench {

struct Pair;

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
// sides on it, and after one untimed turn of each, every iteration times one turn of each.
// target is the ratio aimed at, or "".
void RegisterPair(const std::string& work, const std::string& size, const std::string& target,
                  std::string bytes, std::function<Sides(Bank& bank)> make);

// Sides that measure themselves by the gauge given, each turn a process of its own, and
// leave their databank ready for the next turn.
struct MeasuredSides {
  std::function<Took(Gauge)> operation;
  std::function<Took(Gauge)> floor;
};

// Registers "<work>/<size>" for sides that make gives, timed as RegisterPair's are, their
// untimed turns under Gauge::kPeak, and shown in the table of whole processes. The peak memory of
// its operation is divided by that of memory_reference's (the work of another such pair) at the
// same size; "" for none. Returns the benchmark, for settings of its own.
benchmark::internal::Benchmark* RegisterProcessPair(const std::string& work,
                                                    const std::string& size,
                                                    const std::string& target,
                                                    const std::string& memory_reference,
                                                    std::function<MeasuredSides()> make);

// Shows the usual console output, with each pair's times and ratios as counters, and keeps
// them for the tables (the median over repetitions). The ratio is given by the wall clock
// and by the processor time (of the benchmark's thread, or of the whole child process),
// which a loaded machine disturbs less but which leaves out the waits for the disk.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints one Markdown row per registered pair that ran, in a table of its kind.
  void PrintRatios() const;

 private:
  // Per counter, its value in each repetition.
  using Times = std::map<std::string, std::vector<double>>;

  double MedianOf(const std::string& name, const std::string& counter) const;
  // The table of the pairs that run in this process, or of those of whole processes.
  void PrintTable(bool whole_process) const;
  void PrintWholeProcess(const Pair& pair) const;

  std::map<std::string, Times> times_;
};

}  // namespace bench

#endif  // BENCH_RATIO_TABLE_H_
