// How long the databank operations take on databanks of growing size, in a sandbox on the
// local disk. Every operation reads the file from its first line, so time grows with the
// number of lines; a rewrite also pays for the swap file and the atomic replace.
#include <benchmark/benchmark.h>

#include <string>

#include "data/databank.h"
#include "platform/text.h"
#include "tests/support/sandbox.h"

namespace {

constexpr const char* kBank = "C:\\Bank";

// A sandbox with a databank of `lines` entries Key1=Value1 ... and the units initialised.
class BankFixture {
 public:
  explicit BankFixture(int lines) {
    std::string bytes;
    for (int i = 1; i <= lines; ++i) {
      bytes += "Key" + std::to_string(i) + "=Value" + std::to_string(i) + "\r\n";
    }
    box_.Write("c/Bank", bytes);
    Data::ResetUnitState();
    Data::InitDatabank();
  }

 private:
  sandbox::Sandbox box_;
};

void BM_QueryLastKey(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  BankFixture fixture(lines);
  std::string key = "key" + std::to_string(lines);
  for (auto _ : state) benchmark::DoNotOptimize(Data::Query(kBank, key));
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_QueryLastKey)->Arg(10)->Arg(1000)->Arg(100000);

void BM_SetEntryReplace(benchmark::State& state) {
  BankFixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) Data::SetEntry(kBank, "Key1", "changed");
}
BENCHMARK(BM_SetEntryReplace)->Arg(10)->Arg(1000)->Arg(100000);

void BM_SetEntryAppendThenRemove(benchmark::State& state) {
  BankFixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Data::SetEntry(kBank, "Extra", "1");
    Data::RemoveEntry(kBank, "Extra");
  }
}
BENCHMARK(BM_SetEntryAppendThenRemove)->Arg(10)->Arg(1000);

void BM_AllocateSwapPastLeftovers(benchmark::State& state) {
  sandbox::Sandbox box;
  box.Write("c/Bank", "k=v\r\n");
  for (int i = 1; i <= state.range(0); ++i) {
    box.Write("c/Temp/DSP.Bank." + platform::HexText(i) + ".TMP", "");
  }
  Data::ResetUnitState();
  Data::InitDatabank();
  for (auto _ : state) benchmark::DoNotOptimize(Data::AllocateSwap(kBank));
}
BENCHMARK(BM_AllocateSwapPastLeftovers)->Arg(0)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
