#include "tests/support/outcome_fixture.h"

#include <string>

namespace sandbox {

void OutcomeTest::TearDown() {
  platform::ClearLastOutcome();
  LibraryTest::TearDown();
}

void OutcomeTest::Check(const Change& c, platform::OutcomeKind kind, const char* path) {
  platform::ClearLastOutcome();
  c.run(path);
  EXPECT_EQ(platform::GetLastOutcome().kind, kind) << c.name;
  EXPECT_EQ(platform::GetLastOutcome().path, path) << c.name;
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
