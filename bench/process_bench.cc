// Whole kyt processes beside the floor program, each a child process of its own whose wall
// clock, processor time and peak memory the kernel reports: kyt query of the last key
// beside a scan, kyt set of a key in the middle beside a durable replace, kyt set of a new
// key beside a read and a flushed append. The peak memory of each set is set beside that of
// kyt query on the same databank.
//
// The 2 GB databank (a file of plain lines just over 2^31 bytes) runs only when
// PATHWARDEN_BENCH_2GB is 1, once, and only when the disk has room for it and its copy.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bank_fixture.h"
#include "bench/benchmarks.h"
#include "bench/kyt_bank.h"
#include "bench/ratio_table.h"

namespace bench {
namespace {

constexpr const char* kQuery = "kyt query of the last key";
constexpr const char* kTarget = "time at most 1.2x, peak at most 2x kyt query's";

// 80,500,000 lines "Key<i>=Value<i>" and CR LF: 2,151,277,794 bytes.
constexpr std::int64_t kBigLines = 80500000;
constexpr std::int64_t kBigBytes = 2151277794;

using Registered = benchmark::internal::Benchmark*;

Registered RegisterQuery(std::int64_t lines, const std::string& size) {
  return RegisterProcessPair(kQuery, size, "", "", [lines] {
    std::shared_ptr<KytBank> bank = KytBank::Of(lines);
    std::string key = "Key" + std::to_string(lines);
    return MeasuredSides{[bank, key](Gauge gauge) {
                           return bank->Kyt({"query", kBank, key}, gauge);
                         },
                         [bank, key](Gauge gauge) {
                           return bank->Floor({"scan", bank->host(), key}, gauge);
                         }};
  });
}

// keys gives the key of each turn; the replaced line goes to the databank's end.
Registered RegisterReplace(const std::string& work, std::int64_t lines, const std::string& size,
                           std::function<std::string(KytBank&)> keys) {
  return RegisterProcessPair(work, size, kTarget, kQuery, [lines, keys] {
    std::shared_ptr<KytBank> bank = KytBank::Of(lines);
    return MeasuredSides{
        [bank, keys](Gauge gauge) {
          return bank->Kyt({"set", kBank, keys(*bank), "changed"}, gauge);
        },
        [bank, keys](Gauge gauge) {
          std::string key = keys(*bank);
          return bank->Floor({"replace", bank->host(), key, key + "=changed"}, gauge);
        }};
  });
}

// A new key each turn: the databank is cut back after each.
Registered RegisterAppend(std::int64_t lines, const std::string& size) {
  return RegisterProcessPair("kyt set, a new key", size, kTarget, kQuery, [lines] {
    std::shared_ptr<KytBank> bank = KytBank::Of(lines);
    return MeasuredSides{
        [bank](Gauge gauge) {
          return bank->CutBackAfter([&] { return bank->Kyt({"set", kBank, "Extra", "1"}, gauge); });
        },
        [bank](Gauge gauge) {
          return bank->CutBackAfter([&] {
            return bank->Floor({"append", bank->host(), "Extra", "Extra=1"}, gauge);
          });
        }};
  });
}

void RegisterSize(std::int64_t lines) {
  std::string size = std::to_string(lines) + " lines";
  for (Registered registered :
       {RegisterQuery(lines, size),
        RegisterReplace("kyt set, a key in the middle", lines, size,
                        [](KytBank& bank) { return bank.FreshMiddleKey(); }),
        RegisterAppend(lines, size)}) {
    registered->MinTime(1.0);
  }
}

// The 2 GB databank, when asked for and when the disk holds it, the copy that a replace
// writes beside it, and room to spare.
void RegisterBig() {
  const char* wanted = std::getenv("PATHWARDEN_BENCH_2GB");
  if (wanted == nullptr || std::string(wanted) != "1") return;
  std::int64_t needed = 3 * kBigBytes;
  std::int64_t free = KytBank::FreeBytes();
  if (free < needed) {
    char has[48] = "an unknown amount";
    if (free >= 0) std::snprintf(has, sizeof has, "%.1f GB", double(free) / 1e9);
    std::fprintf(stderr, "The 2 GB rows are skipped: they need %.1f GB free in %s, which has %s.\n",
                 double(needed) / 1e9, KytBank::Parent().c_str(), has);
    return;
  }
  std::string size = "2.15 GB, " + std::to_string(kBigLines) + " lines";
  std::string last = "Key" + std::to_string(kBigLines);
  for (Registered registered : {RegisterQuery(kBigLines, size),
                                RegisterReplace("kyt set, the last key", kBigLines, size,
                                                [last](KytBank&) { return last; }),
                                RegisterAppend(kBigLines, size)}) {
    registered->Iterations(1)->Repetitions(1);
  }
}

}  // namespace

void RegisterProcessBenchmarks() {
  RegisterSize(100000);
  RegisterSize(1000000);
  RegisterBig();
}

}  // namespace bench
