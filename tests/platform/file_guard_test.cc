// The guard among our processes: real processes side by side on one lock, a holder that
// dies, re-entry within a process, and the one lock for every spelling of a name.
#include "platform/file_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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
LockProblem noticed_why;
void Remember(std::string_view path, LockProblem why) {
  noticed_path = path;
  noticed_why = why;
}

class FileGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeDirectory("c/Work");
    noticed_path.clear();
    SetLockNotice(Remember);
  }
  void TearDown() override { SetLockNotice(nullptr); }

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

TEST_F(FileGuardTest, AnotherProcessWaitsAtMostTheWaitThenIsRefused) {
  pid_t holder = StartHolder();
  box_.SetEnv("KYT_LOCK_WAIT_MS", "150");
  auto start = std::chrono::steady_clock::now();
  {
    FileGuard guard(kLockDirectory, kBank);
    EXPECT_FALSE(guard.held());
    EXPECT_TRUE(guard.refused());
    FileGuard nested(kLockDirectory, kBank);
    EXPECT_TRUE(nested.refused()) << "an operation within the refused one is refused too";
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(noticed_path, kBank);
  EXPECT_EQ(noticed_why, LockProblem::kBusy);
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
  EXPECT_FALSE(guard.refused());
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

TEST_F(FileGuardTest, EveryLinkAndDriveToOneFileMeetsOneLock) {
  box_.Write("c/Real/Bank", "a=1\r\n");
  ASSERT_EQ(::symlink("Real/Bank", box_.Host("c/FileLink").c_str()), 0);
  ASSERT_EQ(::symlink("Real", box_.Host("c/FolderLink").c_str()), 0);
  box_.SetEnv("KYT_DRIVE_D", box_.Host("c/FolderLink"));
  std::string name = LockFileName("C:\\Real\\Bank");
  EXPECT_TRUE(name.starts_with("LCK.BANK.")) << name;
  std::string host_path = box_.Host("c/FolderLink/Bank");
  for (std::string_view spelling :
       {"C:\\FileLink", "C:\\FolderLink\\Bank", "D:\\Bank", "d:\\BANK", host_path.c_str()}) {
    EXPECT_EQ(LockFileName(spelling), name) << spelling;
  }
  EXPECT_EQ(LockFileName("C:\\FolderLink\\New"), LockFileName("C:\\Real\\New"))
      << "a file not made yet, through a folder link";
}

// A lock file is opened only as a plain file of its own: a link planted at its name in a
// shared system directory leads nowhere, and a FIFO there neither blocks nor is written.
TEST_F(FileGuardTest, WhatOthersPlantAtTheLockNameIsNeverFollowed) {
  box_.Write("c/Work/Bank", "a=1\r\n");
  std::string lock = box_.Host("c/Temp/" + LockFileName(kBank));
  ASSERT_EQ(::symlink(box_.Host("c/victim").c_str(), lock.c_str()), 0);
  {
    FileGuard guard(kLockDirectory, kBank);
    EXPECT_FALSE(guard.held());
  }
  EXPECT_EQ(noticed_why, LockProblem::kNoLockFile);
  EXPECT_FALSE(box_.Exists("c/victim")) << "the link's target is never made";
  {
    NameLocks locks(kLockDirectory, "Bank");
    EXPECT_FALSE(locks.all_held()) << "clean-swaps cannot judge the file's swaps";
  }
  EXPECT_FALSE(box_.Exists("c/victim"));

  ASSERT_EQ(::unlink(lock.c_str()), 0);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
  FileGuard guard(kLockDirectory, kBank);
  EXPECT_FALSE(guard.held()) << "a FIFO is no lock file, and opening it does not block";
}

// Whoever may change the file may take its lock: the lock file gets the file's read and
// write bits, and an older, narrower one of ours is widened.
TEST_F(FileGuardTest, TheLockFileIsAsWritableAsTheFile) {
  std::string lock = box_.Host("c/Temp/" + LockFileName(kBank));
  struct stat info;
  for (mode_t mode : {0600, 0640, 0660, 0666}) {
    ::unlink(lock.c_str());
    box_.Write("c/Work/Bank", "a=1\r\n");
    ASSERT_EQ(::chmod(box_.Host("c/Work/Bank").c_str(), mode | S_IXUSR), 0);
    { FileGuard guard(kLockDirectory, kBank); }
    ASSERT_EQ(::stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
  }
  ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(box_.Host("c/Work/Bank").c_str(), 0664), 0);
  { FileGuard guard(kLockDirectory, kBank); }
  ASSERT_EQ(::stat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0664u) << "widened to the file's bits";
  ASSERT_EQ(::chmod(box_.Host("c/Work/Bank").c_str(), 0600), 0);
  { FileGuard guard(kLockDirectory, kBank); }
  ASSERT_EQ(::stat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0664u) << "never narrowed under another user's feet";
}

TEST_F(FileGuardTest, RootMakesTheLockFileForTheFilesOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  box_.Write("c/Work/Bank", "a=1\r\n");
  ASSERT_EQ(::chown(box_.Host("c/Work/Bank").c_str(), 41001, 41000), 0);
  ASSERT_EQ(::chmod(box_.Host("c/Work/Bank").c_str(), 0660), 0);
  { FileGuard guard(kLockDirectory, kBank); }
  struct stat info;
  ASSERT_EQ(::stat(box_.Host("c/Temp/" + LockFileName(kBank)).c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 41001u);
  EXPECT_EQ(info.st_gid, 41000u);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// A waiter that was handed a lock file that has since been removed from its name (by
// clean-swaps, which removes it while holding it) must not count it as the lock: whoever
// comes after locks the new file at the name.
TEST_F(FileGuardTest, ALockFileRemovedUnderAWaiterIsLetGo) {
  Backend& backend = CurrentBackend();
  std::string lock = box_.Host("c/Temp/LCK.TEST");
  std::string guarded = box_.Host("c/Work/Bank");
  std::unique_ptr<FileLock> remover;
  ASSERT_EQ(backend.Lock(lock, guarded, 0, &remover), Outcome::kOk);
  std::unique_ptr<FileLock> waiter;
  std::thread wait([&] { EXPECT_EQ(backend.Lock(lock, guarded, 5000, &waiter), Outcome::kOk); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the waiter opened the old file
  ASSERT_EQ(::unlink(lock.c_str()), 0);
  remover.reset();
  wait.join();
  std::unique_ptr<FileLock> newcomer;
  EXPECT_EQ(backend.Lock(lock, guarded, 0, &newcomer), Outcome::kExists)
      << "the waiter holds the lock of the file at the name";
}

TEST_F(FileGuardTest, RemovingALockFileTakesItsLockFirst) {
  Backend& backend = CurrentBackend();
  std::string lock = box_.Host("c/Temp/LCK.TEST");
  std::unique_ptr<FileLock> holder;
  ASSERT_EQ(backend.Lock(lock, box_.Host("c/Work/Bank"), 0, &holder), Outcome::kOk);
  EXPECT_EQ(backend.RemoveLockFile(lock), Outcome::kExists);
  EXPECT_TRUE(box_.Exists("c/Temp/LCK.TEST"));
  holder.reset();
  EXPECT_EQ(backend.RemoveLockFile(lock), Outcome::kOk);
  EXPECT_FALSE(box_.Exists("c/Temp/LCK.TEST"));
  ASSERT_EQ(::symlink(box_.Host("c/victim").c_str(), lock.c_str()), 0);
  EXPECT_EQ(backend.RemoveLockFile(lock), Outcome::kFailed) << "a link is no lock file";
  struct stat info;
  EXPECT_TRUE(::lstat(lock.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) << "and stays";
}

TEST_F(FileGuardTest, NoLockDirectoryMeansUnguardedAndSaysWhy) {
  FileGuard guard("C:\\Missing", kBank);
  EXPECT_FALSE(guard.held());
  EXPECT_EQ(noticed_why, LockProblem::kNoLockFile);
}

}  // namespace
}  // namespace platform
