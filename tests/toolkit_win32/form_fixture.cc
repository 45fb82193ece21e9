#include "tests/toolkit_win32/form_fixture.h"

namespace toolkit_test {

void FormTest::SetUp() {
  form_ = std::make_unique<platform::Form>("Window", "Test", 7200, 4320, 8);
  SKIP_OR_FAIL_WITHOUT_WINDOW(form_->Handle());
  // Hidden: showing a window costs Wine a wait for the display, and the controls work alike.
}

void FormTest::TearDown() {
  form_.reset();
  // A quit request that a closed form left must not reach the next test's loop.
  MSG message;
  while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void FormTest::ClickAt(HWND window, POINT point) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(window, WM_LBUTTONUP, 0, at);
}

}  // namespace toolkit_test
