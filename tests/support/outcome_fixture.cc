#include "tests/support/outcome_fixture.h"

#include <string>

#include "platform/file_guard.h"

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

std::unique_ptr<platform::FileLock> OutcomeTest::HoldLock(const char* path, const char* file) {
  sandbox_.SetEnv("KYT_LOCK_WAIT_MS", "50");
  // A second lock of the system on the same lock file excludes this process's guard as
  // another process's would.
  std::unique_ptr<platform::FileLock> held;
  EXPECT_EQ(platform::CurrentBackend().Lock(sandbox_.Host("c/Temp/" + platform::LockFileName(path)),
                                            sandbox_.Host(file), 0, &held),
            platform::Outcome::kOk);
  return held;
}

}  // namespace sandbox
