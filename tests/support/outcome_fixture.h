// A library test of what operations record as their outcome: each change runs on a file of
// the sandbox with the record cleared, and the record is checked afterwards.
#ifndef TESTS_SUPPORT_OUTCOME_FIXTURE_H_
#define TESTS_SUPPORT_OUTCOME_FIXTURE_H_

#include <functional>
#include <memory>

#include "platform/backend.h"
#include "platform/last_outcome.h"
#include "tests/support/library_fixture.h"

namespace sandbox {

// One change of a file, by the name that failure messages show.
struct Change {
  const char* name;
  std::function<void(const char* path)> run;
  bool removes = false;  // it only takes lines away, so a missing file leaves it nothing
};

class OutcomeTest : public LibraryTest {
 protected:
  void TearDown() override;

  // Runs c on path (a Windows path) with the record cleared, and expects kind for path. The
  // change must end within a bound (tests/support/bounded.h).
  void Check(const Change& c, platform::OutcomeKind kind, const char* path);

  // Takes the lock of the file that is file in the sandbox, as another process would, and
  // makes guards give up after 50 ms. The lock lasts as long as the result.
  std::unique_ptr<platform::FileLock> HoldLock(const char* file);
};

}  // namespace sandbox

#endif  // TESTS_SUPPORT_OUTCOME_FIXTURE_H_
