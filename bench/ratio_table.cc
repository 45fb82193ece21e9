/*
 * Pairs are kept in one static list as they register, each as a benchmark whose body times its
 * operation and its floor in alternating turns and writes their means, ratios and peaks as
 * counters. RatioReporter collects those counters from each iteration run, or from the median
 * aggregate, keyed by benchmark name. PrintRatios then walks the list in registration order, looks
 * each pair up by "<work>/<size>" and prints the medians as Markdown rows. Pairs that never
 * reported, whether filtered out or failed, get no row.
 */
#include "bench/ratio_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace bench {

// One registered row: whole_process picks the table it goes in.
struct Pair {
  std::string work;
  std::string size;
  std::string target;
  bool whole_process = false;
  std::string memory_reference;  // the work whose peak memory this one's is divided by
};

namespace {

// A function-local static, built on first use, so registration may come from any translation unit
// before the run starts.
std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

// The benchmark's name and also the key into times_, for example "kyt query of the last key/100000
// lines".
std::string Name(const Pair& pair) { return pair.work + "/" + pair.size; }

constexpr const char* kInProcessHeader =
    "\n| work | size | operation (us) | floor (us) | ratio, wall clock | ratio, processor time "
    "| target |\n|---|---|---:|---:|---:|---:|---|\n";
constexpr const char* kWholeProcessHeader =
    "\n| whole process | size | process (ms) | floor (ms) | ratio, wall clock | ratio, "
    "processor time | peak (MB) | floor's peak (MB) | peak, to the reference's | target "
    "|\n|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n";

// Callers only pass non-empty vectors. For an even count it averages the middle two: {3, 1, 2, 5}
// sorts to 1 2 3 5 and gives 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds of processor time that this thread has used, in the kernel included: unlike the
// wall clock, it does not count the time that other programs on a loaded machine take.
double ThreadSeconds() {
  timespec now;
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs one side and returns how long its work took, in seconds.
Took Turn(const Side& side) {
  double processor = ThreadSeconds();
  auto start = std::chrono::steady_clock::now();
  side.run();
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  Took took;
  took.wall = wall.count();
  took.processor = ThreadSeconds() - processor;
  // Reset runs after both clocks are read, so restoring the databank is never counted.
  if (side.reset) side.reset();
  return took;
}

// Takes one untimed turn of each side for its peak memory, where it measures one (the turn
// also leaves the page cache as the timed turns find it), then times one turn of each per
// iteration, and sets the pair's counters: mean times in microseconds, ratios, peaks in MB.
void TimeTurns(benchmark::State& state, const std::function<Took(Gauge)>& operation,
               const std::function<Took(Gauge)>& floor) {
  // These turns count towards no time; they give the peaks and warm the cache.
  Took op_peak = operation(Gauge::kPeak);
  Took floor_peak = floor(Gauge::kPeak);
  Took op_sum, floor_sum;
  auto failed = [&state](const Took& one, const Took& other) {
    std::string failure = one.failure.empty() ? other.failure : one.failure;
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    return !failure.empty();
  };
  // An error set here marks the state, so the check after the loop writes no counters.
  failed(op_peak, floor_peak);
  for (auto _ : state) {
    Took took = operation(Gauge::kTime);
    Took floor_took = floor(Gauge::kTime);
    // The first failed turn ends the loop, and its failure becomes the benchmark's error.
    if (failed(took, floor_took)) break;
    op_sum.wall += took.wall;
    op_sum.processor += took.processor;
    floor_sum.wall += floor_took.wall;
    floor_sum.processor += floor_took.processor;
    // The reported time covers both sides of the iteration together.
    state.SetIterationTime(took.wall + floor_took.wall);
  }
  if (state.error_occurred()) return;
  double turns = static_cast<double>(state.iterations());
  state.counters["op_us"] = op_sum.wall / turns * 1e6;
  state.counters["floor_us"] = floor_sum.wall / turns * 1e6;
  // A ratio of sums equals the ratio of means: 30 ms of operation against 20 ms of floor gives
  // 1.5x.
  state.counters["ratio"] = op_sum.wall / floor_sum.wall;
  state.counters["cpu_ratio"] = op_sum.processor / floor_sum.processor;
  state.counters["op_mb"] = op_peak.peak_mb;
  state.counters["floor_mb"] = floor_peak.peak_mb;
}

}  // namespace

void RegisterPair(const std::string& work, const std::string& size, const std::string& target,
                  std::string bytes, std::function<Sides(Bank& bank)> make) {
  Pair pair{work, size, target, false, ""};
  auto body = [bytes, make](benchmark::State& state) {
    // A fresh databank for each run of the body. It outlives TimeTurns, so sides may hold it by
    // reference.
    Bank bank(bytes);
    Sides sides = make(bank);
    TimeTurns(
        state, [&sides](Gauge) { return Turn(sides.operation); },
        [&sides](Gauge) { return Turn(sides.floor); });
  };
  benchmark::RegisterBenchmark(Name(pair).c_str(), body)
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
  Pairs().push_back(pair);
}

benchmark::internal::Benchmark* RegisterProcessPair(const std::string& work,
                                                    const std::string& size,
                                                    const std::string& target,
                                                    const std::string& memory_reference,
                                                    std::function<MeasuredSides()> make) {
  Pair pair{work, size, target, true, memory_reference};
  auto body = [make](benchmark::State& state) {
    MeasuredSides sides = make();
    TimeTurns(state, sides.operation, sides.floor);
  };
  Pairs().push_back(pair);
  return benchmark::RegisterBenchmark(Name(pair).c_str(), body)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Each repetition, or with repetitions shown only as aggregates, their median.
    bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // Errored runs and aggregates other than the median never reach the tables.
    if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) continue;
    Times& times = times_[run.run_name.function_name];
    for (const auto& [counter, value] : run.counters) times[counter].push_back(value);
  }
}

double RatioReporter::MedianOf(const std::string& name, const std::string& counter) const {
  auto found = times_.find(name);
  // Missing values read as 0, which PrintWholeProcess treats as no reference.
  if (found == times_.end() || found->second.count(counter) == 0) return 0;
  return Median(found->second.at(counter));
}

void RatioReporter::PrintRatios() const {
  PrintTable(false);
  PrintTable(true);
}

void RatioReporter::PrintTable(bool whole_process) const {
  bool header = false;
  for (const Pair& pair : Pairs()) {
    std::string name = Name(pair);
    // Pairs that did not run are skipped.
    if (pair.whole_process != whole_process || times_.count(name) == 0) continue;
    // The header is printed only once a row follows it.
    if (!header) {
      std::fputs(whole_process ? kWholeProcessHeader : kInProcessHeader, stdout);
      header = true;
    }
    if (whole_process) {
      PrintWholeProcess(pair);
    } else {
      std::printf("| %s | %s | %.1f | %.1f | %.2fx | %.2fx | %s |\n", pair.work.c_str(),
                  pair.size.c_str(), MedianOf(name, "op_us"), MedianOf(name, "floor_us"),
                  MedianOf(name, "ratio"), MedianOf(name, "cpu_ratio"), pair.target.c_str());
    }
  }
}

void RatioReporter::PrintWholeProcess(const Pair& pair) const {
  std::string name = Name(pair);
  double peak = MedianOf(name, "op_mb");
  double reference = pair.memory_reference.empty()
                         ? 0
                         : MedianOf(pair.memory_reference + "/" + pair.size, "op_mb");
  char to_reference[32] = "";
  // With no reference, or a reference of 0 MB, the cell stays empty instead of dividing by 0.
  if (reference > 0) std::snprintf(to_reference, sizeof to_reference, "%.2fx", peak / reference);
  // The counters hold microseconds for both kinds of pair, so dividing by 1000 gives the
  // milliseconds in this table's header.
  std::printf("| %s | %s | %.1f | %.1f | %.2fx | %.2fx | %.1f | %.1f | %s | %s |\n",
              pair.work.c_str(), pair.size.c_str(), MedianOf(name, "op_us") / 1000,
              MedianOf(name, "floor_us") / 1000, MedianOf(name, "ratio"),
              MedianOf(name, "cpu_ratio"), peak, MedianOf(name, "floor_mb"), to_reference,
              pair.target.c_str());
}

}  // namespace bench
