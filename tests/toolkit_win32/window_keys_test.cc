// The window on the Win32 toolkit as the keyboard finds it: Tab and Shift+Tab walk its
// controls in the window's focus order, from the event loop, round and round, and so do
// the arrows on a button.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/toolkit_win32/form_fixture.h"
#include "window/window.h"

namespace {

// The name of the control that has the focus, "" when none of the window's has.
std::string Focused(const window::Window& window) {
  for (HWND focus = ::GetFocus(); focus != nullptr; focus = ::GetParent(focus)) {
    if (platform::Control* control = platform::Control::FromHandle(focus)) {
      if (&window != control && window.Find(control->Name()) == control) return control->Name();
    }
  }
  return "";
}

// Presses key (with Shift when shifted) on the focused control, through the event loop.
void Press(WPARAM key, bool shifted) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = shifted ? 0x80 : 0;
  ::SetKeyboardState(keys);
  ::PostMessageW(::GetFocus(), WM_KEYDOWN, key, 1);
  platform::LetEventsRun();
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
}

TEST(WindowKeysTest, TabWalksTheFocusOrder) {
  window::Window window;
  SKIP_OR_FAIL_WITHOUT_WINDOW(window.Handle());
  window.Show();
  platform::LetEventsRun();
  const std::vector<std::string> order = {
      "ProjectStatus", "OverPoint0",  "OverPoint1", "OverPoint2", "OverPoint3",
      "OverCheck0",    "OverCheck1",  "OverCheck2", "OverCheck3", "AppStatus",
      "DocList",       "ProjectList", "AppList",    "OverDown",   "OverUp"};
  platform::GiveFocus(window.Find("ProjectStatus"));
  ASSERT_EQ(Focused(window), "ProjectStatus");
  std::vector<std::string> forward = {Focused(window)};
  for (std::size_t step = 0; step < order.size(); ++step) {
    Press(VK_TAB, false);
    forward.push_back(Focused(window));
  }
  std::vector<std::string> expected = order;
  expected.push_back(order.front());  // round again
  EXPECT_EQ(forward, expected);

  Press(VK_TAB, true);
  EXPECT_EQ(Focused(window), order.back());
  Press(VK_TAB, true);
  EXPECT_EQ(Focused(window), order[order.size() - 2]);
  // The option buttons take the focus without being picked.
  for (int row = 0; row < 4; ++row) {
    auto* button =
        dynamic_cast<platform::OptionButton*>(window.Find("OverPoint" + std::to_string(row)));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->On());
  }
}

TEST(WindowKeysTest, ArrowsOnAButtonFollowTheFocusOrder) {
  window::Window window;
  SKIP_OR_FAIL_WITHOUT_WINDOW(window.Handle());
  window.Show();
  platform::LetEventsRun();
  struct ArrowCase {
    const char* from;
    WPARAM key;
    const char* to;
  };
  const ArrowCase cases[] = {
      {"OverPoint0", VK_DOWN, "OverPoint1"},
      {"OverPoint1", VK_UP, "OverPoint0"},
      {"OverPoint3", VK_RIGHT, "OverCheck0"},
      {"OverCheck0", VK_LEFT, "OverPoint3"},
      {"OverCheck3", VK_DOWN, "AppStatus"},
      // A text box keeps its arrows.
      {"AppStatus", VK_DOWN, "AppStatus"},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.from);
    platform::GiveFocus(window.Find(c.from));
    ASSERT_EQ(Focused(window), c.from);
    Press(c.key, false);
    EXPECT_EQ(Focused(window), c.to);
  }
}

}  // namespace
