// The guard among our processes: real processes side by side on the lock of one file, a
// holder that dies, re-entry within a process, one lock for every spelling of a name, a file
// replaced while a guard waits for it, and a swap file that takes a guarded file's place.
#include "platform/file_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/swap_file.h"
#include "tests/support/bounded.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

constexpr std::string_view kBank = "C:\\Work\\Bank";

// What the last notice said, for the test's one thread.
std::string noticed_path;
LockProblem noticed_why;
void Remember(std::string_view path, LockProblem why) {
  noticed_path = path;
  noticed_why = why;
}

class FileGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.Write("c/Work/Bank", "a=1\r\n");
    noticed_path.clear();
    SetLockNotice(Remember);
  }
  void TearDown() override { SetLockNotice(nullptr); }

  // A child process that takes the guard of path, says so in a file, runs then (when given)
  // and holds the guard until it is killed.
  pid_t StartHolder(std::string_view path = kBank, const std::function<void()>& then = {}) {
    box_.Remove("held");
    pid_t pid = ::fork();
    if (pid == 0) {
      FileGuard guard(path, IfAbsent::kLeave);
      if (then) then();
      box_.Write("held", guard.held() ? "yes" : "no");
      for (;;) ::pause();
    }
    EXPECT_EQ(box_.AwaitContent("held"), "yes");
    return pid;
  }

  static void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
  }

  // Whether another process can take the lock of the bank at once. It opens the file anew,
  // as another program would: a child's guard would find this process's guards, and their
  // open files, which it inherits.
  bool FreeForOthers() {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::unique_ptr<FileLock> lock;
      bool created = false;
      bool taken = CurrentBackend().OpenLock(box_.Host("c/Work/Bank"), false, &created, &lock) ==
                       Outcome::kOk &&
                   lock->Acquire(0) == Outcome::kOk;
      ::_exit(taken ? 0 : 1);
    }
    int status;
    ::waitpid(pid, &status, 0);
    return WEXITSTATUS(status) == 0;
  }

  sandbox::Sandbox box_;
};

TEST_F(FileGuardTest, AnotherProcessWaitsAtMostTheWaitThenIsRefused) {
  pid_t holder = StartHolder();
  box_.SetEnv("KYT_LOCK_WAIT_MS", "150");
  auto start = std::chrono::steady_clock::now();
  struct Guarded {
    bool held;
    bool refused;
    OutcomeKind outcome;
  };
  Guarded guarded = sandbox::Bounded(
      [&] {
        ClearLastOutcome();
        FileGuard guard(kBank, IfAbsent::kLeave);
        return Guarded{guard.held(), guard.refused(), GetLastOutcome().kind};
      },
      [&] { Kill(holder); });
  EXPECT_FALSE(guarded.held);
  EXPECT_TRUE(guarded.refused);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(noticed_path, kBank);
  EXPECT_EQ(noticed_why, LockProblem::kBusy);
  EXPECT_EQ(guarded.outcome, OutcomeKind::kNotTaken);
  Kill(holder);
}

TEST_F(FileGuardTest, AHolderThatDiesReleasesTheLock) {
  pid_t holder = StartHolder();
  Kill(holder);
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  FileGuard guard(kBank, IfAbsent::kLeave);
  EXPECT_TRUE(guard.held());
  EXPECT_EQ(noticed_path, "");
}

TEST_F(FileGuardTest, AWaiterGetsTheLockOnceItIsReleased) {
  pid_t holder = StartHolder();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Kill(holder);
  });
  FileGuard guard(kBank, IfAbsent::kLeave);
  EXPECT_TRUE(guard.held());
  EXPECT_FALSE(guard.refused());
  release.join();
}

TEST_F(FileGuardTest, GuardsWithinOneProcessNestAndTheLastReleases) {
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  {
    FileGuard outer(kBank, IfAbsent::kLeave);
    FileGuard inner("c:\\work\\BANK", IfAbsent::kCreate);
    EXPECT_TRUE(outer.held());
    EXPECT_TRUE(inner.held()) << "the same file in another case is the same lock";
    EXPECT_TRUE(inner.existed());
    EXPECT_FALSE(FreeForOthers());
  }
  EXPECT_TRUE(FreeForOthers()) << "released once the outer guard ended";
}

// The lock is the file's: whoever names it, through a link at its name or on a folder
// above it, another drive, another case or the host path, meets the one lock.
TEST_F(FileGuardTest, EveryLinkAndDriveToOneFileMeetsOneLock) {
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  ASSERT_EQ(::symlink("Work/Bank", box_.Host("c/FileLink").c_str()), 0);
  ASSERT_EQ(::symlink("Work", box_.Host("c/FolderLink").c_str()), 0);
  box_.SetEnv("KYT_DRIVE_D", box_.Host("c/FolderLink"));
  std::string host_path = box_.Host("c/FolderLink/Bank");
  pid_t holder = StartHolder(kBank);
  for (std::string_view spelling :
       {"C:\\FileLink", "C:\\FolderLink\\Bank", "D:\\Bank", "d:\\BANK", host_path.c_str()}) {
    FileGuard guard(spelling, IfAbsent::kLeave);
    EXPECT_TRUE(guard.refused()) << spelling;
  }
  Kill(holder);
  holder = StartHolder("D:\\bank");
  EXPECT_FALSE(FreeForOthers()) << "and the other way round";
  Kill(holder);
}

TEST_F(FileGuardTest, AnAbsentFileIsMadeOnlyWhenTheChangeMayMakeIt) {
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  {
    FileGuard guard("C:\\Work\\New", IfAbsent::kLeave);
    EXPECT_FALSE(guard.held());
    EXPECT_FALSE(guard.refused()) << "nothing to change, nothing to refuse";
    EXPECT_FALSE(guard.existed());
  }
  EXPECT_FALSE(box_.Exists("c/Work/New"));
  {
    FileGuard guard("C:\\Work\\New", IfAbsent::kCreate);
    EXPECT_TRUE(guard.held());
    EXPECT_FALSE(guard.existed()) << "made for the change, so it did not exist before it";
    EXPECT_EQ(box_.Read("c/Work/New"), "");
    FileGuard nested("C:\\Work\\New", IfAbsent::kLeave);
    EXPECT_FALSE(nested.existed()) << "nor for an operation within it";
  }
  FileGuard later("C:\\Work\\New", IfAbsent::kCreate);
  EXPECT_TRUE(later.existed());
}

TEST_F(FileGuardTest, AFileThatMayNotBeWrittenIsRefusedWithoutWaiting) {
  pid_t holder = StartHolder();
  box_.MakeReadOnly("c/Work/Bank");
  box_.SetEnv("KYT_LOCK_WAIT_MS", "5000");
  auto start = std::chrono::steady_clock::now();
  ClearLastOutcome();
  {
    FileGuard guard(kBank, IfAbsent::kLeave);
    EXPECT_TRUE(guard.refused());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
  EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kReadOnly);
  Kill(holder);
  ClearLastOutcome();
  FileGuard missing_folder("C:\\Nowhere\\Bank", IfAbsent::kCreate);
  EXPECT_TRUE(missing_folder.refused());
  EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kNotReached);
}

// A holder that puts a new file in the place of the one it holds, as a program of the family
// that renames may do, while a guard waits for the old one: the waiter that gets the old file
// finds it gone from the name and locks the new one instead.
TEST_F(FileGuardTest, AFileReplacedWhileAGuardWaitsIsLockedAnew) {
  pid_t holder = StartHolder(kBank, [this] {
    box_.Write("c/Work/Next", "a=2\r\n");
    box_.Write("held", "yes");
    box_.AwaitContent("go");
    std::rename(box_.Host("c/Work/Next").c_str(), box_.Host("c/Work/Bank").c_str());
    ::_exit(0);
  });
  std::thread go([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the guard waits by now
    box_.Write("go", "1");
    int status;
    ::waitpid(holder, &status, 0);
  });
  FileGuard guard(kBank, IfAbsent::kLeave);
  go.join();
  EXPECT_TRUE(guard.held());
  EXPECT_EQ(box_.Read("c/Work/Bank"), "a=2\r\n");
  EXPECT_FALSE(FreeForOthers()) << "the file at the name now is the one held";
}

// A swap file that takes a guarded file's place is locked from its creation: once it holds
// the name, the guard holds it, and nobody can take the new file before the guard ends.
TEST_F(FileGuardTest, ASwapThatReplacesTheGuardedFileKeepsTheGuard) {
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  {
    FileGuard guard(kBank, IfAbsent::kLeave);
    std::unique_ptr<Swap> swap;
    ASSERT_EQ(Swap::Create(1, "C:\\Temp\\DSP.Bank.1.TMP", &swap), CreateResult::kCreated);
    ASSERT_TRUE(WriteLine(1, "a=2") && Close(1));
    ASSERT_TRUE(swap->Replace(kBank));
    EXPECT_EQ(box_.Read("c/Work/Bank"), "a=2\r\n");
    EXPECT_FALSE(FreeForOthers());
    FileGuard nested(kBank, IfAbsent::kLeave);
    EXPECT_TRUE(nested.held()) << "the new file is this process's";
  }
  EXPECT_TRUE(FreeForOthers());
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{}) << "and no lock file anywhere";
}

// Nothing at the names that lock files had once is used: a link, a FIFO or a file that
// another process holds there changes nothing.
TEST_F(FileGuardTest, WhatOthersPlantInTheSystemDirectoryIsNeverUsed) {
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  box_.MakeDirectory("c/Temp");
  ASSERT_EQ(::symlink(box_.Host("c/victim").c_str(), box_.Host("c/Temp/LCK.BANK.1").c_str()), 0);
  ASSERT_EQ(::mkfifo(box_.Host("c/Temp/LCK.BANK.2").c_str(), 0666), 0);
  FileGuard guard(kBank, IfAbsent::kLeave);
  EXPECT_TRUE(guard.held());
  EXPECT_EQ(noticed_path, "");
  EXPECT_FALSE(box_.Exists("c/victim"));
}

}  // namespace
}  // namespace platform
