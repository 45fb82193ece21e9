// The backend's locks and swap files, on every host: a lock lies on the open file itself and
// excludes a second holder, also in the same process, for no longer than the bounded wait; a
// swap file is created exclusively and locked at once, carries its lock over to the file it
// replaces, and is removed by clean-swaps only while nobody holds it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/backend.h"
#include "tests/support/bounded.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

class LockTest : public ::testing::Test {
 protected:
  // The file below the sandbox's root, opened for its lock (not taken yet).
  std::unique_ptr<FileLock> Open(std::string_view relative, bool create = false) {
    std::unique_ptr<FileLock> lock;
    bool created = false;
    EXPECT_EQ(CurrentBackend().OpenLock(box_.Host(relative), create, &created, &lock), Outcome::kOk)
        << relative;
    return lock;
  }
  // True when another open of the file could take its lock at once.
  bool Free(std::string_view relative) {
    std::unique_ptr<FileLock> probe = Open(relative);
    return probe && probe->Acquire(0) == Outcome::kOk;
  }
  std::unique_ptr<SwapFile> MakeSwap(std::string_view relative, std::string_view content) {
    std::unique_ptr<SwapFile> swap;
    EXPECT_EQ(CurrentBackend().CreateSwap(box_.Host(relative), &swap), Outcome::kOk);
    if (!swap) return swap;
    std::unique_ptr<WritableFile> writer = swap->Writer();
    EXPECT_TRUE(writer && writer->Append(content) && writer->Close());
    return swap;
  }

  sandbox::Sandbox box_;
};

TEST_F(LockTest, ExcludesASecondHolderUntilReleased) {
  box_.Write("c/Data/Team", "k=1\r\n");
  std::unique_ptr<FileLock> first = Open("c/Data/Team");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->Acquire(100), Outcome::kOk);
  std::unique_ptr<FileLock> second = Open("c/Data/Team");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sandbox::Bounded([&] { return second->Acquire(50); }), Outcome::kExists)
      << "the wait runs out";
  EXPECT_EQ(box_.Read("c/Data/Team"), "k=1\r\n") << "the locked file stays readable";
  first.reset();
  EXPECT_EQ(second->Acquire(50), Outcome::kOk);
  EXPECT_EQ(box_.Read("c/Data/Team"), "k=1\r\n") << "locking writes nothing";
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{}) << "and makes no lock file";
}

// A waiter waits in the system's queue: it has the lock as soon as the holder lets go, well
// within its wait.
TEST_F(LockTest, AWaiterIsServedOnceTheHolderLetsGo) {
  box_.Write("c/Data/Team", "");
  std::unique_ptr<FileLock> holder = Open("c/Data/Team");
  ASSERT_EQ(holder->Acquire(0), Outcome::kOk);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.reset();
  });
  std::unique_ptr<FileLock> waiter = Open("c/Data/Team");
  EXPECT_EQ(waiter->Acquire(20000), Outcome::kOk);
  release.join();
  EXPECT_FALSE(Free("c/Data/Team")) << "the waiter holds it";
}

TEST_F(LockTest, OpeningCreatesOnlyWhenAskedAndRefusesWhatMayNotBeWritten) {
  Backend& backend = CurrentBackend();
  std::unique_ptr<FileLock> lock;
  bool created = true;
  EXPECT_EQ(backend.OpenLock(box_.Host("c/Data/New"), false, &created, &lock), Outcome::kNotFound);
  EXPECT_FALSE(box_.Exists("c/Data/New"));
  box_.MakeDirectory("c/Data");
  ASSERT_EQ(backend.OpenLock(box_.Host("c/Data/New"), true, &created, &lock), Outcome::kOk);
  EXPECT_TRUE(created);
  EXPECT_EQ(box_.Read("c/Data/New"), "") << "made empty";
  ASSERT_EQ(backend.OpenLock(box_.Host("c/Data/New"), true, &created, &lock), Outcome::kOk);
  EXPECT_FALSE(created) << "there already";
  EXPECT_EQ(backend.OpenLock(box_.Host("c/None/x"), true, &created, &lock), Outcome::kNotFound);
  box_.MakeDirectory("c/Data/Folder");
  EXPECT_EQ(backend.OpenLock(box_.Host("c/Data/Folder"), true, &created, &lock), Outcome::kFailed);
  box_.Write("c/Data/ro", "k=1\r\n");
  box_.MakeReadOnly("c/Data/ro");
  EXPECT_EQ(backend.OpenLock(box_.Host("c/Data/ro"), true, &created, &lock), Outcome::kReadOnly);
}

TEST_F(LockTest, TheLockFollowsTheFileNotItsName) {
  box_.Write("c/Data/Team", "k=1\r\n");
  std::unique_ptr<FileLock> lock = Open("c/Data/Team");
  ASSERT_EQ(lock->Acquire(0), Outcome::kOk);
  EXPECT_TRUE(lock->IsAt(box_.Host("c/Data/Team")));
  EXPECT_EQ(Open("c/Data/Team")->Id(), lock->Id()) << "one file, one id";
  box_.Write("c/Data/Other", "");
  EXPECT_NE(Open("c/Data/Other")->Id(), lock->Id());
  EXPECT_FALSE(lock->IsAt(box_.Host("c/Data/Other")));
  std::unique_ptr<SwapFile> next = MakeSwap("c/Temp/DSP.Team.1.TMP", "k=2\r\n");
  ASSERT_EQ(next->MoveOver(box_.Host("c/Data/Team")), Outcome::kOk);
  EXPECT_EQ(box_.Read("c/Data/Team"), "k=2\r\n");
  EXPECT_FALSE(lock->IsAt(box_.Host("c/Data/Team"))) << "another file holds the name now";
  EXPECT_FALSE(Free("c/Data/Team")) << "the new file's own lock, held by who moved it there";
  next.reset();
  EXPECT_TRUE(Free("c/Data/Team")) << "and its lock is its own";
}

// The swap file is locked from its creation, and once it has moved over its target, its lock
// is the lock of the file at the target's name: no moment in which another could take it.
TEST_F(LockTest, ASwapFileIsLockedFromCreationAndCarriesItsLockOver) {
  box_.Write("c/Data/Team", "old\r\n");
  std::unique_ptr<SwapFile> swap = MakeSwap("c/Temp/DSP.Team.1.TMP", "new\r\n");
  ASSERT_NE(swap, nullptr);
  EXPECT_FALSE(Free("c/Temp/DSP.Team.1.TMP"));
  std::unique_ptr<SwapFile> again;
  EXPECT_EQ(CurrentBackend().CreateSwap(box_.Host("c/Temp/DSP.Team.1.TMP"), &again),
            Outcome::kExists);
  ASSERT_EQ(swap->MoveOver(box_.Host("c/Data/Team")), Outcome::kOk);
  EXPECT_EQ(box_.Read("c/Data/Team"), "new\r\n");
  EXPECT_FALSE(box_.Exists("c/Temp/DSP.Team.1.TMP"));
  EXPECT_TRUE(swap->IsAt(box_.Host("c/Data/Team")));
  EXPECT_FALSE(Free("c/Data/Team")) << "the new file is locked by whoever moved it";
  swap.reset();
  EXPECT_TRUE(Free("c/Data/Team"));
  EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{});
}

TEST_F(LockTest, ASwapFileWritesAndReadsThroughItsOwnDescriptor) {
  std::unique_ptr<SwapFile> swap = MakeSwap("c/Temp/DSP.x.1.TMP", "one\r\n");
  ASSERT_NE(swap, nullptr);
  std::unique_ptr<WritableFile> more = swap->Writer();
  ASSERT_TRUE(more && more->Append("two\r\n") && more->Close()) << "writes on at the end";
  std::unique_ptr<ReadableFile> reader = swap->Reader();
  ASSERT_NE(reader, nullptr);
  char buf[64];
  std::optional<std::size_t> got = reader->Read(buf, sizeof buf);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(buf, *got), "one\r\ntwo\r\n") << "read from the first byte";
  reader.reset();
  EXPECT_EQ(swap->Remove(), Outcome::kOk);
  swap.reset();  // on Windows the name may stay until the last handle goes
  EXPECT_FALSE(box_.Exists("c/Temp/DSP.x.1.TMP"));
}

TEST_F(LockTest, ASwapFileMovesNotOverAReadOnlyFile) {
  box_.Write("c/Data/ro", "old\r\n");
  box_.MakeReadOnly("c/Data/ro");
  std::unique_ptr<SwapFile> swap = MakeSwap("c/Temp/DSP.ro.1.TMP", "new\r\n");
  ASSERT_NE(swap, nullptr);
  EXPECT_EQ(swap->MoveOver(box_.Host("c/Data/ro")), Outcome::kReadOnly);
  EXPECT_EQ(box_.Read("c/Data/ro"), "old\r\n");
  EXPECT_TRUE(box_.Exists("c/Temp/DSP.ro.1.TMP")) << "left to its owner to remove";
}

#ifndef _WIN32
// Another file put at the swap file's name before the move (by whoever may write the folder)
// is neither moved over the target nor removed: only the file that was made and written is.
TEST_F(LockTest, ASwapFileWhoseNameNowHoldsAnotherFileMovesNothing) {
  box_.Write("c/Data/Team", "old\r\n");
  std::unique_ptr<SwapFile> swap = MakeSwap("c/Temp/DSP.Team.1.TMP", "new\r\n");
  ASSERT_NE(swap, nullptr);
  box_.Write("c/Temp/planted", "planted\r\n");
  ASSERT_EQ(
      std::rename(box_.Host("c/Temp/planted").c_str(), box_.Host("c/Temp/DSP.Team.1.TMP").c_str()),
      0);
  EXPECT_EQ(swap->MoveOver(box_.Host("c/Data/Team")), Outcome::kFailed);
  EXPECT_EQ(swap->Remove(), Outcome::kFailed);
  EXPECT_EQ(box_.Read("c/Data/Team"), "old\r\n");
  EXPECT_EQ(box_.Read("c/Temp/DSP.Team.1.TMP"), "planted\r\n");
}
#endif

TEST_F(LockTest, OnlyASwapFileThatNobodyHoldsIsRemovedAsUnused) {
  Backend& backend = CurrentBackend();
  std::unique_ptr<SwapFile> swap = MakeSwap("c/Temp/DSP.x.1.TMP", "content\r\n");
  ASSERT_NE(swap, nullptr);
  EXPECT_EQ(backend.RemoveUnused(box_.Host("c/Temp/DSP.x.1.TMP"), {}), Outcome::kExists);
  EXPECT_TRUE(box_.Exists("c/Temp/DSP.x.1.TMP")) << "in use";
  swap.reset();  // as a process that died would leave it
  EXPECT_EQ(backend.RemoveUnused(box_.Host("c/Temp/DSP.x.1.TMP"), {}), Outcome::kOk);
  EXPECT_FALSE(box_.Exists("c/Temp/DSP.x.1.TMP"));
  EXPECT_EQ(backend.RemoveUnused(box_.Host("c/Temp/DSP.x.1.TMP"), {}), Outcome::kNotFound);
}

}  // namespace
}  // namespace platform
