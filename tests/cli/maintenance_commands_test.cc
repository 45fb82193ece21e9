// kyt clean-swaps: what a crashed process left in the system directory goes, what a live
// one uses stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/backend.h"
#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"

namespace cli {
namespace {

using sandbox::RunKyt;

class CleanSwapsTest : public ::testing::Test {
 protected:
  // A file in the system directory whose content last changed minutes ago.
  void Left(const std::string& name, int minutes) {
    box_.Write("c/Temp/" + name, "content");
    Age(name, minutes);
  }
  void Age(const std::string& name, int minutes) {
    std::filesystem::last_write_time(
        box_.Host("c/Temp/" + name),
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes));
  }

  sandbox::Sandbox box_;
};

TEST_F(CleanSwapsTest, RemovesOldSwapFilesThatNoProcessUses) {
  Left("DSP.Team.1.TMP", 120);
  Left("CFP.q.POF.1.A3F.TMP", 61);
  Left("DSP.Team.2.TMP", 30);  // younger than the hour
  Left("notes.TMP", 120);      // no swap file
  // A swap file that a process of ours is writing: it holds the file's lock.
  std::unique_ptr<platform::SwapFile> busy;
  ASSERT_EQ(platform::CurrentBackend().CreateSwap(box_.Host("c/Temp/DSP.Other.1.TMP"), &busy),
            platform::Outcome::kOk);
  Age("DSP.Other.1.TMP", 120);

  box_.Write("c/Work/q.POF", "---h\r\none\r\n");  // the entry file of the CFP swap file
  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", "60", "C:\\Work"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "C:\\Temp\\DSP.Team.1.TMP\nC:\\Temp\\CFP.q.POF.1.A3F.TMP\n");
  EXPECT_EQ(box_.List("c/Temp"),
            (std::vector<std::string>{"DSP.Other.1.TMP", "DSP.Team.2.TMP", "notes.TMP"}));

  busy.reset();  // as a process that died would leave it
  clean = RunKyt(box_, {"clean-swaps", "10"});
  EXPECT_EQ(clean.out, "C:\\Temp\\DSP.Other.1.TMP\nC:\\Temp\\DSP.Team.2.TMP\n");
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{"notes.TMP"});
}

// Earlier versions locked a lock file per file changed, and left it. Nothing makes them any
// more; those that no process holds go, and one that an earlier version still holds stays.
TEST_F(CleanSwapsTest, RemovesTheLockFilesOfEarlierVersions) {
  Left("LCK.TEAM.A3F0", 120);
  Left("LCK.Q.POF.17", 120);
  Left("LCK.BUSY.1", 120);
  std::unique_ptr<platform::FileLock> held;
  bool created = false;
  ASSERT_EQ(
      platform::CurrentBackend().OpenLock(box_.Host("c/Temp/LCK.BUSY.1"), false, &created, &held),
      platform::Outcome::kOk);
  ASSERT_EQ(held->Acquire(0), platform::Outcome::kOk);
  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "C:\\Temp\\LCK.Q.POF.17\nC:\\Temp\\LCK.TEAM.A3F0\n");
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{"LCK.BUSY.1"});
}

#ifndef _WIN32
// What another user plants among the swap files is never followed, nor removed where it has
// another name: a link, or a hard link to a file of someone else's.
TEST_F(CleanSwapsTest, NeverFollowsALinkNorRemovesAFileWithAnotherName) {
  box_.Write("c/Work/precious", "keep\r\n");
  ASSERT_EQ(
      ::symlink(box_.Host("c/Work/precious").c_str(), box_.Host("c/Temp/DSP.x.1.TMP").c_str()), 0);
  ASSERT_EQ(::link(box_.Host("c/Work/precious").c_str(), box_.Host("c/Temp/LCK.X.1").c_str()), 0);
  ::chmod(box_.Host("c/Work/precious").c_str(), 0640);
  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", "0"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(box_.List("c/Temp"), (std::vector<std::string>{"DSP.x.1.TMP", "LCK.X.1"}));
  EXPECT_EQ(box_.Read("c/Work/precious"), "keep\r\n");
  struct stat info;
  ASSERT_EQ(::stat(box_.Host("c/Work/precious").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "its mode as it was";
}
#endif

// An entry swap file may be all that is left of entries: the family's own removal renames
// the entry file away before it copies the rest back, and one that was killed halfway leaves
// the rest in the swap file alone. What the queue lacks goes back, once, before the swap
// file goes; the first entry, the one being taken, was given already. Where the queue holds
// entries but none of the swap file's, they may as well have been taken since: the swap file
// stays, the queue untouched, and clean-swaps says why.
TEST_F(CleanSwapsTest, EntriesThatOnlyAnEntrySwapFileHoldsArePutBackFirst) {
  const std::string e1 = "---h1\r\none\r\n", e2 = "---h2\r\ntwo\r\n", e3 = "---h3\r\nthree\r\n",
                    x = "---hx\r\nnew\r\n";
  struct Case {
    const char* name;
    std::string swap;
    std::optional<std::string> queue;  // nullopt: no entry file
    std::string after;
    bool kept;
  } cases[] = {
      {"renamed away, not made again", e1 + e2 + e3, std::nullopt, e2 + e3, false},
      {"renamed away, made again empty", e1 + e2 + e3, "", e2 + e3, false},
      {"killed while copying back", e1 + e2 + e3, x + e2, x + e2 + e3, false},
      {"the queue holds the first entries, then another", e1 + e2 + e3, e1 + e2 + x,
       e1 + e2 + x + e3, false},
      {"the queue holds it all", e1 + e2, e2 + x, e2 + x, false},
      {"this program's copy, cut short", e2 + "---h3\r\nthr", e1 + e2 + e3, e1 + e2 + e3, false},
      {"one entry only", e1, x, x, false},
      {"this program's copy, the queue taken past its start since", e1 + e2 + e3 + "---h4\r\nfo",
       e3 + "---h4\r\nfour\r\n" + x, e3 + "---h4\r\nfour\r\n" + x, false},
      {"this program's copy cut short, the queue taken up to its cut entry",
       e1 + e2 + "---h3\r\nth", e3 + x, e3 + x, false},
      {"taken since, or killed before copying back", e1 + e2 + e3, x, x, true},
  };
  box_.Write("c/FileLoc", "Prog interface=C:\\Work\\q.POF\r\n");
  box_.MakeDirectory("c/Work");
  const std::string swap = "CFP.q.POF.1.A3F.TMP";
  for (const Case& c : cases) {
    box_.Remove("c/Work/q.POF");
    box_.Remove("c/Temp/" + swap);
    if (c.queue) box_.Write("c/Work/q.POF", *c.queue);
    Left(swap, 120);
    box_.Write("c/Temp/" + swap, c.swap);
    Age(swap, 120);
    for (int run = 0; run < 2; ++run) {  // the second finds nothing left to do
      sandbox::KytRun clean = RunKyt(box_, {"clean-swaps"});
      EXPECT_EQ(clean.status, 0) << c.name << ": " << clean.err;
      EXPECT_EQ(clean.err, c.kept ? "kyt: kept C:\\Temp\\" + swap +
                                        ": C:\\Work\\q.POF holds none of its entries: they may "
                                        "have been taken since, or this may be their only copy; "
                                        "look before removing it\n"
                                  : "")
          << c.name;
    }
    EXPECT_EQ(box_.Read("c/Work/q.POF"), c.after) << c.name;
    EXPECT_EQ(box_.List("c/Temp"),
              c.kept ? std::vector<std::string>{swap} : std::vector<std::string>{})
        << c.name;
  }
}

TEST_F(CleanSwapsTest, AnEntrySwapFileWhoseEntryFileIsNotKnownStays) {
  Left("CFP.q.POF.1.A3F.TMP", 120);
  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "");
  EXPECT_NE(clean.err.find("kept C:\\Temp\\CFP.q.POF.1.A3F.TMP: it may hold the only copy"),
            std::string::npos)
      << clean.err;
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{"CFP.q.POF.1.A3F.TMP"});
}

// A copy that a move across file systems left beside its file goes; one whose file is gone
// is all there is of it, and comes back to the name.
TEST_F(CleanSwapsTest, ACopyBesideItsFileGoesAndOneWithoutItComesBack) {
  box_.Write("c/Work/bank", "k=1\r\n");
  box_.Write("c/Work/bank.~1", "k=2\r\n");
  box_.Write("c/Work/gone.~3", "k=3\r\n");
  box_.Write("c/Work/young.~1", "k=4\r\n");
  box_.Write("c/Work/notes.~draft", "x");
  for (const char* name : {"bank.~1", "gone.~3", "notes.~draft"}) {
    std::filesystem::last_write_time(
        box_.Host(std::string("c/Work/") + name),
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(120));
  }
  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", "60", "C:\\Work"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "C:\\Work\\bank.~1\nC:\\Work\\gone.~3\n");
  EXPECT_EQ(box_.Read("c/Work/bank"), "k=1\r\n");
  EXPECT_EQ(box_.Read("c/Work/gone"), "k=3\r\n");
  EXPECT_EQ(box_.List("c/Work"),
            (std::vector<std::string>{"bank", "gone", "notes.~draft", "young.~1"}));
}

TEST_F(CleanSwapsTest, MinutesMustBeAWholeNumber) {
  for (const char* minutes : {"x", "-1", "1.5"}) {
    sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", minutes});
    EXPECT_EQ(clean.status, 2) << minutes;
    EXPECT_NE(clean.err, "") << minutes;
  }
}

}  // namespace
}  // namespace cli
