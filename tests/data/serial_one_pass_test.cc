// The serial list operations read the databank once. Here they are pinned to the walk that
// queries one element after the other, kept below as the reference: for a table of lists,
// every operation must give the same result, leave the same databank and the same system
// directory, and write the same trace lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/databank.h"
#include "data/databank_trace.h"
#include "data/entry_line.h"
#include "data/searches.h"
#include "data/serial_lists.h"
#include "platform/text.h"
#include "tests/data/trace_log.h"

namespace Data {
namespace {

// The element-by-element walk: each probe is a whole Query, each step a whole databank
// operation.
namespace walk {

std::string ElementKey(std::string_view list_key, std::int32_t index) {
  return std::string(list_key) + platform::DecimalText(index);
}

std::int32_t NextSerialIndex(std::string_view name, std::string_view list_key) {
  std::int32_t index = 1;
  while (index < std::numeric_limits<std::int32_t>::max() &&
         !Query(name, ElementKey(list_key, index)).empty()) {
    ++index;
  }
  return index;
}

void AppendSerial(std::string_view name, std::string_view list_key, std::string_view value) {
  if (DatabankTraceOn) {
    WriteDatabankTrace("Database " + std::string(name) + " Append serial [" +
                       std::string(list_key) + "] [" + std::string(value) + "]");
  }
  SetEntry(name, ElementKey(list_key, NextSerialIndex(name, list_key)), value);
}

void RemoveSerial(std::string_view name, std::string_view list_key, std::string_view value) {
  std::int32_t count = NextSerialIndex(name, list_key) - 1;
  if (count == 0) return;
  std::string found = FindSerial(name, list_key, value);
  bool is_element = false;
  for (std::int32_t index = 1; index <= count; ++index) {
    is_element = is_element || SameKey(found, ElementKey(list_key, index));
  }
  if (!is_element) return;
  std::string last_key = ElementKey(list_key, count);
  if (count > 1) {
    std::string last_value = Query(name, last_key);
    if (last_value.empty() || !ChangeEntry(name, found, last_value)) return;
  }
  RemoveEntry(name, last_key);
}

}  // namespace walk

// What an operation left behind.
struct Outcome {
  std::string result;
  std::optional<std::string> databank;
  std::vector<std::string> system_directory;
  Lines trace;
};

struct Operation {
  const char* name;
  std::string (*one_pass)(std::string_view list_key, std::string_view value);
  std::string (*walked)(std::string_view list_key, std::string_view value);
  std::vector<const char*> values;  // the values to pass, for the operations that take one
};

const Operation kNextSerialIndex = {"NextSerialIndex",
                                    [](std::string_view k, std::string_view) {
                                      return platform::DecimalText(NextSerialIndex(kTeam, k));
                                    },
                                    [](std::string_view k, std::string_view) {
                                      return platform::DecimalText(walk::NextSerialIndex(kTeam, k));
                                    },
                                    {""}};

const Operation kAppendSerial = {"AppendSerial",
                                 [](std::string_view k, std::string_view v) {
                                   AppendSerial(kTeam, k, v);
                                   return std::string();
                                 },
                                 [](std::string_view k, std::string_view v) {
                                   walk::AppendSerial(kTeam, k, v);
                                   return std::string();
                                 },
                                 {"New", "", "two\nlines"}};

const Operation kRemoveSerial = {"RemoveSerial",
                                 [](std::string_view k, std::string_view v) {
                                   RemoveSerial(kTeam, k, v);
                                   return std::string();
                                 },
                                 [](std::string_view k, std::string_view v) {
                                   walk::RemoveSerial(kTeam, k, v);
                                   return std::string();
                                 },
                                 {"a", "C", "absent"}};

// The lists that every operation is tried on.
const struct {
  const char* name;
  const char* bytes;  // nullptr: no databank
} kLists[] = {
    {"absent databank", nullptr},
    {"empty databank", ""},
    {"no element", "x=1\r\n"},
    {"one element", "Member1=Ann\r\n"},
    {"three elements", "Member1=A\r\nMember2=B\r\nMember3=C\r\n"},
    {"elements in any order and case", "member3=C\r\nx=1\r\nMEMBER1=A\r\nMember2=B\r\n"},
    {"gap", "Member1=A\r\nMember3=C\r\n"},
    {"gap at the start", "Member2=B\r\nMember3=C\r\n"},
    {"empty-valued element", "Member1=A\r\nMember2=\r\nMember3=C\r\n"},
    {"element of spaces only", "Member1=A\r\nMember2=   \r\nx=1\r\n"},
    {"empty first line, later line with a value", "Member1=A\r\nMember2=\r\nMember2=B\r\n"},
    {"empty first element", "Member1=\r\nMember2=B\r\n"},
    {"duplicate lines", "Member1=A\r\nMember2=B\r\nMember1=Z\r\nMember2=B\r\n"},
    {"two elements of one value", "Member1=A\r\nMember2=B\r\nMember3=a\r\n"},
    {"lines without =", "note\r\nMember1=A\r\n\r\nMember2=B\r\n"},
    {"keys that only contain the list key",
     "OldMember1=A\r\nMEMBERS=B\r\nMember1=A\r\nMember01=Q\r\nMember 2=B\r\nMember1x=C\r\n"},
    {"spaces around keys and values", " Member1 = A \r\nMember2 =B\r\n"},
    {"lone LF and no ending at the end", "Member1=A\nMember2=B\r\nMember3=C"},
    {"value holding =", "Member1=a=b\r\nMember2=B\r\n"},
    {"index beyond 32 bits", "Member1=A\r\nMember4294967298=B\r\n"},
};

// The list key as passed, with a leading space, and with a closing space (which makes the
// element keys "Member 1", ...).
const char* const kListKeys[] = {"Member", " member", "Member "};

class SerialOnePassTest : public TraceTest {
 protected:
  // Runs op on a databank of bytes (nullptr: none), with the trace switched on or off, and
  // collects what it left behind.
  template <typename Op>
  Outcome Run(const char* bytes, bool trace, Op op) {
    if (bytes != nullptr) {
      Put(bytes);
    } else {
      sandbox_.Remove(kTeamFile);
    }
    TakeTrace();
    DatabankTraceOn = trace;
    Outcome outcome;
    outcome.result = op();
    outcome.databank = Team();
    outcome.system_directory = sandbox_.List("c/Temp");
    outcome.trace = TakeTrace();
    return outcome;
  }

  // Runs the operation both ways on bytes, with the trace on and off (some shortcuts are
  // taken only where no trace shows them), and expects the same outcome.
  void ExpectSame(const Operation& op, const char* bytes, const char* list_key, const char* value,
                  std::string_view case_name) {
    for (bool trace : {true, false}) {
      Outcome walked = Run(bytes, trace, [&] { return op.walked(list_key, value); });
      Outcome one_pass = Run(bytes, trace, [&] { return op.one_pass(list_key, value); });
      std::string where = std::string(case_name) + ", " + op.name + " [" + list_key + "] [" +
                          value + "], trace " + (trace ? "on" : "off");
      EXPECT_EQ(one_pass.result, walked.result) << where;
      EXPECT_EQ(one_pass.databank, walked.databank) << where;
      EXPECT_EQ(one_pass.system_directory, walked.system_directory) << where;
      EXPECT_EQ(one_pass.trace, walked.trace) << where;
    }
  }

  void ExpectSameOnEveryList(const Operation& op) {
    for (const auto& list : kLists) {
      for (const char* list_key : kListKeys) {
        for (const char* value : op.values) ExpectSame(op, list.bytes, list_key, value, list.name);
      }
    }
  }
};

TEST_F(SerialOnePassTest, NextSerialIndexMatchesTheWalk) {
  ExpectSameOnEveryList(kNextSerialIndex);
}

TEST_F(SerialOnePassTest, AppendSerialMatchesTheWalk) {
  ExpectSameOnEveryList(kAppendSerial);
  // SetEntry writes no key that would not read back; neither may the one read's append.
  ExpectSame(kAppendSerial, "Mem=ber1=A\r\n", "Mem=ber", "New", "list key holding =");
}

TEST_F(SerialOnePassTest, RemoveSerialMatchesTheWalk) { ExpectSameOnEveryList(kRemoveSerial); }

// A long list in shuffled order, with an empty element near its end: the walk removes it
// and stops there, and the one read must do the same.
TEST_F(SerialOnePassTest, ALongShuffledListMatchesTheWalk) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    int index = (i * 97) % 300 + 1;  // 97 is prime to 300: every index once
    bytes += "Member" + std::to_string(index) + "=" +
             (index == 250 ? std::string() : "v" + std::to_string(index)) + "\r\n";
  }
  for (const Operation* op : {&kNextSerialIndex, &kAppendSerial, &kRemoveSerial}) {
    ExpectSame(*op, bytes.c_str(), "Member", "v17", "long shuffled list");
  }
}

}  // namespace
}  // namespace Data
