// Tests that need what a machine may lack (root, another user, FUSE, a mount) skip where it
// is missing and say why. Where every test must run, as on the machine that .ci/run uses,
// PATHWARDEN_RUN_ALL=1 turns such a skip into a failure, so that a fault which only those
// tests catch cannot pass unseen.
#ifndef TESTS_SUPPORT_SKIP_H_
#define TESTS_SUPPORT_SKIP_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace sandbox {

// True when PATHWARDEN_RUN_ALL=1: no test may skip.
inline bool EveryTestMustRun() {
  const char* all = std::getenv("PATHWARDEN_RUN_ALL");
  return all != nullptr && std::string_view(all) == "1";
}

}  // namespace sandbox

// Skips the running test because of why, or fails it where every test must run. One
// statement, as GTEST_SKIP() is.
#define PATHWARDEN_SKIP(why)                                                                      \
  return GTEST_MESSAGE_("", ::sandbox::EveryTestMustRun()                                         \
                                ? ::testing::TestPartResult::kFatalFailure                        \
                                : ::testing::TestPartResult::kSkip)                               \
         << (::sandbox::EveryTestMustRun() ? "every test must run (PATHWARDEN_RUN_ALL=1): " : "") \
         << why

#endif  // TESTS_SUPPORT_SKIP_H_
