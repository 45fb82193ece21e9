// Entry queues through crashes and beside readers: takes killed at any point of their work
// leave the queue whole (clean-swaps then clears what they left), and readers beside takes
// never find a queue that holds entries empty. Real kyt processes, bounded to seconds.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_test.h"

namespace {

using sandbox::RunKyt;

// A queue of count entries whose texts are "entry <first>" to "entry <first + count - 1>",
// padded so that a take has a few milliseconds of copying to do.
std::string Queue(int first, int count) {
  std::string queue;
  for (int i = first; i < first + count; ++i) {
    queue += "--- Entry by CFP Default on 12-13-2026 20:10:55\r\nentry " + std::to_string(i) + " " +
             std::string(120, '.') + "\r\n";
  }
  return queue;
}

// The entry numbers in text, in order.
std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  for (std::size_t at = text.find("entry "); at != std::string::npos;
       at = text.find("entry ", at + 1)) {
    int number = 0;
    std::from_chars(text.data() + at + 6, text.data() + text.size(), number);
    numbers.push_back(number);
  }
  return numbers;
}

using CrashTest = sandbox::SandboxTest;

// Takes killed at random moments, from before they start to after they end: the file at the
// name always holds a whole queue, the old one or the new one. Whatever was taken, given or
// not, is gone from the front, and nothing else is; a take killed after it printed its entry
// but before the removal leaves that entry for the next take.
TEST_F(CrashTest, TakesKilledAtAnyPointLeaveTheQueueWhole) {
  constexpr int kEntries = 4000, kKills = 40;
  box_.Write("c/FileLoc", "Prog interface=C:\\Work\\q.POF\r\n");
  box_.Write("c/Work/q.POF", Queue(1, kEntries));
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> moment_us(0, 8000);
  int front = 1;  // the number of the queue's first entry
  for (int kill = 0; kill < kKills; ++kill) {
    sandbox::KytRun take = sandbox::RunKytKilledAfter(box_, {"entry", "take", "C:\\Work\\q.POF"},
                                                      std::chrono::microseconds(moment_us(random)));
    std::optional<std::string> queue = box_.Read("c/Work/q.POF");
    ASSERT_TRUE(queue) << "the entry file is never absent, kill " << kill;
    std::vector<int> left = Numbers(*queue);
    ASSERT_FALSE(left.empty()) << kill;
    // The queue is the old one or the one without its top entry, whole.
    ASSERT_TRUE(left.front() == front || left.front() == front + 1) << kill << ": " << left.front();
    front = left.front();
    ASSERT_EQ(left.size(), static_cast<std::size_t>(kEntries - front + 1)) << kill;
    ASSERT_EQ(left.back(), kEntries) << kill;
    if (take.status == 0) {
      EXPECT_EQ(Numbers(take.out), std::vector<int>{front - 1}) << kill;
    }
  }
  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", "0"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{}) << "no swap file left";
  EXPECT_EQ(Numbers(box_.Read("c/Work/q.POF").value_or("")).size(),
            static_cast<std::size_t>(kEntries - front + 1))
      << "clean-swaps put back nothing that the queue had";
}

// Readers beside takes: the queue never runs out, and no read finds it empty or absent.
TEST_F(CrashTest, ReadersBesideTakesAlwaysFindAnEntry) {
  constexpr int kTakes = 60, kReaders = 2, kReads = 60;
  box_.Write("c/Work/q.POF", Queue(1, 1000));
  sandbox::SideBySide run = sandbox::RunKytSideBySide(
      box_, 1 + kReaders,
      [](int process, int round, const std::string&) -> std::vector<std::string> {
        if (round >= (process == 0 ? kTakes : kReads)) return {};
        return {"entry", process == 0 ? "take" : "read", "C:\\Work\\q.POF"};
      });
  EXPECT_EQ(run.failures, 0) << run.failed;
  EXPECT_EQ(Numbers(run.outputs[0]).size(), static_cast<std::size_t>(kTakes));
  for (int reader = 1; reader <= kReaders; ++reader) {
    EXPECT_EQ(Numbers(run.outputs[reader]).size(), static_cast<std::size_t>(kReads))
        << "reader " << reader << ": every read gave an entry";
  }
}

}  // namespace
