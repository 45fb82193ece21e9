// The serial lists beside one scan of their databank: NextSerialIndex and AppendSerial on
// lists of 250, 1,000 and 4,000 elements, and on 250 elements after 100,000 other lines.
// One read of the list makes the ratio the same at every length.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bank_fixture.h"
#include "bench/benchmarks.h"
#include "bench/floors.h"
#include "bench/ratio_table.h"
#include "data/serial_lists.h"

namespace bench {
namespace {

struct ListShape {
  std::string size;
  int others;    // lines of other keys before the list
  int elements;  // Member1 to Member<elements>
};

void RegisterList(const ListShape& shape) {
  std::string bytes = Entries("Key", 1, shape.others) + Entries("Member", 1, shape.elements);
  // The floor reads the whole file for a key that is not there, as the list's end is.
  std::string absent = "Member" + std::to_string(shape.elements + 1);
  auto scan = [absent](const std::string& host) {
    return Side{[host, absent] { benchmark::DoNotOptimize(floors::ScanForKey(host, absent)); }, {}};
  };
  const char* target = "at most 3x, the same at every length";
  RegisterPair("NextSerialIndex", shape.size, target, bytes, [scan](Bank& bank) {
    return Sides{{[] { benchmark::DoNotOptimize(Data::NextSerialIndex(kBank, "Member")); }, {}},
                 scan(bank.host())};
  });
  RegisterPair("AppendSerial", shape.size, target, bytes, [scan](Bank& bank) {
    return Sides{{[] { Data::AppendSerial(kBank, "Member", "New"); }, [&bank] { bank.CutBack(); }},
                 scan(bank.host())};
  });
}

}  // namespace

void RegisterSerialBenchmarks() {
  RegisterList({"250 elements", 0, 250});
  RegisterList({"1,000 elements", 0, 1000});
  RegisterList({"4,000 elements", 0, 4000});
  RegisterList({"250 elements after 100,000 lines", 100000, 250});
}

}  // namespace bench
