// The guard among our processes: real processes side by side on one lock, a holder that
// dies, re-entry within a process, and the one lock for every spelling of a name.
#include "platform/file_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/files.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

constexpr std::string_view kLockDirectory = "C:\\Temp";
constexpr std::string_view kBank = "C:\\Work\\Bank";

// What the last notice said, for the test's one thread.
std::string noticed_path;
Unguarded noticed_why;
void Remember(std::string_view path, Unguarded why) {
  noticed_path = path;
  noticed_why = why;
}

class FileGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeDirectory("c/Work");
    noticed_path.clear();
    SetUnguardedNotice(Remember);
  }
  void TearDown() override { SetUnguardedNotice(nullptr); }

  // A child process that takes the guard of kBank, says so in a file and holds it until it
  // is killed.
  pid_t StartHolder() {
    pid_t pid = ::fork();
    if (pid == 0) {
      FileGuard guard(kLockDirectory, kBank);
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

  sandbox::Sandbox box_;
};

TEST_F(FileGuardTest, AnotherProcessWaitsAtMostTheWaitThenGoesOnUnguarded) {
  pid_t holder = StartHolder();
  box_.SetEnv("KYT_LOCK_WAIT_MS", "150");
  auto start = std::chrono::steady_clock::now();
  {
    FileGuard guard(kLockDirectory, kBank);
    EXPECT_FALSE(guard.held());
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(noticed_path, kBank);
  EXPECT_EQ(noticed_why, Unguarded::kBusy);
  Kill(holder);
}

TEST_F(FileGuardTest, AHolderThatDiesReleasesTheLock) {
  pid_t holder = StartHolder();
  Kill(holder);
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  FileGuard guard(kLockDirectory, kBank);
  EXPECT_TRUE(guard.held());
  EXPECT_EQ(noticed_path, "");
}

TEST_F(FileGuardTest, AWaiterGetsTheLockOnceItIsReleased) {
  pid_t holder = StartHolder();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Kill(holder);
  });
  FileGuard guard(kLockDirectory, kBank);
  EXPECT_TRUE(guard.held());
  release.join();
}

TEST_F(FileGuardTest, GuardsWithinOneProcessNestAndTheLastReleases) {
  box_.SetEnv("KYT_LOCK_WAIT_MS", "0");
  {
    FileGuard outer(kLockDirectory, kBank);
    FileGuard inner(kLockDirectory, "c:\\work\\BANK");
    EXPECT_TRUE(outer.held());
    EXPECT_TRUE(inner.held()) << "the same file in another case is the same lock";
  }
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(FileGuard(kLockDirectory, kBank).held() ? 0 : 1);
  int status;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "released once the outer guard ended";
}

TEST_F(FileGuardTest, TheLockFileIsNamedAfterTheFileWithoutRegardToCase) {
  std::string name = LockFileName(kBank);
  EXPECT_TRUE(name.starts_with("LCK.BANK.")) << name;
  EXPECT_EQ(LockFileName("c:\\WORK\\bank"), name) << "before the file exists";
  box_.Write("c/Work/Bank", "a=1\r\n");
  EXPECT_EQ(LockFileName("c:\\WORK\\bank"), name) << "once it exists";
  EXPECT_EQ(LockFileName("C:\\Work\\.\\x\\..\\Bank"), name);
  EXPECT_NE(LockFileName("C:\\Other\\Bank"), name);
  { FileGuard guard(kLockDirectory, kBank); }
  EXPECT_TRUE(box_.Exists("c/Temp/" + name)) << "lies in the lock directory and stays";
}

TEST_F(FileGuardTest, NoLockDirectoryMeansUnguardedAndSaysWhy) {
  FileGuard guard("C:\\Missing", kBank);
  EXPECT_FALSE(guard.held());
  EXPECT_EQ(noticed_why, Unguarded::kNoLockFile);
}

}  // namespace
}  // namespace platform
