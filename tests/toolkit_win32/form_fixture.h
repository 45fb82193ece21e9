// A form on screen for each test of the Win32 toolkit's controls. Windows need a display:
// under Wine, an X server. Where none can be had, the form has no window and the test is
// skipped with that reason.
#ifndef TESTS_TOOLKIT_WIN32_FORM_FIXTURE_H_
#define TESTS_TOOLKIT_WIN32_FORM_FIXTURE_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/win32/form.h"

namespace toolkit_test {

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
