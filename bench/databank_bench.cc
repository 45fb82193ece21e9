// The single-key operations beside their floors: Query of the last key beside a plain line
// scan, SetEntry's replace beside a durable replace written in C, SetEntry's append beside
// a read and an append, AllocateSwap beside one stat call per name it tests.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bank_fixture.h"
#include "bench/benchmarks.h"
#include "bench/floors.h"
#include "bench/ratio_table.h"
#include "data/databank.h"
#include "platform/text.h"

namespace bench {
namespace {

void RegisterQuery(int lines, const std::string& target) {
  std::string key = "key" + std::to_string(lines);
  RegisterPair(
      "Query of the last key", std::to_string(lines) + " lines", target, Entries("Key", 1, lines),
      [key](Bank& bank) {
        std::string host = bank.host();
        return Sides{
            {[key] { benchmark::DoNotOptimize(Data::Query(kBank, key)); }, {}},
            {[host, key] { benchmark::DoNotOptimize(floors::ScanForKey(host, key)); }, {}}};
      });
}

// Replacing one key again and again: from the first turn on it is the last line.
void RegisterReplace(int lines, const std::string& target) {
  RegisterPair("SetEntry, replace", std::to_string(lines) + " lines", target,
               Entries("Key", 1, lines), [](Bank& bank) {
                 std::string host = bank.host();
                 return Sides{
                     {[] { Data::SetEntry(kBank, "Key1", "changed"); }, {}},
                     {[host] { floors::DurableReplace(host, "Key1", "Key1=changed"); }, {}}};
               });
}

// A new key each turn: the databank is cut back to its first lines after each.
void RegisterAppend(int lines, const std::string& target) {
  RegisterPair("SetEntry, append", std::to_string(lines) + " lines", target,
               Entries("Key", 1, lines), [](Bank& bank) {
                 std::string host = bank.host();
                 auto cut_back = [&bank] { bank.CutBack(); };
                 return Sides{
                     {[] { Data::SetEntry(kBank, "Extra", "1"); }, cut_back},
                     {[host] { floors::ReadAndAppend(host, "Extra", "Extra=1"); }, cut_back}};
               });
}

// AllocateSwap tests the databank's bare name, then one candidate per leftover swap file
// and the free one after them.
void RegisterAllocateSwap(int leftovers) {
  RegisterPair("AllocateSwap", std::to_string(leftovers) + " leftover swap files", "", "k=v\r\n",
               [leftovers](Bank& bank) {
                 std::vector<std::string> names{bank.host()};
                 for (int i = 1; i <= leftovers + 1; ++i) {
                   std::string swap = "c/Temp/DSP.Bank." + platform::HexText(i) + ".TMP";
                   if (i <= leftovers) bank.box().Write(swap, "");
                   names.push_back(bank.box().Host(swap));
                 }
                 return Sides{
                     {[] { benchmark::DoNotOptimize(Data::AllocateSwap(kBank)); }, {}},
                     {[names] {
                        benchmark::DoNotOptimize(floors::StatEach(names.data(), int(names.size())));
                      },
                      {}}};
               });
}

}  // namespace

void RegisterDatabankBenchmarks() {
  RegisterQuery(1000, "");
  RegisterQuery(100000, "at most 1.15x");
  RegisterReplace(100000, "at most 1.15x");
  RegisterAppend(100000, "at most 1.2x");
  RegisterAllocateSwap(0);
  RegisterAllocateSwap(100);
}

}  // namespace bench
