// The record of the last operation's outcome: what a failed change keeps, one record per
// thread, and what the platform's write paths record when the system says why.
#include "platform/last_outcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/files.h"
#include "platform/swap_file.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

class LastOutcomeTest : public ::testing::Test {
 protected:
  // Each test starts and ends with an empty record, so an outcome left by an earlier test cannot
  // satisfy this test's checks.
  void SetUp() override { ClearLastOutcome(); }
  void TearDown() override { ClearLastOutcome(); }

  sandbox::Sandbox box_;
};

// A failed change keeps the reason that one of its steps recorded; anything else it
// replaces, so that no earlier success can pass for this change's.
TEST_F(LastOutcomeTest, AFailedChangeKeepsOnlyAReason) {
  // Before is what is recorded first, at C:\Temp\swap. After_failure and path_after are what a
  // failed change of C:\Bank must leave. kNone, kDone, kNothingFound and kNotWritten give way to
  // kNotWritten at C:\Bank. kNotReached, kReadOnly and kNotTaken stay, still at the swap path.
  struct Case {
    OutcomeKind before;
    OutcomeKind after_failure;
    const char* path_after;
  } cases[] = {
      {OutcomeKind::kNone, OutcomeKind::kNotWritten, "C:\\Bank"},
      {OutcomeKind::kDone, OutcomeKind::kNotWritten, "C:\\Bank"},
      {OutcomeKind::kNothingFound, OutcomeKind::kNotWritten, "C:\\Bank"},
      {OutcomeKind::kNotWritten, OutcomeKind::kNotWritten, "C:\\Bank"},
      {OutcomeKind::kNotReached, OutcomeKind::kNotReached, "C:\\Temp\\swap"},
      {OutcomeKind::kReadOnly, OutcomeKind::kReadOnly, "C:\\Temp\\swap"},
      {OutcomeKind::kNotTaken, OutcomeKind::kNotTaken, "C:\\Temp\\swap"},
  };
  for (const Case& c : cases) {
    RecordOutcome(c.before, "C:\\Temp\\swap");
    RecordChange("C:\\Bank", false);
    EXPECT_EQ(GetLastOutcome().kind, c.after_failure) << static_cast<int>(c.before);
    EXPECT_EQ(GetLastOutcome().path, c.path_after) << static_cast<int>(c.before);

    RecordOutcome(c.before, "C:\\Temp\\swap");
    // A successful change overwrites whatever came before with kDone at the change's own path.
    RecordChange("C:\\Bank", true);
    EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kDone) << static_cast<int>(c.before);
    EXPECT_EQ(GetLastOutcome().path, "C:\\Bank");
  }
  // Clearing resets the kind to kNone and the path to empty.
  ClearLastOutcome();
  EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kNone);
  EXPECT_EQ(GetLastOutcome().path, "");
}

TEST_F(LastOutcomeTest, EachThreadHasItsOwnRecord) {
  RecordOutcome(OutcomeKind::kReadOnly, "C:\\Mine");
  OutcomeKind seen_at_start = OutcomeKind::kDone;
  // The new thread sees kNone although this thread holds kReadOnly. What it records stays with it.
  std::thread other([&] {
    seen_at_start = GetLastOutcome().kind;
    RecordOutcome(OutcomeKind::kNotTaken, "C:\\Theirs");
  });
  // Joining before the checks makes the other thread's write to seen_at_start visible here.
  other.join();
  EXPECT_EQ(seen_at_start, OutcomeKind::kNone);
  EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kReadOnly);
  EXPECT_EQ(GetLastOutcome().path, "C:\\Mine");
}

TEST_F(LastOutcomeTest, AKeeperRestoresTheRecordOverItsScope) {
  RecordOutcome(OutcomeKind::kReadOnly, "C:\\Bank");
  {
    // The keeper saves the record when made and puts it back when it leaves scope. The successful
    // change inside therefore leaves kReadOnly at C:\Bank.
    KeepLastOutcome kept;
    RecordChange("C:\\Program\\Database_IO.log", true);
  }
  EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kReadOnly);
  EXPECT_EQ(GetLastOutcome().path, "C:\\Bank");
}

// Puts a new swap file in the place of target.
bool ReplaceWithSwap(std::string_view target) {
  std::unique_ptr<Swap> swap;
  bool made = Swap::Create(2, "C:\\Temp\\DSP.x.1.TMP", &swap) == CreateResult::kCreated;
  // Close(2) is evaluated before made, so handle 2 is closed even when Create failed. Made then
  // stays false.
  made = Close(2) && made;
  // Swap is dereferenced only when made is true, so a failed Create never reaches Replace.
  return made && swap->Replace(target);
}

// Each write that the system refuses records why, for the path that it was given.
TEST_F(LastOutcomeTest, WritePathsRecordWhyTheyFailed) {
  namespace fs = std::filesystem;
  box_.Write("c/ro", "k=old\r\n");
  box_.Write("c/new", "k=new\r\n");
  // Only read permission is left on c/ro, which drive C shows as C:\ro. The system therefore
  // refuses the append, replace and delete cases.
  fs::permissions(box_.Host("c/ro"), fs::perms::owner_read | fs::perms::group_read);
  struct Case {
    const char* name;
    std::function<bool()> write;
    OutcomeKind kind;
    const char* path;
  } cases[] = {
      {"append to a read-only file", [] { return Open(1, "C:\\ro", OpenMode::kAppend); },
       OutcomeKind::kReadOnly, "C:\\ro"},
      {"replace a read-only file", [] { return ReplaceWithSwap("C:\\ro"); }, OutcomeKind::kReadOnly,
       "C:\\ro"},
      {"delete a read-only file", [] { return DeleteFile("C:\\ro"); }, OutcomeKind::kReadOnly,
       "C:\\ro"},
      {"write in a missing folder", [] { return Open(1, "C:\\NoDir\\f", OpenMode::kWrite); },
       OutcomeKind::kNotReached, "C:\\NoDir\\f"},
      {"create in a missing folder",
       [] { return CreateNew(1, "C:\\NoDir\\f") == CreateResult::kCreated; },
       OutcomeKind::kNotReached, "C:\\NoDir\\f"},
      {"replace into a missing folder", [] { return ReplaceWithSwap("C:\\NoDir\\f"); },
       OutcomeKind::kNotReached, "C:\\NoDir\\f"},
      {"swap in a missing folder",
       [] {
         std::unique_ptr<Swap> swap;
         return Swap::Create(1, "C:\\NoDir\\DSP.f.1.TMP", &swap) == CreateResult::kCreated;
       },
       OutcomeKind::kNotReached, "C:\\NoDir\\DSP.f.1.TMP"},
      {"append on a drive not mapped", [] { return Open(1, "Q:\\f", OpenMode::kAppend); },
       OutcomeKind::kNotReached, "Q:\\f"},
  };
  // Each case starts from a cleared record, so the kind and path checked come from that one write.
  // Close(1) runs even for cases that never opened handle 1.
  for (const Case& c : cases) {
    ClearLastOutcome();
    EXPECT_FALSE(c.write()) << c.name;
    Close(1);
    EXPECT_EQ(GetLastOutcome().kind, c.kind) << c.name;
    EXPECT_EQ(GetLastOutcome().path, c.path) << c.name;
  }
  ClearLastOutcome();
  // Deleting a file that is not there fails but leaves the record at kNone.
  EXPECT_FALSE(DeleteFile("C:\\absent"));
  EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kNone) << "what is gone already is no reason";
  EXPECT_TRUE(Open(1, "C:\\new", OpenMode::kAppend) && Close(1));
  EXPECT_EQ(GetLastOutcome().kind, OutcomeKind::kNone) << "a write that works records nothing";
  // Owner write is given back to c/ro once the cases are done.
  fs::permissions(box_.Host("c/ro"), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace platform
