// The window on the Win32 toolkit while another program changes what it shows: a refresh
// sets again, and so repaints, only the control whose content changed; nothing else
// flickers.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "tests/toolkit_win32/form_fixture.h"
#include "tests/window_cases/window_fixture.h"

namespace {

// Counts, by control name, the messages that set what a control of a window shows or make
// it paint, from construction to destruction.
class ShowCounter {
 public:
  explicit ShowCounter(HWND window) {
    ::EnumChildWindows(window, &ShowCounter::Hook, reinterpret_cast<LPARAM>(this));
  }
  ~ShowCounter() {
    for (HWND child : hooked_) ::RemoveWindowSubclass(child, &ShowCounter::Count, kId);
  }
  ShowCounter(const ShowCounter&) = delete;
  ShowCounter& operator=(const ShowCounter&) = delete;

  std::map<std::string, int> counts;

 private:
  static constexpr UINT_PTR kId = 0x5E7;

  static BOOL CALLBACK Hook(HWND child, LPARAM self) {
    auto* counter = reinterpret_cast<ShowCounter*>(self);
    ::SetWindowSubclass(child, &ShowCounter::Count, kId, reinterpret_cast<DWORD_PTR>(counter));
    counter->hooked_.push_back(child);
    return TRUE;
  }

  static LRESULT CALLBACK Count(HWND child, UINT message, WPARAM wparam, LPARAM lparam,
                                UINT_PTR /*id*/, DWORD_PTR self) {
    switch (message) {
      case WM_SETTEXT:
      case BM_SETCHECK:
      case BM_SETSTATE:
      case LB_SETCURSEL:
      case LB_RESETCONTENT:
      case LB_ADDSTRING:
      case WM_ENABLE:
      case WM_ERASEBKGND:
      case WM_PAINT: {
        const platform::Control* control = platform::Control::FromHandle(child);
        ++reinterpret_cast<ShowCounter*>(self)->counts[control != nullptr ? control->Name() : "?"];
        break;
      }
      default:
        break;
    }
    return ::DefSubclassProc(child, message, wparam, lparam);
  }

  std::vector<HWND> hooked_;
};

class WindowRefreshTest : public ::testing::Test, protected window_test::WindowFixture {};

TEST_F(WindowRefreshTest, ARefreshSetsAgainOnlyWhatChanged) {
  WriteProject("Alpha", window_test::NumberedItems(7), "Alpha status\r\n");
  WriteBesideProgram("Alpha/Editor.app", window_test::Lines({"Version=Editor 2.0"}));
  WriteBesideProgram("Alpha/Viewer.app", window_test::Lines({"Version=Viewer 1.0"}));
  WriteBesideProgram("Alpha/Viewer.txt", "Viewer starts\r\n");
  Start();
  SKIP_OR_FAIL_WITHOUT_WINDOW(window().Handle());
  // The user's place: the second application, item 2 picked, the rows one item down.
  ASSERT_TRUE(AppList()->SelectItem(1));
  OverPoint(1)->Press();
  OverDown()->Press();
  platform::GiveFocus(ProjectList());
  platform::LetEventsRun();

  ShowCounter counter(window().Handle());
  WriteBesideProgram("Alpha/Viewer.txt", "Viewer starts\r\nViewer ready\r\n");
  ASSERT_TRUE(LetEventsRunUntil(
      [this] { return AppStatus()->Text() == "Viewer starts\r\nViewer ready\r\n"; }));
  platform::LetEventsRun();
  EXPECT_GT(counter.counts["AppStatus"], 0);
  counter.counts.erase("AppStatus");
  EXPECT_EQ(counter.counts, (std::map<std::string, int>{}));
  EXPECT_EQ(RowOn(), 0);
}

}  // namespace
