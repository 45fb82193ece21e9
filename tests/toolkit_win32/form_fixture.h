// A form on screen for each test of the Win32 toolkit's controls. Windows need a display:
// under Wine, an X server. Where none is set (no DISPLAY), the form has no window and the
// test is skipped with that reason; with a display set, a window that cannot be made fails
// the test.
#ifndef TESTS_TOOLKIT_WIN32_FORM_FIXTURE_H_
#define TESTS_TOOLKIT_WIN32_FORM_FIXTURE_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/win32/form.h"

namespace toolkit_test {

// True when a display is set for Wine, where every window must be made.
inline bool DisplaySet() { return ::GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0; }

// Skips the test when no window could be made for want of a display, and fails it when a
// display is set.
#define SKIP_OR_FAIL_WITHOUT_WINDOW(handle)                                                      \
  if ((handle) == nullptr) {                                                                     \
    if (toolkit_test::DisplaySet())                                                              \
      FAIL() << "no window was made (error " << ::GetLastError() << ") although DISPLAY is set"; \
    GTEST_SKIP() << "no window can be made: no display (DISPLAY is not set)";                    \
  }

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sends a left button press and release at point (client coordinates of window), as a
  // user's click delivers them.
  static void ClickAt(HWND window, POINT point);

  std::unique_ptr<platform::Form> form_;
};

}  // namespace toolkit_test

#endif  // TESTS_TOOLKIT_WIN32_FORM_FIXTURE_H_
