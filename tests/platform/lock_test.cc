// The backend's exclusive file lock, on every host: it excludes a second holder, also in
// the same process, for no longer than the bounded wait, and is free again once released.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/backend.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

TEST(LockTest, ExcludesASecondHolderUntilReleased) {
  sandbox::Sandbox box;
  std::string target = box.Host("c/Data/Team.lock");
  std::string guarded = box.Host("c/Data/Team");
  box.MakeDirectory("c/Data");
  Backend& backend = CurrentBackend();

  std::unique_ptr<FileLock> first;
  ASSERT_EQ(backend.Lock(target, guarded, 100, &first), Outcome::kOk);
  EXPECT_TRUE(box.Exists("c/Data/Team.lock")) << "the lock target is created";
  std::unique_ptr<FileLock> second;
  EXPECT_EQ(backend.Lock(target, guarded, 50, &second), Outcome::kExists) << "the wait runs out";
  EXPECT_EQ(second, nullptr);

  first.reset();
  EXPECT_EQ(backend.Lock(target, guarded, 50, &second), Outcome::kOk);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(box.Read("c/Data/Team.lock"), "") << "locking writes nothing";
}

// A waiter waits in the system's queue: it has the lock as soon as the holder lets go, well
// within its wait.
TEST(LockTest, AWaiterIsServedOnceTheHolderLetsGo) {
  sandbox::Sandbox box;
  box.MakeDirectory("c/Data");
  std::string target = box.Host("c/Data/Team.lock");
  std::string guarded = box.Host("c/Data/Team");
  Backend& backend = CurrentBackend();
  std::unique_ptr<FileLock> holder;
  ASSERT_EQ(backend.Lock(target, guarded, 0, &holder), Outcome::kOk);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.reset();
  });
  std::unique_ptr<FileLock> waiter;
  EXPECT_EQ(backend.Lock(target, guarded, 20000, &waiter), Outcome::kOk);
  release.join();
  std::unique_ptr<FileLock> third;
  EXPECT_EQ(backend.Lock(target, guarded, 0, &third), Outcome::kExists) << "the waiter holds it";
}

TEST(LockTest, LockedFileStaysReadable) {
  sandbox::Sandbox box;
  box.Write("c/shared", "content\r\n");
  std::unique_ptr<FileLock> lock;
  ASSERT_EQ(CurrentBackend().Lock(box.Host("c/shared"), box.Host("c/shared"), 50, &lock),
            Outcome::kOk);
  EXPECT_EQ(box.Read("c/shared"), "content\r\n");
}

TEST(LockTest, MissingDirectoryIsNotFound) {
  sandbox::Sandbox box;
  std::unique_ptr<FileLock> lock;
  EXPECT_EQ(CurrentBackend().Lock(box.Host("c/none/x.lock"), box.Host("c/none/x"), 50, &lock),
            Outcome::kNotFound);
  EXPECT_EQ(lock, nullptr);
}

TEST(LockTest, WithoutAGuardedFileNoLockFileIsMade) {
  sandbox::Sandbox box;
  box.MakeDirectory("c/Data");
  std::unique_ptr<FileLock> lock;
  EXPECT_EQ(CurrentBackend().Lock(box.Host("c/Data/x.lock"), "", 50, &lock), Outcome::kNotFound);
  EXPECT_FALSE(box.Exists("c/Data/x.lock"));
}

}  // namespace
}  // namespace platform
