// kyt clean-swaps: what a crashed process left in the system directory goes, what a live
// one uses stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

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

  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps"});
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

TEST_F(CleanSwapsTest, MinutesMustBeAWholeNumber) {
  for (const char* minutes : {"x", "-1", "1.5"}) {
    sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", minutes});
    EXPECT_EQ(clean.status, 2) << minutes;
    EXPECT_NE(clean.err, "") << minutes;
  }
}

}  // namespace
}  // namespace cli
