// kyt when a write fails: its standard output (a full disk, a closed descriptor, a pipe whose
// reader has gone) or the swap file of a change. A failed write is a failed command, and
// nothing is removed that did not reach its reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"

namespace {

using sandbox::Conditions;
using sandbox::KytRun;
using sandbox::Output;
using sandbox::RunKytUnder;

// Larger than a pipe's buffer and kyt's own, so that kyt still writes when a reader that took
// its first bytes goes.
const std::string kBody(1 << 20, 'x');

const std::string kQueue = "--- Entry\r\n" + kBody + "\r\n--- Entry\r\nsecond\r\n";
const std::string kMessages =
    "--- Entry\r\nSET SOURCE = 10.1.2.3\r\n" + kBody + "\r\n--- Entry\r\nsecond\r\n";

// Conditions with standard output on output, SIGPIPE ignored and standard error closed where
// asked.
Conditions Under(Output output, bool sigpipe_ignored = false, bool stderr_closed = false) {
  Conditions conditions;
  conditions.output = output;
  conditions.sigpipe_ignored = sigpipe_ignored;
  conditions.stderr_closed = stderr_closed;
  return conditions;
}

struct Way {
  const char* name;
  Conditions conditions;
  const char* why;  // what kyt says of its output
};

const Way kFailingOutputs[] = {
    {"a full disk", Under(Output::kFull), "No space left on device"},
    {"a closed output", Under(Output::kClosed), "it was closed"},
    {"a pipe whose reader went", Under(Output::kGonePipe), "Broken pipe"},
    {"the same with SIGPIPE ignored", Under(Output::kGonePipe, true), "Broken pipe"},
    {"a pipe cut after its first bytes", Under(Output::kCutPipe), "Broken pipe"},
    {"the same with SIGPIPE ignored", Under(Output::kCutPipe, true), "Broken pipe"},
    {"a full disk, with standard error closed", Under(Output::kFull, false, true), ""},
};

class FailedWritesTest : public ::testing::Test {
 protected:
  FailedWritesTest() {
    box_.Write("c/Data/q.POF", kQueue);
    box_.Write("c/Data/in.POF", kMessages);
    box_.Write("c/Data/Team", "Member1=Ann\r\nNote=x\r\n");
    box_.Write("c/Temp/STATUS", "Editor running=Yes\r\nEditor ID=v2\r\n");
    box_.Write("c/FileLoc", "STATUS=C:\\Temp\\STATUS\r\nReceiver interface=C:\\Data\\in.POF\r\n");
  }

  // Expects the one line that kyt says of an output that failed for why, or nothing where
  // standard error is closed.
  static void ExpectSaid(const KytRun& run, const std::string& why, const std::string& what) {
    if (why.empty()) {
      EXPECT_EQ(run.err, "") << what;
      return;
    }
    EXPECT_EQ(run.err.rfind("kyt: cannot write the output: " + why, 0), 0u) << what << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": one line";
  }

  sandbox::Sandbox box_;
};

// What entry take and receive print is theirs to remove only once it was written: whatever
// broke the output, the entry or message stays for the next take, and kyt ends with 3.
TEST_F(FailedWritesTest, ATakeWhoseOutputFailsRemovesNothing) {
  const std::vector<std::vector<std::string>> takes = {
      {"entry", "take", "C:\\Data\\q.POF"},
      {"receive", "Receiver", "0"},
      {"receive", "Receiver", "0", "--source"},
  };
  for (const std::vector<std::string>& take : takes) {
    for (const Way& way : kFailingOutputs) {
      std::string what = take[0] + " to " + way.name;
      KytRun run = RunKytUnder(box_, take, way.conditions);
      EXPECT_EQ(run.status, 3) << what << ": " << run.err;
      ExpectSaid(run, way.why, what);
      if (!std::string(way.why).empty()) {
        EXPECT_NE(run.err.find(" stays in "), std::string::npos) << what << ": " << run.err;
      }
      if (way.conditions.output == Output::kCutPipe) {
        std::string first = take.back() == "--source" ? "10.1.2.3\nx" : "xxxxxxxxxx";
        EXPECT_EQ(run.out, first) << what << ": the reader took its bytes";
      }
      EXPECT_TRUE(box_.Read("c/Data/q.POF") == kQueue) << what << ": the entry file changed";
      EXPECT_TRUE(box_.Read("c/Data/in.POF") == kMessages) << what << ": the message file changed";
      EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{"STATUS"}) << what;
    }
  }
  // Written whole, each is taken.
  KytRun taken = RunKytUnder(box_, takes[0], {});
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_TRUE(taken.out == kBody + "\r\n") << "printed whole";
  EXPECT_EQ(box_.Read("c/Data/q.POF"), "--- Entry\r\nsecond\r\n");
  KytRun received = RunKytUnder(box_, takes[2], {});
  EXPECT_EQ(received.status, 0) << received.err;
  EXPECT_TRUE(received.out == "10.1.2.3\n" + kBody) << "printed whole";
  EXPECT_EQ(box_.Read("c/Data/in.POF"), "--- Entry\r\nsecond\r\n");
}

// Every command that prints ends with 3 when what it printed could not be written; one that
// prints nothing is not troubled by an output that could not take anything.
TEST_F(FailedWritesTest, ACommandWhoseOutputFailsFails) {
  const std::vector<std::vector<std::string>> printing = {
      {"query", "C:\\Data\\Team", "Note"},
      {"line", "C:\\Data\\Team", "1"},
      {"serial", "next", "C:\\Data\\Team", "Member"},
      {"serial", "find", "C:\\Data\\Team", "Member", "Ann"},
      {"find-entry", "C:\\Data\\Team", "x"},
      {"next-file", "C:\\Data"},
      {"entry", "read", "C:\\Data\\q.POF"},
      {"status", "list"},
      {"status", "get", "Editor", "ID"},
      {"status", "running", "Editor"},
      {"--help"},
      {"--version"},
      {"help", "set"},
      {"create", "-h"},
  };
  const Way* full = &kFailingOutputs[0];
  const Way* closed = &kFailingOutputs[1];
  for (const std::vector<std::string>& args : printing) {
    for (const Way* way : {full, closed}) {
      std::string what = args[0] + (args.size() > 1 ? " " + args[1] : "") + " to " + way->name;
      KytRun run = RunKytUnder(box_, args, way->conditions);
      EXPECT_EQ(run.status, 3) << what << ": " << run.err;
      ExpectSaid(run, way->why, what);
    }
  }
  EXPECT_EQ(box_.Read("c/Data/Team"), "Member1=Ann\r\nNote=x\r\n");
  EXPECT_TRUE(box_.Read("c/Data/q.POF") == kQueue) << "the entry file changed";
  EXPECT_FALSE(box_.Exists("c/Data/1")) << "next-file makes nothing";

  for (const Way* way : {full, closed}) {
    KytRun set = RunKytUnder(box_, {"set", "C:\\Data\\Team", "Colour", "red"}, way->conditions);
    EXPECT_EQ(set.status, 0) << way->name << ": " << set.err;
    KytRun none = RunKytUnder(box_, {"query", "C:\\Data\\Team", "Size"}, way->conditions);
    EXPECT_EQ(none.status, 1) << way->name << ": nothing to print, nothing found";
    EXPECT_EQ(none.err, "") << way->name;
  }
  EXPECT_EQ(box_.Read("c/Data/Team"), "Member1=Ann\r\nNote=x\r\nColour=red\r\n");
}

// A standard input that was closed is no empty text: a TEXT of - that cannot be read is
// written nowhere.
TEST_F(FailedWritesTest, AClosedStandardInputIsNoText) {
  Conditions closed_input;
  closed_input.stdin_closed = true;
  KytRun run = RunKytUnder(box_, {"entry", "write", "C:\\Data\\new.POF", "-"}, closed_input);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "kyt: cannot read standard input: it was closed\n");
  EXPECT_FALSE(box_.Exists("c/Data/new.POF"));
}

// A replace whose swap file cannot be written (a file-size limit, with SIGXFSZ ignored, stops
// the write half way) leaves the databank as it was and says so with 3.
TEST_F(FailedWritesTest, AChangeWhoseSwapFileCannotBeWrittenFails) {
  // The new content keeps the long line: more than the limit.
  const std::string bytes = "Note=x\r\nLong=" + std::string(8192, 'n') + "\r\n";
  box_.Write("c/Data/Team", bytes);
  Conditions limited;
  limited.file_size_limit = 4096;
  KytRun run = RunKytUnder(box_, {"set", "C:\\Data\\Team", "Note", "short"}, limited);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err.rfind("kyt: the change did not take effect in C:\\Data\\Team", 0), 0u)
      << run.err;
  EXPECT_TRUE(box_.Read("c/Data/Team") == bytes) << "the databank changed";
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{"STATUS"}) << "no swap file left";
}

// A name longer than a file system takes fails with the limit that it passes: the file's own
// name, or that of the swap file that a replace or a take names after it (DSP. and .1.TMP
// add 10 bytes, CFP. and .1.<random>.TMP 12 to 14).
TEST_F(FailedWritesTest, ANameTooLongSaysWhichLimitItPasses) {
  const std::string bank(250, 'b');
  const std::string queue(244, 'q');
  const std::string own(300, 'n');
  box_.Write("c/Data/" + bank, "k=v\r\n");
  box_.Write("c/Data/" + queue, "--- Entry\r\nkept\r\n");
  struct Case {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"set", "C:\\Data\\" + bank, "k", "w"},
       "its swap file's name (DSP., its name and .1.TMP) would be 260 bytes long, and a file "
       "name may have at most 255"},
      {{"remove", "C:\\Data\\" + bank, "k"}, "would be 260 bytes long"},
      {{"entry", "take", "C:\\Data\\" + queue},
       "its swap file's name (CFP., its name, .1., 1 to 3 digits and .TMP) would be 256 bytes "
       "long, and a file name may have at most 255"},
      {{"set", "C:\\Data\\" + own, "k", "v"},
       "its name is 300 bytes long, and a file name may have at most 255"},
  };
  for (const Case& c : cases) {
    KytRun run = RunKytUnder(box_, c.args, {});
    EXPECT_EQ(run.status, 3) << c.args[0];
    EXPECT_EQ(run.err.rfind("kyt: the change did not take effect in C:\\Data\\", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
  }
  EXPECT_EQ(box_.Read("c/Data/" + bank), "k=v\r\n");
  EXPECT_EQ(box_.Read("c/Data/" + queue), "--- Entry\r\nkept\r\n");
  // An append needs no swap file.
  EXPECT_EQ(RunKytUnder(box_, {"set", "C:\\Data\\" + bank, "new", "v"}, {}).status, 0);
  EXPECT_EQ(box_.Read("c/Data/" + bank), "k=v\r\nnew=v\r\n");
}

}  // namespace
