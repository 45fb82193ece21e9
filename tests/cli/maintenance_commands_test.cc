// kyt clean-swaps: what a crashed process left in the system directory goes, what a live
// one uses stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/file_guard.h"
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
    std::filesystem::last_write_time(
        box_.Host("c/Temp/" + name),
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes));
  }

  sandbox::Sandbox box_;
};

TEST_F(CleanSwapsTest, RemovesOldSwapFilesThatNoProcessUses) {
  Left("DSP.Team.1.TMP", 120);
  Left("CFP.q.POF.1.A3F.TMP", 61);
  Left("DSP.Team.2.TMP", 30);    // younger than the hour
  Left("DSP.Other.1.TMP", 120);  // its databank's lock is held: a process is at work on it
  Left("notes.TMP", 120);        // no swap file
  std::optional<platform::FileGuard> busy;
  busy.emplace("C:\\Temp", "C:\\Work\\Other");

  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "C:\\Temp\\DSP.Team.1.TMP\nC:\\Temp\\CFP.q.POF.1.A3F.TMP\n");
  EXPECT_EQ(box_.ListWithoutLocks("c/Temp"),
            (std::vector<std::string>{"DSP.Other.1.TMP", "DSP.Team.2.TMP", "notes.TMP"}));

  busy.reset();
  clean = RunKyt(box_, {"clean-swaps", "10"});
  EXPECT_EQ(clean.out, "C:\\Temp\\DSP.Other.1.TMP\nC:\\Temp\\DSP.Team.2.TMP\n");
  EXPECT_EQ(box_.ListWithoutLocks("c/Temp"), std::vector<std::string>{"notes.TMP"});
  EXPECT_EQ(box_.List("c/Temp").size(), 2u) << "the lock file stays";
}

// Lock files would pile up, one for every file ever changed: those that nobody holds go,
// and a process that waited on one that went takes the new one.
TEST_F(CleanSwapsTest, RemovesLockFilesThatNoProcessHolds) {
  for (const char* bank : {"C:\\Work\\Gone", "C:\\Work\\Idle", "C:\\Work\\Busy"}) {
    platform::FileGuard made("C:\\Temp", bank);
  }
  for (const std::string& name : box_.List("c/Temp")) {
    std::filesystem::last_write_time(
        box_.Host("c/Temp/" + name),
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(90));
  }
  platform::FileGuard young("C:\\Temp", "C:\\Work\\Young");
  std::optional<platform::FileGuard> busy;
  busy.emplace("C:\\Temp", "C:\\Work\\Busy");
  ASSERT_EQ(box_.List("c/Temp").size(), 4u);

  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps"});
  EXPECT_EQ(clean.status, 0) << clean.err;
#ifdef _WIN32
  EXPECT_EQ(box_.List("c/Temp").size(), 4u) << "a file open elsewhere keeps its name on Windows";
  EXPECT_EQ(clean.out, "");
  return;
#endif
  std::string busy_lock = platform::LockFileName("C:\\Work\\Busy");
  std::string young_lock = platform::LockFileName("C:\\Work\\Young");
  EXPECT_EQ(box_.List("c/Temp"), (std::vector<std::string>{busy_lock, young_lock}));
  for (const char* bank : {"C:\\Work\\Gone", "C:\\Work\\Idle"}) {
    EXPECT_NE(clean.out.find("C:\\Temp\\" + platform::LockFileName(bank) + "\n"), std::string::npos)
        << clean.out;
  }

  busy.reset();
  { platform::FileGuard again("C:\\Temp", "C:\\Work\\Idle"); }
  EXPECT_TRUE(box_.Exists("c/Temp/" + platform::LockFileName("C:\\Work\\Idle")))
      << "made again when next needed";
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
