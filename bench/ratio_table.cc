#include "bench/ratio_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace bench {
namespace {

struct Pair {
  std::string work;
  std::string size;
  std::string target;
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

std::string Name(const Pair& pair) { return pair.work + "/" + pair.size; }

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

struct Took {
  double wall = 0;
  double processor = 0;
};

// Runs one side and returns how long its work took, in seconds.
Took Turn(const Side& side) {
  double processor = ThreadSeconds();
  auto start = std::chrono::steady_clock::now();
  side.run();
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  Took took{wall.count(), ThreadSeconds() - processor};
  if (side.reset) side.reset();
  return took;
}

}  // namespace

void RegisterPair(const std::string& work, const std::string& size, const std::string& target,
                  std::string bytes, std::function<Sides(Bank& bank)> make) {
  Pair pair{work, size, target};
  auto body = [bytes, make](benchmark::State& state) {
    Bank bank(bytes);
    Sides sides = make(bank);
    Took operation, floor;
    for (auto _ : state) {
      Took took = Turn(sides.operation);
      Took floor_took = Turn(sides.floor);
      operation.wall += took.wall;
      operation.processor += took.processor;
      floor.wall += floor_took.wall;
      floor.processor += floor_took.processor;
      state.SetIterationTime(took.wall + floor_took.wall);
    }
    double turns = static_cast<double>(state.iterations());
    state.counters["op_us"] = operation.wall / turns * 1e6;
    state.counters["floor_us"] = floor.wall / turns * 1e6;
    state.counters["ratio"] = operation.wall / floor.wall;
    state.counters["cpu_ratio"] = operation.processor / floor.processor;
  };
  benchmark::RegisterBenchmark(Name(pair).c_str(), body)
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
  Pairs().push_back(pair);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Each repetition, or with repetitions shown only as aggregates, their median.
    bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) continue;
    Times& times = times_[run.run_name.function_name];
    times.operation.push_back(run.counters.at("op_us"));
    times.floor.push_back(run.counters.at("floor_us"));
    times.ratio.push_back(run.counters.at("ratio"));
    times.cpu_ratio.push_back(run.counters.at("cpu_ratio"));
  }
}

void RatioReporter::PrintRatios() const {
  std::printf(
      "\n| work | size | operation (us) | floor (us) | ratio, wall clock | ratio, processor "
      "time | target |\n");
  std::printf("|---|---|---:|---:|---:|---:|---|\n");
  for (const Pair& pair : Pairs()) {
    auto found = times_.find(Name(pair));
    if (found == times_.end()) continue;
    const Times& times = found->second;
    std::printf("| %s | %s | %.1f | %.1f | %.2fx | %.2fx | %s |\n", pair.work.c_str(),
                pair.size.c_str(), Median(times.operation), Median(times.floor),
                Median(times.ratio), Median(times.cpu_ratio), pair.target.c_str());
  }
}

}  // namespace bench
