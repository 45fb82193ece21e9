// What the entry-file operations record as their outcome, each through a real operation on
// an entry file in the sandbox: done when the change was written, nothing found when there
// was no entry to take, and why not otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "file/entry_files.h"
#include "platform/last_outcome.h"
#include "tests/support/outcome_fixture.h"

namespace File {
namespace {

using platform::OutcomeKind;

constexpr const char* kQueue = "C:\\Work\\q.POF";
constexpr const char* kQueueFile = "c/Work/q.POF";
constexpr const char* kQueueBytes = "---h1\r\none\r\n---h2\r\ntwo\r\n";

using sandbox::Change;

std::string taken;
// The changes that each write the queue.
const Change kChanges[] = {
    {"write an entry", [](const char* f) { WriteEntry(f, "three"); }},
    {"delete the top entry", [](const char* f) { DeleteTopEntry(f); }},
    {"take the top entry", [](const char* f) { TakeTopEntry(f, &taken); }},
    {"write a log line", [](const char* f) { WriteLogLine(f, "started"); }},
};

class EntryOutcomeTest : public sandbox::OutcomeTest {
 protected:
  void SetUp() override {
    OutcomeTest::SetUp();
    sandbox_.Write(kQueueFile, kQueueBytes);
  }
  void Check(const Change& c, OutcomeKind kind, const char* file = kQueue) {
    OutcomeTest::Check(c, kind, file);
  }
};

TEST_F(EntryOutcomeTest, AWrittenChangeIsDone) {
  for (const Change& c : kChanges) {
    sandbox_.Write(kQueueFile, kQueueBytes);
    Check(c, OutcomeKind::kDone);
    EXPECT_NE(sandbox_.Read(kQueueFile), kQueueBytes) << c.name;
  }
}

TEST_F(EntryOutcomeTest, ATakeWithoutAnEntryFindsNothing) {
  sandbox_.Write(kQueueFile, "");
  Check(kChanges[2], OutcomeKind::kNothingFound);
  sandbox_.Write(kQueueFile, "---h1\r\n");  // an entry still being written
  Check(kChanges[2], OutcomeKind::kNothingFound);
  EXPECT_EQ(sandbox_.Read(kQueueFile), "---h1\r\n");
}

TEST_F(EntryOutcomeTest, AReadOnlyEntryFileIsNotChanged) {
  namespace fs = std::filesystem;
  std::string host = sandbox_.Host(kQueueFile);
  fs::permissions(host, fs::perms::owner_read | fs::perms::group_read);
  for (const Change& c : kChanges) Check(c, OutcomeKind::kReadOnly);
  EXPECT_EQ(sandbox_.Read(kQueueFile), kQueueBytes);
  fs::permissions(host, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(EntryOutcomeTest, AFileInAMissingFolderIsNotReached) {
  Check(kChanges[0], OutcomeKind::kNotReached, "C:\\NoDir\\q.POF");
  Check(kChanges[3], OutcomeKind::kNotReached, "C:\\NoDir\\events.log");
  EXPECT_FALSE(sandbox_.Exists("c/NoDir"));
}

// The system directory holds the swap file that a removal renames the entry file to: without
// it, the entry stays and the swap's place is what could not be reached.
TEST_F(EntryOutcomeTest, ARemovalWithoutItsSwapFolderIsNotReached) {
  EntryBaseDir = "C:\\Missing";
  platform::ClearLastOutcome();
  DeleteTopEntry(kQueue);
  EXPECT_EQ(platform::GetLastOutcome().kind, OutcomeKind::kNotReached);
  EXPECT_EQ(platform::GetLastOutcome().path.rfind("C:\\Missing\\CFP.q.POF.", 0), 0u)
      << platform::GetLastOutcome().path;
  EXPECT_EQ(sandbox_.Read(kQueueFile), kQueueBytes);
}

TEST_F(EntryOutcomeTest, AChangeThatTheLockHeldOffIsNotTaken) {
  std::unique_ptr<platform::FileLock> held = HoldLock(kQueueFile);
  ASSERT_NE(held, nullptr);
  for (int i = 0; i < 3; ++i) Check(kChanges[i], OutcomeKind::kNotTaken);  // the guarded ones
  EXPECT_EQ(sandbox_.Read(kQueueFile), kQueueBytes);
}

}  // namespace
}  // namespace File
