// kyt entry ... and kyt log, run as a subprocess in a sandbox.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_test.h"

namespace cli {
namespace {

using sandbox::RunKyt;

// The file with the date and time of its header and log lines, which the real clock
// writes, replaced by fixed words.
std::string Undated(std::optional<std::string> bytes) {
  // Matches two digits, dash, two digits, dash, four digits, a space and a clock time. Every match
  // is replaced.
  static const std::regex kStamp(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)");
  // A missing file becomes "<missing>", so the comparison fails with readable text.
  return bytes ? std::regex_replace(*bytes, kStamp, "DATE TIME") : "<missing>";
}

// Each entry's header line once Undated has replaced its stamp.
constexpr std::string_view kHeader = "--- Entry by CFP Default on DATE TIME\r\n";

using EntryCommandsTest = sandbox::SandboxTest;

// A path without a drive is a host file in kyt's directory. "-" takes the text from standard
// input. Each entry is stored under a header with a CR LF appended, and blank lines inside the
// text are kept.
TEST_F(EntryCommandsTest, WriteReadTakeAndDeleteAHostFile) {
  // q.POF without a drive letter is a host path in the current directory.
  EXPECT_EQ(RunKyt(box_, {"entry", "write", "q.POF", "first"}).status, 0);
  sandbox::KytRun written = RunKyt(box_, {"entry", "write", "q.POF", "-"}, "a\r\n\r\nb");
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(RunKyt(box_, {"entry", "write", "q.POF", "third"}).status, 0);
  EXPECT_EQ(Undated(box_.Read(sandbox::InKytDirectory("q.POF"))),
            std::string(kHeader) + "first\r\n" + std::string(kHeader) + "a\r\n\r\nb\r\n" +
                std::string(kHeader) + "third\r\n");

  // read prints the first entry without removing it, so the first take then prints the same entry.
  sandbox::KytRun read = RunKyt(box_, {"entry", "read", "q.POF"});
  EXPECT_EQ(read.out, "first\r\n");
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(RunKyt(box_, {"entry", "take", "q.POF"}).out, "first\r\n");
  EXPECT_EQ(RunKyt(box_, {"entry", "take", "q.POF"}).out, "a\r\n\r\nb\r\n");
  // After two takes only the third entry is left. delete leaves the file in place at zero bytes.
  EXPECT_EQ(RunKyt(box_, {"entry", "delete", "q.POF"}).status, 0);
  EXPECT_EQ(box_.Read(sandbox::InKytDirectory("q.POF")), "");
  // A take from an empty file prints nothing and exits 1.
  sandbox::KytRun empty = RunKyt(box_, {"entry", "take", "q.POF"});
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.status, 1) << "nothing found";
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{}) << "no swap file left";
}

// With --trace, entry commands log to CFP_use.log beside kyt. Each line is stamped, and a read
// shows the text it returned in brackets.
TEST_F(EntryCommandsTest, TraceGoesToTheLogBesideKyt) {
  box_.MakeDirectory("c/Work");
  EXPECT_EQ(RunKyt(box_, {"--trace", "entry", "write", "C:\\Work\\q.POF", "hello"}).status, 0);
  EXPECT_EQ(RunKyt(box_, {"--trace", "entry", "read", "C:\\Work\\q.POF"}).out, "hello\r\n");
  // This untraced read must add no line to the log.
  EXPECT_EQ(RunKyt(box_, {"entry", "read", "C:\\Work\\q.POF"}).status, 0);  // no trace
  EXPECT_EQ(Undated(box_.Read("c/Program/CFP_use.log")),
            "DATE TIME| Wrote down (C:\\Work\\q.POF, 1): hello\r\n"
            "DATE TIME| Read (C:\\Work\\q.POF, 1): [hello\r\n]\r\n");
}

// log writes to the name with ".log" added. Each call appends one stamped line, and text from
// standard input keeps its CR LF inside it.
TEST_F(EntryCommandsTest, LogAppendsADatedLine) {
  box_.MakeDirectory("c/Work");
  EXPECT_EQ(RunKyt(box_, {"log", "C:\\Work\\events", "started"}).status, 0);
  EXPECT_EQ(RunKyt(box_, {"log", "C:\\Work\\events", "-"}, "two\r\nlines").status, 0);
  EXPECT_EQ(Undated(box_.Read("c/Work/events.log")),
            "DATE TIME| started\r\nDATE TIME| two\r\nlines\r\n");
}

// Each case is refused with status 2, a message, and no output. The cases are a missing TEXT, a
// missing FILE, --trace on log, a non-number KIND, a number out of range, and a non-number shell
// NUMBER.
TEST_F(EntryCommandsTest, WrongInputIsRefused) {
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"entry", "write", "q.POF"}},        {{"entry", "read"}},
      {{"--trace", "log", "q", "x"}},       {{"receive", "Prog", "outbox"}},
      {{"receive", "Prog", "99999999999"}}, {{"shell", "x"}},
  };
  for (const Case& c : cases) {
    sandbox::KytRun result = RunKyt(box_, c.args);
    EXPECT_EQ(result.status, 2) << c.args.back();
    EXPECT_NE(result.err, "") << c.args.back();
    EXPECT_EQ(result.out, "") << c.args.back();
  }
  // The refused write created no q.POF.
  EXPECT_FALSE(box_.Exists(sandbox::InKytDirectory("q.POF")));
}

// take passes over a header with no text after it and removes it with the entry taken. A header
// that ends the file is left, as an entry still being written, and then nothing is taken and the
// status is 1.
TEST_F(EntryCommandsTest, TakePassesOverEmptyEntriesAndLeavesOneStillBeingWritten) {
  struct Case {
    const char* name;
    std::string before;
    std::string out;
    int status;
    std::string after;
  } cases[] = {
      {"an empty entry is passed over", "---h1\r\n---h2\r\nb\r\n---h3\r\nc\r\n", "b\r\n", 0,
       "---h3\r\nc\r\n"},
      {"so are several", "---h1\r\n---h2\r\n---h3\r\nc\r\n", "c\r\n", 0, ""},
      {"a header line that ends the file stays", "---h1\r\n", "", 1, "---h1\r\n"},
      {"also after empty entries", "---h1\r\n---h2\r\n", "", 1, "---h2\r\n"},
  };
  box_.MakeDirectory("c/Work");
  // Each case rewrites the whole file before its take, so the cases do not depend on one another.
  for (const Case& c : cases) {
    box_.Write("c/Work/q.POF", c.before);
    sandbox::KytRun take = RunKyt(box_, {"entry", "take", "C:\\Work\\q.POF"});
    EXPECT_EQ(take.out, c.out) << c.name;
    EXPECT_EQ(take.status, c.status) << c.name;
    EXPECT_EQ(box_.Read("c/Work/q.POF"), c.after) << c.name;
  }
}

// entry delete only removes: from a file that is not there it removes nothing, as rm -f
// does, and makes no file.
TEST_F(EntryCommandsTest, DeleteMakesNoFile) {
  // C:\Work exists but none.POF does not. Afterwards neither it nor a swap file in C:\Temp has
  // been made.
  box_.MakeDirectory("c/Work");
  sandbox::KytRun run = RunKyt(box_, {"entry", "delete", "C:\\Work\\none.POF"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(box_.List("c/Work"), std::vector<std::string>{});
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{});
}

// With KYT naming a directory that does not exist, take cannot move the entry away. It prints
// nothing, exits 3, and leaves the file byte for byte.
TEST_F(EntryCommandsTest, ATakeThatCannotRemoveTheEntryPrintsNothingAndFails) {
  box_.MakeDirectory("c/Work");
  const std::string bytes = "---h1\r\nkept\r\n";
  box_.Write("c/Work/q.POF", bytes);
  // Without its system directory the entry file cannot be renamed away.
  box_.SetEnv("KYT", "C:\\Missing");
  sandbox::KytRun take = RunKyt(box_, {"entry", "take", "C:\\Work\\q.POF"});
  EXPECT_EQ(take.out, "");
  EXPECT_EQ(take.status, 3);
  EXPECT_NE(take.err.find("did not take effect"), std::string::npos) << take.err;
  EXPECT_EQ(box_.Read("c/Work/q.POF"), bytes) << "left for the next take";
  // Once KYT names an existing directory again, the same entry is taken.
  box_.SetEnv("KYT", "C:\\Temp");
  EXPECT_EQ(RunKyt(box_, {"entry", "take", "C:\\Work\\q.POF"}).out, "kept\r\n");
}

}  // namespace
}  // namespace cli
