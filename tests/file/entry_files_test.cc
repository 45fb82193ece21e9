// Entry files at the byte level: paths, appending, reading the top entry, swap names, log
// lines and the trace.
#include "file/entry_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/databank.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/pieces.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/library_fixture.h"

namespace File {
namespace {

// The text is prefix, then one to three upper-case hexadecimal digits, then suffix: a swap
// name, whose random part varies. (GoogleTest's regular expressions on Windows have no
// character classes, so this matcher is spelled out.)
MATCHER_P2(WithRandomHex, prefix, suffix, "") {
  std::string text = arg, head = prefix, tail = suffix;
  if (text.size() < head.size() + tail.size() + 1 || text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  std::string digits = text.substr(head.size(), text.size() - head.size() - tail.size());
  return digits.size() <= 3 && digits.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// The header line that WriteEntry writes at the sandbox's clock, 03-05-2026 14:07:09.
constexpr std::string_view kHeader = "--- Entry by CFP Default on 03-05-2026 14:07:09\r\n";
constexpr std::string_view kStamp = "03-05-2026 14:07:09| ";

std::string Entry(std::string_view body) { return std::string(kHeader) + std::string(body); }

class EntryFilesTest : public sandbox::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    sandbox_.MakeDirectory("c/Work");
  }
};

TEST_F(EntryFilesTest, EntryFilePathResolvesNames) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"a.txt", "C:\\Program\\a.txt"},
      {"sub\\a.txt", "C:\\Program\\sub\\a.txt"},
      {"C:\\x\\y.txt", "C:\\x\\y.txt"},
      {"\\a.txt", "C:\\Program\\\\a.txt"},  // the system directory is not used
      {"\\x:y", "C:\\Temp\\x:y"},           // holds ":" and begins with "\"
      {"", "C:\\Program\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(EntryFilePath(EntryFilePath(c.name)), EntryFilePath(c.name)) << "again: " << c.name;
  }
}

TEST_F(EntryFilesTest, WriteEntryAppendsHeaderAndTextAndReadTopEntryGivesItsBody) {
  struct Case {
    const char* name;
    std::string text;
    std::string top;  // what ReadTopEntry then gives
  } cases[] = {
      {"one line", "hello", "hello\r\n"},
      {"empty text gives one empty line", "", "\r\n"},
      {"line breaks give body lines", "a\r\nb", "a\r\nb\r\n"},
      {"spaces kept", "  x  ", "  x  \r\n"},
      {"a body line beginning with --- ends the entry", "a\r\n---b\r\nc", "a\r\n"},
  };
  for (const Case& c : cases) {
    platform::DeleteFile("C:\\Work\\q.POF");
    WriteEntry("C:\\Work\\q.POF", c.text);
    EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), Entry(c.text + "\r\n")) << c.name;
    EXPECT_EQ(ReadTopEntry("C:\\Work\\q.POF"), c.top) << c.name;
  }

  platform::DeleteFile("C:\\Work\\q.POF");
  WriteEntry("C:\\Work\\q.POF", "first");
  WriteEntry("C:\\Work\\q.POF", "second");
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), Entry("first\r\n") + Entry("second\r\n"));
  EXPECT_EQ(ReadTopEntry("C:\\Work\\q.POF"), "first\r\n");

  WriteEntry("q.POF", "beside the program");
  EXPECT_EQ(sandbox_.Read("c/Program/q.POF"), Entry("beside the program\r\n"));
}

TEST_F(EntryFilesTest, WriteEntryAppendsInOneWriteAfterEndingAnUnendedLastLine) {
  sandbox_.Write("c/Work/q.POF", "---h1\r\nx");
  std::string text(100 * 1024, 't');
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    WriteEntry("C:\\Work\\q.POF", text);
    EXPECT_EQ(faulty.Count(sandbox::Call::kAppend), 1) << "header and text in one write";
  }
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), "---h1\r\nx\r\n" + Entry(text + "\r\n"));
}

TEST_F(EntryFilesTest, WriteEntryToAFileThatCannotBeOpenedWritesNothing) {
  WriteEntry("C:\\Missing\\q.POF", "lost");
  WriteEntry("", "lost");  // the program's directory itself
  EXPECT_FALSE(sandbox_.Exists("c/Missing"));
  EXPECT_EQ(sandbox_.List("c/Program"), std::vector<std::string>{});
}

TEST_F(EntryFilesTest, ReadTopEntryReadsUpToTheSecondHeaderLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string top;
  } cases[] = {
      {"leading lines count as the top entry", "lead 1\r\nlead 2\r\n---h1\r\nb1\r\n---h2\r\nb2\r\n",
       "lead 1\r\nlead 2\r\nb1\r\n"},
      {"no header at all", "x\r\ny\r\n", "x\r\ny\r\n"},
      {"first two lines are headers", "---h1\r\n---h2\r\nb2\r\n", ""},
      {"a header alone", "---h1\r\n", ""},
      {"the header text is not looked at", "---\r\n--x\r\n----\r\nz\r\n", "--x\r\n"},
      {"empty body lines count", "---h1\r\n\r\n\r\n---h2\r\n", "\r\n\r\n"},
      {"last line without CR LF gets one", "---h1\r\nx", "x\r\n"},
      {"lines ended by lone LF", "---h1\ny\n---h2\n", "y\r\n"},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/Work/q.POF", c.bytes);
    EXPECT_EQ(ReadTopEntry("C:\\Work\\q.POF"), c.top) << c.name;
    // Only a header line followed directly by another opens an empty entry; one that the
    // end of the file follows opens an entry still being written.
    EXPECT_EQ(HasEmptyTopEntry("C:\\Work\\q.POF"), c.bytes.starts_with("---h1\r\n---")) << c.name;
    EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), c.bytes) << "unchanged: " << c.name;
  }
  EXPECT_EQ(ReadTopEntry("C:\\Work\\absent.POF"), "");
  EXPECT_FALSE(HasEmptyTopEntry("C:\\Work\\absent.POF"));
  EXPECT_FALSE(sandbox_.Exists("c/Work/absent.POF"));
}

TEST_F(EntryFilesTest, AFileThatCannotBeReadGivesNothingRatherThanPartOfAnEntry) {
  // A top entry longer than one read, so that a read can fail halfway through it.
  sandbox_.Write("c/Work/q.POF", "---h1\r\n" + std::string(100000, 'x') + "\r\n---h2\r\nb2\r\n");
  struct Case {
    sandbox::Call call;
    int nth;
  } cases[] = {{sandbox::Call::kOpenRead, 1}, {sandbox::Call::kRead, 1}, {sandbox::Call::kRead, 2}};
  for (const Case& c : cases) {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    faulty.Fail(c.call, c.nth);
    EXPECT_EQ(ReadTopEntry("C:\\Work\\q.POF"), "") << sandbox::CallName(c.call) << c.nth;
    faulty.Fail(c.call, c.nth);
    EXPECT_FALSE(HasEmptyTopEntry("C:\\Work\\q.POF")) << sandbox::CallName(c.call) << c.nth;
  }
}

TEST_F(EntryFilesTest, SwapNamesFollowTheEntryFilesBareName) {
  sandbox_.Write("c/Work/Input.interface.POF", "---h1\r\n");
  // The bare name is the one the file system reports, whatever case the path has.
  std::string swap = AllocateEntrySwap("C:\\work\\INPUT.INTERFACE.pof");
  EXPECT_THAT(swap, WithRandomHex("C:\\Temp\\CFP.Input.interface.POF.1.", ".TMP"));
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << "creates no swap file";
  EXPECT_EQ(sandbox_.Read("c/Work/Input.interface.POF"), "---h1\r\n");
}

TEST_F(EntryFilesTest, SwapNamesPassOverTakenCandidatesCountingInHex) {
  sandbox_.Write("c/Work/q.POF", "---h1\r\n");
  // With the same seed the same candidates come again, so each call finds the names of
  // the calls before it taken and goes one counter further.
  std::vector<std::string> names;
  for (int call = 1; call <= 11; ++call) {
    platform::Randomize(7);
    std::string swap = AllocateEntrySwap("C:\\Work\\q.POF");
    ASSERT_FALSE(platform::FileExists(swap)) << swap;
    ASSERT_TRUE(platform::Open(1, swap, platform::OpenMode::kWrite));
    platform::Close(1);
    names.push_back(swap);
  }
  EXPECT_THAT(names[8], WithRandomHex("C:\\Temp\\CFP.q.POF.9.", ".TMP"));
  EXPECT_THAT(names[9], WithRandomHex("C:\\Temp\\CFP.q.POF.A.", ".TMP"));
  EXPECT_THAT(names[10], WithRandomHex("C:\\Temp\\CFP.q.POF.B.", ".TMP"));
}

TEST_F(EntryFilesTest, SwapAllocationCreatesAMissingEntryFileWithOneEmptyEntry) {
  std::string swap = AllocateEntrySwap("C:\\Work\\new.POF");
  EXPECT_EQ(sandbox_.Read("c/Work/new.POF"), Entry("\r\n"));
  EXPECT_THAT(swap, WithRandomHex("C:\\Temp\\CFP.new.POF.1.", ".TMP"));

  // A file that cannot be created has no bare name.
  swap = AllocateEntrySwap("C:\\Missing\\new.POF");
  EXPECT_THAT(swap, WithRandomHex("C:\\Temp\\CFP..1.", ".TMP"));
}

TEST_F(EntryFilesTest, SwapAllocationAddsNoEntryWhenTheExistenceTestFails) {
  sandbox_.Write("c/Work/q.POF", "---h1\r\nbody\r\n");
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    faulty.Fail(sandbox::Call::kStat, 1, /*from_then_on=*/true);
    AllocateEntrySwap("C:\\Work\\q.POF");
  }
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), "---h1\r\nbody\r\n");
}

TEST_F(EntryFilesTest, LogLinesAreStampedAndGetLogOnlyWithoutAnyDot) {
  WriteLogLine("Events", "started");
  WriteLogLine("Events", "a\r\nb");
  EXPECT_EQ(sandbox_.Read("c/Program/Events.log"),
            std::string(kStamp) + "started\r\n" + std::string(kStamp) + "a\r\nb\r\n");
  WriteLogLine("C:\\Work\\run.txt", "x");
  EXPECT_EQ(sandbox_.Read("c/Work/run.txt"), std::string(kStamp) + "x\r\n");

  AppendLine("C:\\Work\\plain", "one");
  AppendLine("C:\\Work\\plain", "");
  EXPECT_EQ(sandbox_.Read("c/Work/plain"), "one\r\n\r\n");
}

TEST_F(EntryFilesTest, ADotInTheProgramDirectoryKeepsLogNamesAsTheyAre) {
  sandbox_.MakeDirectory("c/Apps/Suite.2");
  sandbox_.backend().executable_path = sandbox_.Host("c/Apps/Suite.2/pathwarden");
  WriteLogLine("Events", "x");
  EXPECT_EQ(sandbox_.Read("c/Apps/Suite.2/Events"), std::string(kStamp) + "x\r\n");
}

TEST_F(EntryFilesTest, TraceLinesNameThePathTheFileNumberAndTheText) {
  EntryTraceOn = true;
  WriteEntry("C:\\Work\\q.POF", "hello");
  WriteEntry("C:\\Work\\q.POF", "a\r\nb");
  ReadTopEntry("C:\\Work\\q.POF");
  sandbox_.Write("c/Work/empty.POF", "---h1\r\n---h2\r\n");
  ReadTopEntry("C:\\Work\\empty.POF");  // an empty result leaves no trace
  // With file 1 held open, the operations take file 2.
  sandbox_.Write("c/held", "");
  ASSERT_TRUE(platform::Open(1, "C:\\held", platform::OpenMode::kRead));
  WriteEntry("C:\\Work\\q.POF", "third");
  platform::Close(1);

  std::string stamp(kStamp);
  EXPECT_EQ(sandbox_.Read("c/Program/CFP_use.log"),
            stamp + "Wrote down (C:\\Work\\q.POF, 1): hello\r\n" +  //
                stamp + "Wrote down (C:\\Work\\q.POF, 1): a\r\nb\r\n" + stamp +
                "Read (C:\\Work\\q.POF, 1): [hello\r\n]\r\n" + stamp +
                "Wrote down (C:\\Work\\q.POF, 2): third\r\n");
}

TEST_F(EntryFilesTest, RemovingFromAMissingFileTracesItsCreationFirst) {
  EntryTraceOn = true;
  DeleteTopEntry("C:\\Work\\new.POF");
  EXPECT_EQ(sandbox_.Read("c/Work/new.POF"), "");
  EXPECT_THAT(*sandbox_.Read("c/Program/CFP_use.log"),
              WithRandomHex(std::string(kStamp) + "Wrote down (C:\\Work\\new.POF, 1): \r\n" +
                                std::string(kStamp) +
                                "Deleted top entry from C:\\Work\\new.POF, 1, "
                                "swap C:\\Temp\\CFP.new.POF.1.",
                            ".TMP, 2\r\n"));
}

TEST_F(EntryFilesTest, AFailedRemovalTracesTheNumbersItsStepsTake) {
  sandbox_.Write("c/Work/q.POF", Entry("x\r\n"));
  EntryTraceOn = true;
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    faulty.Fail(sandbox::Call::kOpenRead, 1);  // the file cannot be read to be copied
    DeleteTopEntry("C:\\Work\\q.POF");
  }
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), Entry("x\r\n"));
  EXPECT_THAT(
      *sandbox_.Read("c/Program/CFP_use.log"),
      WithRandomHex(std::string(kStamp) +
                        "Deleted top entry from C:\\Work\\q.POF, 1, swap C:\\Temp\\CFP.q.POF.1.",
                    ".TMP, 1\r\n"));
}

TEST_F(EntryFilesTest, NoTraceWhileTheSwitchIsOff) {
  WriteEntry("C:\\Work\\q.POF", "hello");
  ReadTopEntry("C:\\Work\\q.POF");
  DeleteTopEntry("C:\\Work\\q.POF");
  EXPECT_FALSE(sandbox_.Exists("c/Program/CFP_use.log"));
}

// The entry is looked at, then given in pieces while it is still in the file, and only then
// removed.
TEST_F(EntryFilesTest, TakeTopEntryToGivesTheEntryInPiecesBeforeRemovingIt) {
  const std::string line(150000, 'x');
  const std::string bytes = "---h1\r\n" + line + "\r\nb\r\n---h2\r\nnext\r\n";
  sandbox_.Write("c/Work/q.POF", bytes);
  std::string looked, given;
  int pieces = 0;
  std::optional<std::string> file_while_given;
  TakeResult taken = TakeTopEntryTo(
      "C:\\Work\\q.POF",
      [&](std::string_view piece) {
        if (!file_while_given) file_while_given = sandbox_.Read("c/Work/q.POF");
        given += piece;
        ++pieces;
      },
      [&](std::string_view piece) {
        EXPECT_EQ(given, "") << "looked at before it is given";
        looked += piece;
      });
  EXPECT_EQ(taken, TakeResult::kTaken);
  EXPECT_EQ(looked, line + "\r\nb\r\n");
  EXPECT_EQ(given, looked);
  EXPECT_GT(pieces, 2) << "the long line in pieces";
  EXPECT_EQ(file_while_given, bytes);
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), "---h2\r\nnext\r\n");
}

// A removal seen to be impossible gives nothing; one that fails after the entry was given
// leaves it too. Either way the next take gives it.
TEST_F(EntryFilesTest, ATakeThatCannotRemoveTheEntryLeavesItGivenOrNot) {
  const std::string bytes = "---h1\r\nkept\r\n---h2\r\nnext\r\n";
  struct Case {
    const char* name;
    const char* system_directory;
    int failed_replace;  // 0 for none
    const char* given;
  } cases[] = {
      {"no system directory for the swap file", "C:\\Missing", 0, ""},
      {"the swap file cannot take the file's place", "C:\\Temp", 1, "kept\r\n"},
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/Work/q.POF", bytes);
    EntryBaseDir = c.system_directory;
    std::string given;
    {
      sandbox::FaultyBackend faulty(&sandbox_.backend());
      if (c.failed_replace != 0) faulty.Fail(sandbox::Call::kReplace, c.failed_replace, true);
      EXPECT_EQ(TakeTopEntryTo("C:\\Work\\q.POF", platform::AppendTo(&given)),
                TakeResult::kNotRemoved)
          << c.name;
    }
    EXPECT_EQ(given, c.given) << c.name;
    EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), bytes) << c.name;
    EntryBaseDir = "C:\\Temp";
    std::string entry;
    EXPECT_EQ(TakeTopEntry("C:\\Work\\q.POF", &entry), TakeResult::kTaken) << c.name;
    EXPECT_EQ(entry, "kept\r\n") << c.name;
  }
}

// Nothing is given before the whole entry was read once: a read that fails partway through
// it gives none of it, and says that the file could not be read (never that it holds
// nothing), and the entry stays whole.
TEST_F(EntryFilesTest, ATakeWhoseReadFailsGivesNothingAndLeavesTheEntry) {
  // A top entry longer than one read, so that a read can fail halfway through it.
  const std::string line(100000, 'x');
  const std::string bytes = "---h1\r\n" + line + "\r\n---h2\r\nb2\r\n";
  struct Case {
    sandbox::Call call;
    int nth;
  } cases[] = {{sandbox::Call::kOpenRead, 1}, {sandbox::Call::kRead, 1}, {sandbox::Call::kRead, 2}};
  for (const Case& c : cases) {
    const std::string failed = sandbox::CallName(c.call) + std::to_string(c.nth);
    sandbox_.Write("c/Work/q.POF", bytes);
    std::string given;
    platform::ClearLastOutcome();
    {
      sandbox::FaultyBackend faulty(&sandbox_.backend());
      faulty.Fail(c.call, c.nth);
      EXPECT_EQ(TakeTopEntryTo("C:\\Work\\q.POF", platform::AppendTo(&given)),
                TakeResult::kNotRemoved)
          << failed;
    }
    EXPECT_EQ(given.size(), 0u) << failed;
    EXPECT_EQ(platform::GetLastOutcome().kind, platform::OutcomeKind::kNotRead) << failed;
    // Compared whole, not printed: the entry is 100 000 bytes.
    EXPECT_TRUE(sandbox_.Read("c/Work/q.POF") == bytes) << failed;
    std::string entry;
    EXPECT_EQ(TakeTopEntry("C:\\Work\\q.POF", &entry), TakeResult::kTaken) << failed;
    EXPECT_TRUE(entry == line + "\r\n") << failed;
  }
}

}  // namespace
}  // namespace File
