// Several kyt processes on one databank or entry file at the same moment, as the family's
// programs run: no change, value or message may be lost or given twice.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "platform/file_guard.h"
#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_test.h"

namespace cli {
namespace {

using sandbox::RunKyt;
using sandbox::RunKytSideBySide;

std::string Name(const char* prefix, int process, int round) {
  return prefix + std::to_string(process) + "_" + std::to_string(round);
}

// The lines of text without their CR LF, empty lines left out.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The databank's entries, the first line of a key winning.
std::map<std::string, std::string> Entries(const std::string& bytes) {
  std::map<std::string, std::string> entries;
  for (const std::string& line : Lines(bytes)) {
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) entries.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return entries;
}

using SideBySideTest = sandbox::SandboxTest;

TEST_F(SideBySideTest, ReplacesOfOneDatabankAreNeverLost) {
  constexpr int kProcesses = 4, kChanges = 25;
  std::string bank;
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kChanges; ++i) bank += Name("K", p, i) + "=old\r\n";
  box_.Write("c/Bank", bank);
  sandbox::SideBySide run = RunKytSideBySide(box_, kProcesses, [](int p, int round, auto&) {
    if (round == kChanges) return std::vector<std::string>{};
    return std::vector<std::string>{"set", "C:\\Bank", Name("K", p, round), "new"};
  });
  EXPECT_EQ(run.failures, 0) << run.failed;
  std::map<std::string, std::string> entries = Entries(box_.Read("c/Bank").value_or(""));
  int lost = 0;
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kChanges; ++i) lost += entries[Name("K", p, i)] != "new";
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(entries.size(), std::size_t{kProcesses * kChanges});
}

TEST_F(SideBySideTest, SerialAppendsTakeEveryIndexOnce) {
  constexpr int kProcesses = 4, kAppends = 15;
  sandbox::SideBySide run = RunKytSideBySide(box_, kProcesses, [](int p, int round, auto&) {
    if (round == kAppends) return std::vector<std::string>{};
    return std::vector<std::string>{"serial", "append", "C:\\List", "Member", Name("v", p, round)};
  });
  EXPECT_EQ(run.failures, 0) << run.failed;
  std::map<std::string, std::string> entries = Entries(box_.Read("c/List").value_or(""));
  std::set<std::string> values;
  for (int index = 1; index <= kProcesses * kAppends; ++index) {
    values.insert(entries["Member" + std::to_string(index)]);
  }
  values.erase("");
  EXPECT_EQ(values.size(), std::size_t{kProcesses * kAppends}) << "every value at its own index";
  EXPECT_EQ(entries.size(), std::size_t{kProcesses * kAppends}) << "and nothing beyond";
}

TEST_F(SideBySideTest, EveryMessageIsTakenExactlyOnce) {
  constexpr int kWriters = 3, kEntries = 20, kConsumers = 2;
  sandbox::Sandbox& box = box_;
  sandbox::SideBySide run = RunKytSideBySide(
      box_, kWriters + kConsumers, [&box](int p, int round, const std::string& last) {
        if (p < kWriters) {
          if (round < kEntries) {
            return std::vector<std::string>{"entry", "write", "C:\\Queue.POF", Name("w", p, round)};
          }
          box.Write("done." + std::to_string(p), "");
          return std::vector<std::string>{};
        }
        bool writers_done = true;
        for (int w = 0; w < kWriters; ++w)
          writers_done = writers_done && box.Exists("done." + std::to_string(w));
        // Once every writer is done, a take that finds nothing ends the consumer.
        if (writers_done && round > 0 && last.empty()) return std::vector<std::string>{};
        return std::vector<std::string>{"entry", "take", "C:\\Queue.POF"};
      });
  EXPECT_EQ(run.failures, 0) << run.failed;
  std::map<std::string, int> taken;
  for (int c = kWriters; c < kWriters + kConsumers; ++c) {
    for (const std::string& message : Lines(run.outputs[c])) ++taken[message];
  }
  int duplicated = 0, lost = 0;
  for (int p = 0; p < kWriters; ++p) {
    for (int i = 0; i < kEntries; ++i) {
      auto it = taken.find(Name("w", p, i));
      lost += it == taken.end();
      duplicated += it != taken.end() && it->second > 1;
    }
  }
  EXPECT_EQ(duplicated, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(taken.size(), std::size_t{kWriters * kEntries}) << "nothing else came out";
  EXPECT_EQ(box_.Read("c/Queue.POF"), "") << "nothing left";
}

// Appenders side by side under a short wait: kyt's exit status tells each one truly whether
// its value went in. Every first append runs while another process holds the lock, so it
// must be refused; the others race each other and the wait.
TEST_F(SideBySideTest, AnAppendEndsDoneExactlyWhenItsValueWentIn) {
  constexpr int kAppenders = 4, kAppends = 8;
  box_.SetEnv("KYT_LOCK_WAIT_MS", "100");
  sandbox::Sandbox& box = box_;
  sandbox::SideBySide run = RunKytSideBySide(
      box_, kAppenders + 1, [&box](int p, int round, auto&) -> std::vector<std::string> {
        if (p == 0) {
          // The holder keeps the lock until every appender has finished its first append.
          platform::FileGuard held("C:\\List", platform::IfAbsent::kCreate);
          box.Write("held", held.held() ? "yes" : "no");
          for (int a = 1; a <= kAppenders; ++a) box.AwaitContent("started." + std::to_string(a));
          return {};
        }
        if (round == 0 && box.AwaitContent("held") != "yes") return {};
        if (round == 1) box.Write("started." + std::to_string(p), "yes");
        if (round == kAppends) return {};
        return {"serial", "append", "C:\\List", "Member", Name("v", p, round)};
      });
  std::map<std::string, std::string> entries = Entries(box_.Read("c/List").value_or(""));
  std::map<std::string, int> stored;
  for (const auto& [key, value] : entries) ++stored[value];
  int refused = 0;
  for (int p = 1; p <= kAppenders; ++p) {
    for (int round = 0; round < kAppends; ++round) {
      std::string value = Name("v", p, round);
      bool failed = run.failed.find(" " + value + " -> ") != std::string::npos;
      bool exit3 = run.failed.find(" " + value + " -> 3: ") != std::string::npos;
      EXPECT_EQ(failed, exit3) << value << " ended with 0 or 3 only: " << run.failed;
      refused += exit3;
      EXPECT_EQ(stored[value], exit3 ? 0 : 1) << value << (exit3 ? " refused" : " done");
      if (round == 0) {
        EXPECT_TRUE(exit3) << value << " ran while the lock was held";
      }
    }
  }
  int done = kAppenders * kAppends - refused;
  EXPECT_EQ(static_cast<int>(entries.size()), done) << "nothing else";
  for (int index = 1; index <= done; ++index) {
    EXPECT_EQ(entries.count("Member" + std::to_string(index)), 1u) << "no gap at " << index;
  }
}

// A holder that hangs past the wait keeps its lock: the waiter changes nothing, since the
// holder, once it resumes, would finish its replace over whatever was written meanwhile.
TEST_F(SideBySideTest, AChangeThatTheLockHeldOffIsNotMade) {
  box_.Write("c/Bank", "k=old\r\n");
  box_.Write("c/q.POF", "---h\r\none\r\n");
  box_.SetEnv("KYT_LOCK_WAIT_MS", "100");
  platform::FileGuard bank("C:\\Bank", platform::IfAbsent::kLeave);  // hung holders
  platform::FileGuard queue("C:\\q.POF", platform::IfAbsent::kLeave);
  ASSERT_TRUE(bank.held() && queue.held());
  struct Case {
    std::vector<std::string> args;
    const char* path;
  } cases[] = {
      {{"set", "C:\\bank", "k", "new"}, "C:\\bank"},
      {{"set", "C:\\bank", "added", "1"}, "C:\\bank"},
      {{"remove", "C:\\Bank", "k"}, "C:\\Bank"},
      {{"serial", "append", "C:\\Bank", "List", "v"}, "C:\\Bank"},
      {{"entry", "write", "C:\\q.POF", "two"}, "C:\\q.POF"},
      {{"entry", "take", "C:\\q.POF"}, "C:\\q.POF"},
  };
  for (const Case& c : cases) {
    sandbox::KytRun run = RunKyt(box_, c.args);
    ASSERT_NE(run.status, sandbox::kKilledStatus) << c.args[0] << ": it waited past its wait";
    EXPECT_EQ(run.status, 3) << c.args[0] << " " << c.args[1] << ": " << run.err;
    EXPECT_NE(run.err.find(std::string("another process holds the lock of ") + c.path),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(box_.Read("c/Bank"), "k=old\r\n");
  EXPECT_EQ(box_.Read("c/q.POF"), "---h\r\none\r\n");
}

}  // namespace
}  // namespace cli
