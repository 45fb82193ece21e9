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

TEST_F(CleanSwapsTest, MinutesMustBeAWholeNumber) {
  for (const char* minutes : {"x", "-1", "1.5"}) {
    sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", minutes});
    EXPECT_EQ(clean.status, 2) << minutes;
    EXPECT_NE(clean.err, "") << minutes;
  }
}

}  // namespace
}  // namespace cli
