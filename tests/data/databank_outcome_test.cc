// What the databank and serial list operations record as their outcome: done when their
// change was written, nothing found when there was nothing to change, and why not otherwise,
// each through a real operation on a databank in the sandbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/databank.h"
#include "data/serial_lists.h"
#include "platform/last_outcome.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/outcome_fixture.h"

namespace Data {
namespace {

using platform::OutcomeKind;

constexpr const char* kBank = "C:\\Data\\Team";
constexpr const char* kBankFile = "c/Data/Team";
constexpr const char* kTeamBytes = "Member1=Ann\r\nMember2=Bob\r\nNote=x\r\n";

using sandbox::Change;

// The changes that each write the team databank.
const Change kChanges[] = {
    {"set a new key", [](const char* b) { SetEntry(b, "Colour", "red"); }},
    {"set a key", [](const char* b) { SetEntry(b, "Note", "y"); }},
    {"remove a key", [](const char* b) { RemoveEntry(b, "Note"); }, true},
    {"serial append", [](const char* b) { AppendSerial(b, "Member", "Cy"); }},
    {"serial add", [](const char* b) { SimpleAddSerial(b, "Member", "Cy", 1); }},
    {"serial remove", [](const char* b) { RemoveSerial(b, "Member", "Ann"); }, true},
    {"remove all", [](const char* b) { RemoveAllSerials(b, "Member"); }, true},
};
const Change kCreate = {"create", [](const char* b) { CreateDatabank(b); }};
const Change kDelete = {"delete", [](const char* b) { DeleteDatabank(b); }, true};

class DatabankOutcomeTest : public sandbox::OutcomeTest {
 protected:
  void SetUp() override {
    OutcomeTest::SetUp();
    sandbox_.Write(kBankFile, kTeamBytes);
  }
  void Check(const Change& c, OutcomeKind kind, const char* bank = kBank) {
    OutcomeTest::Check(c, kind, bank);
  }
};

TEST_F(DatabankOutcomeTest, AWrittenChangeIsDone) {
  for (const Change& c : kChanges) {
    sandbox_.Write(kBankFile, kTeamBytes);
    Check(c, OutcomeKind::kDone);
    EXPECT_NE(sandbox_.Read(kBankFile), kTeamBytes) << c.name << " wrote the databank";
  }
  sandbox_.Remove(kBankFile);
  Check(kCreate, OutcomeKind::kDone);
  EXPECT_TRUE(sandbox_.Exists(kBankFile));
  Check(kDelete, OutcomeKind::kDone);
  EXPECT_FALSE(sandbox_.Exists(kBankFile));
}

// Removing what is not there, and appending nothing, change nothing by design.
TEST_F(DatabankOutcomeTest, AChangeWithNothingToChangeFindsNothing) {
  const Change cases[] = {
      {"set empty an absent key", [](const char* b) { SetEntry(b, "Colour", ""); }},
      {"remove an absent key", [](const char* b) { RemoveEntry(b, "Colour"); }},
      {"append an empty value", [](const char* b) { AppendSerial(b, "Member", ""); }},
      {"serial remove an absent value", [](const char* b) { RemoveSerial(b, "Member", "Zed"); }},
      {"serial remove from no list", [](const char* b) { RemoveSerial(b, "Guest", "Ann"); }},
      {"remove all of no key", [](const char* b) { RemoveAllSerials(b, "zz"); }},
      kCreate,
  };
  for (const Change& c : cases) {
    Check(c, OutcomeKind::kNothingFound);
    EXPECT_EQ(sandbox_.Read(kBankFile), kTeamBytes) << c.name;
  }
  sandbox_.Remove(kBankFile);
  for (const Change& c : kChanges) {
    if (c.removes) Check(c, OutcomeKind::kNothingFound);
  }
  Check(kDelete, OutcomeKind::kNothingFound);
  EXPECT_FALSE(sandbox_.Exists(kBankFile));
}

TEST_F(DatabankOutcomeTest, AReadOnlyDatabankIsNotChanged) {
  namespace fs = std::filesystem;
  std::string host = sandbox_.Host(kBankFile);
  fs::permissions(host, fs::perms::owner_read | fs::perms::group_read);
  for (const Change& c : kChanges) Check(c, OutcomeKind::kReadOnly);
  Check(kDelete, OutcomeKind::kReadOnly);
  EXPECT_EQ(sandbox_.Read(kBankFile), kTeamBytes);
  fs::permissions(host, fs::perms::owner_write, fs::perm_options::add);
}

// A missing folder or an unmapped drive: what would write is not reached; what only removes
// finds no databank there, so nothing to remove.
TEST_F(DatabankOutcomeTest, ADatabankThatCannotBeReachedIsNotReached) {
  for (const char* bank : {"C:\\NoDir\\Team", "Q:\\Team"}) {
    for (const Change& c : kChanges) {
      Check(c, c.removes ? OutcomeKind::kNothingFound : OutcomeKind::kNotReached, bank);
    }
    Check(kCreate, OutcomeKind::kNotReached, bank);
  }
  EXPECT_FALSE(sandbox_.Exists("c/NoDir"));
}

// Another process holds the databank's lock past the wait: every change is refused.
TEST_F(DatabankOutcomeTest, AChangeThatTheLockHeldOffIsNotTaken) {
  std::unique_ptr<platform::FileLock> held = HoldLock(kBankFile);
  ASSERT_NE(held, nullptr);
  for (const Change& c : kChanges) Check(c, OutcomeKind::kNotTaken);
  EXPECT_EQ(sandbox_.Read(kBankFile), kTeamBytes);
  held.reset();
  Check(kChanges[0], OutcomeKind::kDone);
}

// A databank whose move into place went through but whose folder could not be made durable
// says so: the change is there, and not known to last a crash.
TEST_F(DatabankOutcomeTest, AReplaceThatCouldNotBeMadeDurableSaysSo) {
  class NotDurable : public platform::BackendWrapper {
   public:
    using BackendWrapper::BackendWrapper;
    platform::Outcome CreateSwap(const std::string& path,
                                 std::unique_ptr<platform::SwapFile>* swap) override {
      class Swap : public platform::SwapFileWrapper {
       public:
        using SwapFileWrapper::SwapFileWrapper;
        platform::Outcome MoveOver(const std::string& to) override {
          platform::Outcome moved = SwapFileWrapper::MoveOver(to);
          return moved == platform::Outcome::kOk ? platform::Outcome::kNotDurable : moved;
        }
      };
      std::unique_ptr<platform::SwapFile> inner;
      platform::Outcome created = BackendWrapper::CreateSwap(path, &inner);
      if (created == platform::Outcome::kOk) *swap = std::make_unique<Swap>(std::move(inner));
      return created;
    }
  } backend(&sandbox_.backend());
  platform::InstallBackend(&backend);
  Check(kChanges[1], OutcomeKind::kNotDurable);
  platform::InstallBackend(&sandbox_.backend());
  EXPECT_EQ(sandbox_.Read(kBankFile), "Member1=Ann\r\nMember2=Bob\r\nNote=y\r\n");
}

// A query whose read breaks off found nothing only in what it read: it says the databank
// could not be read, rather than that the key has no line.
TEST_F(DatabankOutcomeTest, AQueryWhoseReadFailsSaysSo) {
  sandbox::FaultyBackend faulty(&sandbox_.backend());
  faulty.Fail(sandbox::Call::kRead, 1);
  platform::ClearLastOutcome();
  EXPECT_EQ(Query(kBank, "Note"), "");
  EXPECT_EQ(platform::GetLastOutcome().kind, OutcomeKind::kNotRead);
  EXPECT_EQ(platform::GetLastOutcome().path, kBank);
}

}  // namespace
}  // namespace Data
