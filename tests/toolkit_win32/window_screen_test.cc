// The window on the Win32 toolkit as the screen shows it: the screenshot that --screenshot
// writes is, pixel for pixel, what the display shows at the window's place, also after a
// refresh has repainted one control over its neighbours.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "status/status.h"
#include "tests/toolkit_win32/form_fixture.h"
#include "tests/toolkit_win32/png_reader.h"
#include "tests/window_cases/window_fixture.h"
#include "toolkit/win32/screenshot.h"

namespace {

// What the display shows at the client area of window: read from the screen itself.
toolkit_test::Picture ScreenAt(HWND window) {
  RECT client = {};
  ::GetClientRect(window, &client);
  POINT origin = {0, 0};
  ::ClientToScreen(window, &origin);
  ::OffsetRect(&client, origin.x, origin.y);
  HDC screen = ::GetDC(nullptr);
  toolkit_test::Picture picture;
  picture.width = client.right - client.left;
  picture.height = client.bottom - client.top;
  picture.rgb = platform::CaptureRgb(screen, client);
  ::ReleaseDC(nullptr, screen);
  return picture;
}

// The number of pixels in which two pictures of one size differ.
int Differences(const toolkit_test::Picture& a, const toolkit_test::Picture& b) {
  int differences = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) differences += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return differences;
}

class WindowScreenTest : public ::testing::Test, protected window_test::WindowFixture {};

TEST_F(WindowScreenTest, TheScreenshotIsWhatTheScreenShows) {
  WriteProject("Alpha", window_test::NumberedItems(6), "Alpha status\r\nItem 2 goes on\r\n");
  WriteBesideProgram("Alpha/Editor.app", window_test::Lines({"Version=Editor 2.0"}));
  WriteBesideProgram("Alpha/Editor.txt", "Editor runs\r\n");
  Start();
  SKIP_OR_FAIL_WITHOUT_WINDOW(window().Handle());
  platform::LetEventsRun();
  // Another program records the version that the project requires: the verdict's label,
  // which overlaps the label below it, repaints alone.
  STATUS::SetStatusValue("Editor", "ID", "Editor 2.0");
  ASSERT_TRUE(LetEventsRunUntil([this] { return UpToDate()->Caption() == "Up to date OK."; }));
  platform::LetEventsRun();

  const toolkit_test::Picture screen = ScreenAt(window().Handle());
  const toolkit_test::Picture shot = toolkit_test::DecodePng(platform::ScreenshotPng(window()));
  ASSERT_EQ(screen.rgb.size(), static_cast<std::size_t>(screen.width * screen.height * 3));
  ASSERT_EQ(shot.width, screen.width);
  ASSERT_EQ(shot.height, screen.height);
  EXPECT_EQ(Differences(shot, screen), 0);
}

}  // namespace
