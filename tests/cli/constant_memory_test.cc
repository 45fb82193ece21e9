// kyt in constant memory: real kyt processes, each within an address space far smaller than
// the 100 MB line of the databank or entry file (mostly of 200 MB) that it works on, must
// still do their work exactly. A kyt that held such a line, or the file, would fail to get the
// memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"

#if defined(__SANITIZE_ADDRESS__)
#define KYT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYT_UNDER_ASAN 1
#endif
#endif

namespace cli {
namespace {

using sandbox::RunKytLimited;

constexpr std::uint64_t kMiB = 1024 * 1024;
// kyt starts in about 5 MiB of address space and worked through these files in 16 MiB; a
// kyt that held the 100 MB line could not get it within this.
constexpr std::uint64_t kLimit = 64 * kMiB;

// A file's bytes as runs of repeated blocks, so that 200 MB can be written with large writes
// and compared as they are read, never held whole on either side.
struct Run {
  std::string bytes;
  std::size_t times = 1;
};
using Layout = std::vector<Run>;

// A block of about one MiB of whole copies of line.
std::string Block(const std::string& line) {
  std::string block;
  while (block.size() + line.size() <= kMiB) block += line;
  return block;
}

const std::string& Value() {
  static const std::string value(kMiB, 'v');
  return value;
}
const std::string& Filler() {
  static const std::string filler = Block("fill=" + std::string(57, 'f') + "\r\n");
  return filler;
}
const std::string& Entries() {
  static const std::string entries = Block("---h\r\nmessage\r\n");
  return entries;
}

// A databank of 200 MB: 50 MiB of other lines, the line of key big, whose value is "<", 100
// MiB of "v" and ">", 50 MiB more, then tail.
Layout Bank(const std::string& tail) {
  return {{Filler(), 50}, {"big=<"}, {Value(), 100}, {">\r\n"}, {Filler(), 50}, {tail}};
}

// A databank of 200 MB whose long line holds no "=": 50 MiB of other lines, a line of "<",
// 100 MiB of "v" and ">", 50 MiB more, then tail.
Layout BankWithoutEquals(const std::string& tail) {
  return {{Filler(), 50}, {"<"}, {Value(), 100}, {">\r\n"}, {Filler(), 50}, {tail}};
}

// BankWithoutEquals once a change has left out its line without "=".
Layout BankLeftWithout(const std::string& tail) { return {{Filler(), 100}, {tail}}; }

// An entry file whose top entry, after top, is one line of 100 MiB between "<" and ">", with
// 100 MiB of small entries after it.
Layout EntryFile(const std::string& top) {
  return {{top + "<"}, {Value(), 100}, {">\r\n"}, {Entries(), 100}};
}

void WriteLayout(const std::string& host_path, const Layout& layout) {
  std::ofstream out(host_path, std::ios::binary);
  for (const Run& run : layout) {
    for (std::size_t i = 0; i < run.times; ++i) out.write(run.bytes.data(), run.bytes.size());
  }
  out.close();
  ASSERT_TRUE(out.good()) << host_path;
}

// "" when the file at host_path holds exactly the layout's bytes; otherwise where it differs.
std::string Differs(const std::string& host_path, const Layout& layout) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return host_path + " cannot be read";
  std::string got;
  std::uint64_t offset = 0;
  for (const Run& run : layout) {
    got.resize(run.bytes.size());
    for (std::size_t i = 0; i < run.times; ++i) {
      if (!in.read(got.data(), static_cast<std::streamsize>(got.size())) || got != run.bytes) {
        return host_path + " differs within the " + std::to_string(got.size()) +
               " bytes from offset " + std::to_string(offset);
      }
      offset += got.size();
    }
  }
  if (in.peek() != std::ifstream::traits_type::eof()) {
    return host_path + " goes on past " + std::to_string(offset) + " bytes";
  }
  return "";
}

class ConstantMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KYT_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any limit allows";
#endif
    box_.MakeDirectory("c/Data");
    box_.MakeDirectory("c/Mail");
  }

  // Runs kyt within the limit; its standard output goes to the file "out".
  sandbox::KytRun Limited(const std::vector<std::string>& args) {
    return RunKytLimited(box_, args, kLimit, "out");
  }

  // One kyt command on the databank at host path bank: what it exits with and prints, and
  // what the databank holds afterwards.
  struct BankStep {
    const char* name;
    std::vector<std::string> args;
    int status;
    Layout out;
    Layout bank;
  };

  // Runs the steps in turn on the databank at bank; with start, each on a databank written
  // anew as start lays it out.
  void RunBankSteps(const std::string& bank, const std::vector<BankStep>& steps,
                    const Layout* start = nullptr) {
    for (const BankStep& step : steps) {
      if (start) WriteLayout(bank, *start);
      sandbox::KytRun run = Limited(step.args);
      EXPECT_EQ(run.status, step.status) << step.name << ": " << run.err;
      EXPECT_EQ(Differs(box_.Host("out"), step.out), "") << step.name;
      EXPECT_EQ(Differs(bank, step.bank), "") << step.name;
    }
    EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{}) << "no swap file left";
  }

  sandbox::Sandbox box_;
};

TEST_F(ConstantMemoryTest, TheLimitHoldsKyt) {
  box_.Write("c/Data/small", "k=v\r\n");
  EXPECT_EQ(Limited({"query", "C:\\Data\\small", "k"}).status, 0);
  EXPECT_EQ(box_.Read("out"), "v\n");
  // Far too little to start in: the limit reaches kyt.
  EXPECT_NE(RunKytLimited(box_, {"query", "C:\\Data\\small", "k"}, kMiB, "out").status, 0);
}

TEST_F(ConstantMemoryTest, DatabankCommandsOnAHundredMegabyteValue) {
  const std::string bank = box_.Host("c/Data/bank");
  WriteLayout(bank, Bank("last=end\r\n"));

  struct Step {
    const char* name;
    std::vector<std::string> args;
    Layout out;   // what it prints
    Layout bank;  // what the databank holds afterwards
  } steps[] = {
      {"query of the long value",
       {"query", "C:\\Data\\bank", "big"},
       {{"<"}, {Value(), 100}, {">\n"}},
       Bank("last=end\r\n")},
      {"set of a new key",
       {"set", "C:\\Data\\bank", "new", "value"},
       {},
       Bank("last=end\r\nnew=value\r\n")},
      {"set that replaces the last key",
       {"set", "C:\\Data\\bank", "last", "replaced"},
       {},
       Bank("new=value\r\nlast=replaced\r\n")},
      {"remove", {"remove", "C:\\Data\\bank", "new"}, {}, Bank("last=replaced\r\n")},
      {"query of the last key",
       {"query", "C:\\Data\\bank", "last"},
       {{"replaced\n"}},
       Bank("last=replaced\r\n")},
  };
  for (const Step& step : steps) {
    sandbox::KytRun run = Limited(step.args);
    EXPECT_EQ(run.status, 0) << step.name << ": " << run.err;
    EXPECT_EQ(Differs(box_.Host("out"), step.out), "") << step.name;
    EXPECT_EQ(Differs(bank, step.bank), "") << step.name;
  }
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{}) << "no swap file left";
}

TEST_F(ConstantMemoryTest, SerialListsAndSearchesPastAHundredMegabyteValue) {
  const std::string bank = box_.Host("c/Data/bank");
  const std::string listed = "Member1=Ann\r\nMember2=Bob\r\nlast=end\r\n";
  const std::string appended = listed + "Member3=Cid\r\n";
  WriteLayout(bank, Bank(listed));
  // Line n of the databank: the filler before and after the long line, the long line, then
  // the tail's lines.
  const std::int64_t filler_lines = std::count(Filler().begin(), Filler().end(), '\n') * 50;
  const std::string first_tail_line = std::to_string(2 * filler_lines + 2);

  const std::vector<BankStep> steps = {
      {"serial next", {"serial", "next", "C:\\Data\\bank", "Member"}, 0, {{"3\n"}}, Bank(listed)},
      {"serial append",
       {"serial", "append", "C:\\Data\\bank", "Member", "Cid"},
       0,
       {},
       Bank(appended)},
      {"serial find",
       {"serial", "find", "C:\\Data\\bank", "Member", "bob"},
       0,
       {{"Member2\n"}},
       Bank(appended)},
      {"serial index",
       {"serial", "index", "C:\\Data\\bank", "Member", "Cid"},
       0,
       {{"3\n"}},
       Bank(appended)},
      {"find-entry of an absent text",
       {"find-entry", "C:\\Data\\bank", "nowhere"},
       1,
       {},
       Bank(appended)},
      {"find-entry of a short line's text",
       {"find-entry", "C:\\Data\\bank", "CI"},
       0,
       {{"Member3\n"}},
       Bank(appended)},
      {"line n of a short line",
       {"line", "C:\\Data\\bank", first_tail_line},
       0,
       {{"Member1=Ann\n"}},
       Bank(appended)},
      {"serial remove: the last element takes the removed one's place",
       {"serial", "remove", "C:\\Data\\bank", "Member", "Ann"},
       0,
       {},
       Bank("Member2=Bob\r\nlast=end\r\nMember1=Cid\r\n")},
      {"serial add",
       {"serial", "add", "C:\\Data\\bank", "Member", "Dan", "7"},
       0,
       {},
       Bank("Member2=Bob\r\nlast=end\r\nMember1=Cid\r\nMember7=Dan\r\n")},
  };
  RunBankSteps(bank, steps);
}

// Every command that reads a databank by its keys passes a 100 MB line without "=" in
// pieces: it is no entry and gives no key; a change by SetEntry leaves it out, a removal
// copies it. Each step starts from the same databank.
TEST_F(ConstantMemoryTest, DatabankCommandsPastAHundredMegabyteLineWithoutEquals) {
  const std::string bank = box_.Host("c/Data/bank");
  const std::string tail = "Member1=Ann\r\nMember2=Bob\r\nlast=end\r\n";
  const std::int64_t filler_lines = std::count(Filler().begin(), Filler().end(), '\n') * 50;
  const std::string first_tail_line = std::to_string(2 * filler_lines + 2);

  const std::vector<BankStep> steps = {
      {"query of the key after the line",
       {"query", "C:\\Data\\bank", "last"},
       0,
       {{"end\n"}},
       BankWithoutEquals(tail)},
      {"query of an absent key",
       {"query", "C:\\Data\\bank", "vvv"},
       1,
       {},
       BankWithoutEquals(tail)},
      {"set of the key after the line",
       {"set", "C:\\Data\\bank", "last", "replaced"},
       0,
       {},
       BankLeftWithout("Member1=Ann\r\nMember2=Bob\r\nlast=replaced\r\n")},
      {"set of a new key",
       {"set", "C:\\Data\\bank", "new", "value"},
       0,
       {},
       BankLeftWithout(tail + "new=value\r\n")},
      {"remove",
       {"remove", "C:\\Data\\bank", "Member1"},
       0,
       {},
       BankWithoutEquals("Member2=Bob\r\nlast=end\r\n")},
      {"remove-all",
       {"remove-all", "C:\\Data\\bank", "member"},
       0,
       {},
       BankWithoutEquals("last=end\r\n")},
      {"serial next",
       {"serial", "next", "C:\\Data\\bank", "Member"},
       0,
       {{"3\n"}},
       BankWithoutEquals(tail)},
      {"serial find",
       {"serial", "find", "C:\\Data\\bank", "Member", "bob"},
       0,
       {{"Member2\n"}},
       BankWithoutEquals(tail)},
      {"serial append: the set leaves the line out",
       {"serial", "append", "C:\\Data\\bank", "Member", "Cid"},
       0,
       {},
       BankLeftWithout(tail + "Member3=Cid\r\n")},
      {"find-entry of a text of the line alone",
       {"find-entry", "C:\\Data\\bank", "vvv"},
       1,
       {},
       BankWithoutEquals(tail)},
      {"find-entry of a value's text",
       {"find-entry", "C:\\Data\\bank", "BO"},
       0,
       {{"Member2\n"}},
       BankWithoutEquals(tail)},
      {"line n past the line",
       {"line", "C:\\Data\\bank", first_tail_line},
       0,
       {{"Member1=Ann\n"}},
       BankWithoutEquals(tail)},
  };
  const Layout start = BankWithoutEquals(tail);
  RunBankSteps(bank, steps, &start);
}

TEST_F(ConstantMemoryTest, EntryTakeOfAHundredMegabyteLine) {
  const std::string file = box_.Host("c/Mail/q.POF");
  WriteLayout(file, EntryFile("---top\r\n"));
  sandbox::KytRun take = Limited({"entry", "take", "C:\\Mail\\q.POF"});
  EXPECT_EQ(take.status, 0) << take.err;
  EXPECT_EQ(Differs(box_.Host("out"), {{"<"}, {Value(), 100}, {">\r\n"}}), "");
  EXPECT_EQ(Differs(file, {{Entries(), 100}}), "") << "the rest stays";
}

TEST_F(ConstantMemoryTest, ReceiveOfAHundredMegabyteMessage) {
  const std::string file = box_.Host("c/Mail/in.POF");
  WriteLayout(file, EntryFile("--- Entry by CFP Default on 12-13-2026 10:00:00\r\n"
                              "SET SOURCE = 10.0.0.1\r\n"));
  box_.Write("c/FileLoc", "Prog interface=C:\\Mail\\in.POF\r\n");
  sandbox::KytRun receive = Limited({"receive", "Prog", "0", "--source"});
  EXPECT_EQ(receive.status, 0) << receive.err;
  // The body without its trailing CR LF, after the sender's line.
  EXPECT_EQ(Differs(box_.Host("out"), {{"10.0.0.1\n<"}, {Value(), 100}, {">"}}), "");
  EXPECT_EQ(Differs(file, {{Entries(), 100}}), "") << "the rest stays";
}

// kyt send and shell find the PO input file in the location databank past a 100 MB line,
// of another key or without "=", and post the message to it.
TEST_F(ConstantMemoryTest, MessagesPostedPastAHundredMegabyteLineOfTheLocationDatabank) {
  const std::string locations = box_.Host("c/FileLoc");
  // STATUS is there already, so that start-up adds no line to the databank.
  const std::string tail = "KYTC PO Input=C:\\Mail\\po.POF\r\nSTATUS=C:\\Temp\\STATUS\r\n";
  struct Step {
    const char* name;
    std::vector<std::string> args;
    std::string entry;  // the entry that it appends to the PO input file, after its header
  } steps[] = {
      {"send",
       {"send", "10.0.0.1", "Receiver", "hello"},
       "SET SOURCE = 10.0.0.1\r\nSENDTO [Receiver] hello\r\n"},
      {"shell", {"shell", "2"}, "SET SOURCE = 0.0.0.0\r\nDO Shell: Please synchronize\r\n"},
  };
  // The header's date and time are the real clock's.
  static const std::regex kHeader(
      R"(--- Entry by CFP Default on \d\d-\d\d-\d{4} \d\d:\d\d:\d\d\r\n)");
  for (const Layout& bank : {Bank(tail), BankWithoutEquals(tail)}) {
    WriteLayout(locations, bank);
    for (const Step& step : steps) {
      box_.Write("c/Mail/po.POF", "");
      sandbox::KytRun run = Limited(step.args);
      EXPECT_EQ(run.status, 0) << step.name << ": " << run.err;
      std::string posted = box_.Read("c/Mail/po.POF").value_or("<missing>");
      EXPECT_EQ(std::regex_replace(posted, kHeader, "HEADER "), "HEADER " + step.entry)
          << step.name;
      EXPECT_EQ(Differs(locations, bank), "") << step.name;
    }
  }
}

// The status commands on a status file with a 100 MB identification, or with a 100 MB line
// without "=" before a short one.
TEST_F(ConstantMemoryTest, StatusCommandsOnAHundredMegabyteLine) {
  box_.Write("c/FileLoc", "STATUS=C:\\Temp\\STATUS\r\n");
  struct File {
    const char* name;
    Layout status;
    Layout id;  // the identification that the commands print
  } files[] = {
      {"a 100 MB identification",
       {{"App running=yes\r\nApp ID=<"}, {Value(), 100}, {">\r\n"}},
       {{"<"}, {Value(), 100}, {">"}}},
      {"a 100 MB line without =",
       {{"App running=yes\r\n<"}, {Value(), 100}, {">\r\nApp ID=id\r\n"}},
       {{"id"}}},
  };
  for (const File& file : files) {
    WriteLayout(box_.Host("c/Temp/STATUS"), file.status);
    Layout get = file.id;
    get.push_back({"\n"});
    Layout list = {{"App\tyes\t\t\t\t"}};
    list.insert(list.end(), get.begin(), get.end());
    struct Step {
      const char* name;
      std::vector<std::string> args;
      Layout out;
    } steps[] = {
        {"status get", {"status", "get", "App", "ID"}, get},
        {"status list", {"status", "list"}, list},
    };
    for (const Step& step : steps) {
      sandbox::KytRun run = Limited(step.args);
      EXPECT_EQ(run.status, 0) << file.name << ", " << step.name << ": " << run.err;
      EXPECT_EQ(Differs(box_.Host("out"), step.out), "") << file.name << ", " << step.name;
    }
  }
}

}  // namespace
}  // namespace cli
