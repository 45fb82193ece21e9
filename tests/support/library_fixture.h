// A test that starts as a fresh program of the family would, inside its own sandbox: every
// unit's state is empty and the databank and entry-file units are initialised.
#ifndef TESTS_SUPPORT_LIBRARY_FIXTURE_H_
#define TESTS_SUPPORT_LIBRARY_FIXTURE_H_

#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

namespace sandbox {

// Empties the state of every library unit, as at program start.
void ResetLibraryState();

class LibraryTest : public ::testing::Test {
 protected:
  // Resets every unit, then runs InitDatabank and InitEntryFiles.
  void SetUp() override;
  void TearDown() override { ResetLibraryState(); }

  Sandbox sandbox_;
};

}  // namespace sandbox

#endif  // TESTS_SUPPORT_LIBRARY_FIXTURE_H_
