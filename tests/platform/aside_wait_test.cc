// A Windows host's replace of a file that is held open moves the old file aside
// ("<name>.~N", still locked by its guard) before the new one takes the name, and for that
// moment no file has the name. A look at the name then (an open for reading, a look at what
// lies there, the guard's open) waits for the new file while the old one stands aside
// locked, and only then.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/locked_files.h"
#include "platform/win32/wide_text.h"
#include "tests/support/bounded.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

class AsideWaitTest : public ::testing::Test {
 protected:
  ~AsideWaitTest() override {
    if (replace_.joinable()) replace_.join();
  }

  // The old file of c/Data/Team moved aside as a replace under way leaves it: locked, through
  // the backend, as its guard holds it.
  void OldFileAside() {
    box_.Write("c/Data/Team.~1", "old\r\n");
    bool created = false;
    ASSERT_EQ(CurrentBackend().OpenLock(box_.Host("c/Data/Team.~1"), false, &created, &aside_),
              Outcome::kOk);
    ASSERT_EQ(aside_->Acquire(0), Outcome::kOk);
  }
  // The old file of a replace that was killed: aside, and nobody holds it.
  void OldFileLeftAside() { box_.Write("c/Data/Team.~1", "old\r\n"); }

  // The replace ends a moment from now, well within the wait (5 ms of its 100: a loaded machine
  // may hold this thread back): the new file takes the name.
  void ReplaceEndsSoon() {
    box_.Write("c/Data/Team.new", "new\r\n");
    replace_ = std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ::MoveFileW(WideFromBytes(box_.Host("c/Data/Team.new")).c_str(),
                  WideFromBytes(box_.Host("c/Data/Team")).c_str());
    });
  }

  // The content of the file that the backend opens for reading at c/Data/Team.
  std::string OpenAndRead(Outcome* opened) {
    std::unique_ptr<ReadableFile> file;
    *opened = CurrentBackend().OpenRead(box_.Host("c/Data/Team"), &file);
    if (!file) return "";
    char buf[64];
    std::optional<std::size_t> got = file->Read(buf, sizeof buf);
    return got ? std::string(buf, *got) : "";
  }

  FileKind KindAt(std::string_view relative) {
    std::optional<FileInfo> info = CurrentBackend().Stat(box_.Host(relative));
    return info ? info->kind : FileKind::kOther;
  }

  // How many looks WaitOutReplace made at c/Data/Team, each giving what answers says for its
  // turn (the last again once they run out), and what it returned.
  struct Looks {
    int made = 0;
    DWORD returned = ERROR_SUCCESS;
    DWORD last_error = ERROR_SUCCESS;  // the thread's last error after it returned
  };
  Looks Look(std::vector<DWORD> answers) {
    // On a thread of its own, bounded: a wait that never ends fails the test in seconds.
    return sandbox::Bounded([&] {
      Looks looks;
      looks.returned = win32::WaitOutReplace(box_.Host("c/Data/Team"), [&] {
        std::size_t turn = std::min<std::size_t>(looks.made++, answers.size() - 1);
        return answers[turn];
      });
      looks.last_error = ::GetLastError();
      return looks;
    });
  }

  sandbox::Sandbox box_;
  std::unique_ptr<FileLock> aside_;
  std::thread replace_;
};

TEST_F(AsideWaitTest, LooksAgainWhileTheOldFileStandsAsideLocked) {
  box_.MakeDirectory("c/Data");
  OldFileAside();
  Looks looks = Look({ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS});
  EXPECT_EQ(looks.made, 3);
  EXPECT_EQ(looks.returned, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(AsideWaitTest, AReplaceThatDoesNotEndIsWaitedForAMomentOnly) {
  box_.MakeDirectory("c/Data");
  OldFileAside();
  Looks looks = Look({ERROR_FILE_NOT_FOUND});
  EXPECT_GT(looks.made, 1) << "it waited";
  EXPECT_EQ(looks.returned, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "and gave up";
  EXPECT_EQ(looks.last_error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
      << "the error of the last look, not of the search beside it";
}

TEST_F(AsideWaitTest, LooksOnceMoreWhenNoReplaceIsUnderWay) {
  box_.MakeDirectory("c/Data");
  // Between the first look and the search beside the name, a replace may have ended and put
  // its new file there: the second look finds it.
  Looks looks = Look({ERROR_FILE_NOT_FOUND, ERROR_SUCCESS});
  EXPECT_EQ(looks.made, 2) << "nothing aside";
  EXPECT_EQ(looks.returned, static_cast<DWORD>(ERROR_SUCCESS));
  looks = Look({ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(looks.made, 2) << "and no more";
  EXPECT_EQ(looks.returned, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(looks.last_error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  OldFileLeftAside();
  EXPECT_EQ(Look({ERROR_FILE_NOT_FOUND}).made, 2) << "aside, and nobody holds it";

  OldFileAside();
  looks = Look({ERROR_ACCESS_DENIED, ERROR_SUCCESS});
  EXPECT_EQ(looks.made, 1) << "another error than an empty name";
  EXPECT_EQ(looks.returned, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(AsideWaitTest, AnOpenForReadingFindsTheNewFile) {
  OldFileAside();
  ReplaceEndsSoon();
  Outcome opened = Outcome::kFailed;
  EXPECT_EQ(OpenAndRead(&opened), "new\r\n");
  EXPECT_EQ(opened, Outcome::kOk);
}

TEST_F(AsideWaitTest, ALookAtTheNameFindsTheNewFile) {
  OldFileAside();
  ReplaceEndsSoon();
  EXPECT_EQ(KindAt("c/Data/Team"), FileKind::kFile);
}

TEST_F(AsideWaitTest, TheGuardsOpenFindsTheNewFileAndMakesNoneOfItsOwn) {
  OldFileAside();
  ReplaceEndsSoon();
  std::unique_ptr<FileLock> lock;
  bool created = true;
  ASSERT_EQ(CurrentBackend().OpenLock(box_.Host("c/Data/Team"), true, &created, &lock),
            Outcome::kOk);
  EXPECT_FALSE(created);
  replace_.join();
  EXPECT_TRUE(lock->IsAt(box_.Host("c/Data/Team"))) << "the file that took the name";
  EXPECT_EQ(box_.Read("c/Data/Team"), "new\r\n");
}

TEST_F(AsideWaitTest, AnEmptyNameWithNoReplaceUnderWayIsAbsent) {
  box_.MakeDirectory("c/Data");
  for (bool left_aside : {false, true}) {
    if (left_aside) OldFileLeftAside();
    Outcome opened = Outcome::kOk;
    OpenAndRead(&opened);
    EXPECT_EQ(opened, Outcome::kNotFound) << left_aside;
    EXPECT_EQ(KindAt("c/Data/Team"), FileKind::kNone) << left_aside;
    std::unique_ptr<FileLock> lock;
    bool created = true;
    EXPECT_EQ(CurrentBackend().OpenLock(box_.Host("c/Data/Team"), false, &created, &lock),
              Outcome::kNotFound)
        << left_aside;
  }
}

}  // namespace
}  // namespace platform
