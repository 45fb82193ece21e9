// The fixture of a test whose cases need nothing but a fresh sandbox each (box_). A test
// names it for its own cases: using CrashTest = sandbox::SandboxTest;
#ifndef TESTS_SUPPORT_SANDBOX_TEST_H_
#define TESTS_SUPPORT_SANDBOX_TEST_H_

#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

namespace sandbox {

class SandboxTest : public ::testing::Test {
 protected:
  Sandbox box_;
};

}  // namespace sandbox

#endif  // TESTS_SUPPORT_SANDBOX_TEST_H_
