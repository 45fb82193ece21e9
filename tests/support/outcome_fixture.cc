#include "tests/support/outcome_fixture.h"

#include <string>

#include "tests/support/bounded.h"

namespace sandbox {

void OutcomeTest::TearDown() {
  platform::ClearLastOutcome();
  LibraryTest::TearDown();
}

void OutcomeTest::Check(const Change& c, platform::OutcomeKind kind, const char* path) {
  // A change that waits for a lock ends within its wait; the record is its thread's.
  platform::LastOutcome outcome = Bounded([&] {
    platform::ClearLastOutcome();
    c.run(path);
    return platform::GetLastOutcome();
  });
  EXPECT_EQ(outcome.kind, kind) << c.name;
  EXPECT_EQ(outcome.path, path) << c.name;
}

std::unique_ptr<platform::FileLock> OutcomeTest::HoldLock(const char* file) {
  sandbox_.SetEnv("KYT_LOCK_WAIT_MS", "50");
  // A lock of the system on another open of the same file excludes this process's guard as
  // another process's would.
  std::unique_ptr<platform::FileLock> held;
  bool created = false;
  EXPECT_EQ(platform::CurrentBackend().OpenLock(sandbox_.Host(file), false, &created, &held),
            platform::Outcome::kOk);
  if (held) {
    EXPECT_EQ(held->Acquire(0), platform::Outcome::kOk);
  }
  return held;
}

}  // namespace sandbox
