#include "bench/ratio_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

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

// Runs one side and returns how long its work took, in seconds.
double Turn(const Side& side) {
  auto start = std::chrono::steady_clock::now();
  side.run();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (side.reset) side.reset();
  return took.count();
}

}  // namespace

void RegisterPair(const std::string& work, const std::string& size, const std::string& target,
                  std::string bytes, std::function<Sides(Bank& bank)> make) {
  Pair pair{work, size, target};
  auto body = [bytes, make](benchmark::State& state) {
    Bank bank(bytes);
    Sides sides = make(bank);
    double operation = 0;
    double floor = 0;
    for (auto _ : state) {
      double took = Turn(sides.operation);
      double floor_took = Turn(sides.floor);
      operation += took;
      floor += floor_took;
      state.SetIterationTime(took + floor_took);
    }
    double turns = static_cast<double>(state.iterations());
    state.counters["op_us"] = operation / turns * 1e6;
    state.counters["floor_us"] = floor / turns * 1e6;
    state.counters["ratio"] = operation / floor;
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
  }
}

void RatioReporter::PrintRatios() const {
  std::printf("\n| work | size | operation (us) | floor (us) | ratio | target |\n");
  std::printf("|---|---|---:|---:|---:|---|\n");
  for (const Pair& pair : Pairs()) {
    auto found = times_.find(Name(pair));
    if (found == times_.end()) continue;
    const Times& times = found->second;
    std::printf("| %s | %s | %.1f | %.1f | %.2fx | %s |\n", pair.work.c_str(), pair.size.c_str(),
                Median(times.operation), Median(times.floor), Median(times.ratio),
                pair.target.c_str());
  }
}

}  // namespace bench
