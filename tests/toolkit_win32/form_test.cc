// The Win32 toolkit's form: its layout in pixels, its close and the session's end, the event
// loop's quit, the focus order, and the file watch that its timer drives.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "tests/support/sandbox.h"
#include "tests/toolkit_win32/form_fixture.h"
#include "tests/toolkit_win32/png_reader.h"
#include "toolkit/win32/controls.h"
#include "toolkit/win32/screenshot.h"

namespace {

using toolkit_test::FormTest;

// The fixture's form is 7200 by 4320 units and has a 480 by 288 client area, so at 96 dpi each
// pixel is 15 units. Other dpi values give other pixel numbers, so the test is skipped there.
TEST_F(FormTest, LayoutInPixelsAt96Dpi) {
  if (form_->DpiX() != 96 || form_->DpiY() != 96) {
    GTEST_SKIP() << "the display has " << form_->DpiX() << "x" << form_->DpiY() << " dpi";
  }
  auto* frame = new platform::Frame("Overview", form_.get());
  form_->Place(frame, "Frame1", 0, 1320, 5172, 1812);
  auto* check = new platform::CheckBox(frame);
  form_->Place(check, "OverCheck0", 120, 240, 252, 372);
  auto* button = new platform::CommandButton("Down", frame);
  form_->Place(button, "OverDown", 4440, 1320, 612, 372);
  // Placed again: the new place, still in the order first placed.
  form_->Place(frame, "Frame1", 0, 1320, 5172, 1812);
  // Each line gives the name, the parent ("-" for the form), then x, y, width and height in
  // pixels. Each value is the unit value divided by 15 and rounded to the nearest pixel. For
  // example, 5172/15 = 344.8 gives 345 and 252/15 = 16.8 gives 17.
  EXPECT_EQ(form_->Layout(),
            "Window - 0 0 480 288\n"
            "Frame1 Window 0 88 345 121\n"
            "OverCheck0 Frame1 8 16 17 25\n"
            "OverDown Frame1 296 88 41 25\n");
  // The client area checks the same conversion on the real window, apart from Layout's own report.
  RECT client = {};
  ::GetClientRect(form_->Handle(), &client);
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 288);
}

TEST_F(FormTest, TheWindowHasAFixedBorderAndNoMaximiseButton) {
  // The form is shown and its pending messages handled before the style bits and the visibility
  // are read.
  form_->Show();
  platform::LetEventsRun();
  const LONG_PTR style = ::GetWindowLongPtrW(form_->Handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
  // A caption with non-ASCII UTF-8 bytes must come back from the window byte for byte.
  form_->SetCaption("'Pathwarden' KYT \xC3\xA9");
  EXPECT_EQ(form_->Caption(), "'Pathwarden' KYT \xC3\xA9");
}

TEST_F(FormTest, EscapeInATextBoxClosesNothing) {
  auto* frame = new platform::Frame("Status", form_.get());
  form_->Place(frame, "Frame", 0, 0, 5000, 3000);
  auto* box = new platform::TextBox(frame);
  form_->Place(box, "Box", 120, 240, 4000, 2000);
  box->SetFocus();
  // The way a dialog delivers keys, which puts the edit control in its dialog mode.
  MSG escape = {box->Handle(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  ::SendMessageW(box->Handle(), WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape));
  ::SendMessageW(box->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  ::SendMessageW(frame->Handle(), WM_CLOSE, 0, 0);
  // Pending messages run here, so any close or destroy that Escape or WM_CLOSE had posted would
  // happen before the checks below.
  platform::LetEventsRun();
  // Neither the edit control's dialog-mode Escape nor WM_CLOSE sent to the frame destroys the
  // frame, the box or the form.
  EXPECT_TRUE(::IsWindow(frame->Handle()));
  EXPECT_TRUE(::IsWindow(box->Handle()));
  EXPECT_NE(form_->Handle(), nullptr);
}

TEST_F(FormTest, TheScreenshotShowsTheClientAreaAsPainted) {
  constexpr platform::Colour kFill = {10, 200, 30};
  auto* shape = new platform::FilledRectangle(kFill, form_.get());
  form_->Place(shape, "Shape", 1440, 1440, 1440, 720);
  form_->Show();
  platform::LetEventsRun();
  // The screenshot's PNG is decoded by the test's own reader, so the pixels are checked apart from
  // the encoder's code.
  const toolkit_test::Picture picture = toolkit_test::DecodePng(platform::ScreenshotPng(*form_));
  const RECT client = form_->Bounds();
  ASSERT_EQ(picture.width, client.right);
  ASSERT_EQ(picture.height, client.bottom);
  // The checks use the shape's own bounds in pixels, not the unit values placed, so they hold at
  // any dpi.
  const RECT place = shape->Bounds();
  // Inside the rectangle, at its corners and its middle, and beside it.
  for (const POINT& inside :
       {POINT{place.left, place.top}, POINT{place.right - 1, place.bottom - 1},
        POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2}}) {
    EXPECT_EQ(picture.At(inside.x, inside.y), kFill) << inside.x << "," << inside.y;
  }
  // One pixel left of the top-left corner, and the pixel at right and bottom (just past the
  // rectangle, since right - 1 and bottom - 1 are inside), must not have the fill.
  EXPECT_NE(picture.At(place.left - 1, place.top), kFill);
  EXPECT_NE(picture.At(place.right, place.bottom), kFill);
  // Pixel (2, 2) lies outside the shape and is expected in the system's button-face colour.
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(picture.At(2, 2),
            (platform::Colour{GetRValue(face), GetGValue(face), GetBValue(face)}));
}

// Counts each call of the form's Closing hook, so the test can tell how many times each way of
// closing ran it.
class ClosingForm : public platform::Form {
 public:
  ClosingForm() : Form("Window", "Test", 2880, 1440, 8) {}
  int closings = 0;

 protected:
  void Closing() override { ++closings; }
};

// Each case makes its own form. GTEST_SKIP inside the loop returns from the whole test, so the
// later cases are skipped too.
TEST(FormCloseTest, ClosingRunsOnceForCloseAndTheSessionsEnd) {
  struct CloseCase {
    const char* name;
    UINT message;
    WPARAM wparam;
    int closings;
    bool destroyed;
    bool quit;
  };
  // WM_CLOSE runs Closing, destroys the window and posts a quit. An ending session runs Closing
  // but keeps the window and posts no quit. A session that goes on runs nothing.
  const CloseCase cases[] = {
      {"WM_CLOSE", WM_CLOSE, 0, 1, true, true},
      {"the session ends", WM_ENDSESSION, TRUE, 1, false, false},
      {"the session goes on", WM_ENDSESSION, FALSE, 0, false, false},
  };
  for (const CloseCase& test : cases) {
    SCOPED_TRACE(test.name);
    ClosingForm form;
    SKIP_OR_FAIL_WITHOUT_WINDOW(form.Handle());
    ::SendMessageW(form.Handle(), test.message, test.wparam, 0);
    EXPECT_EQ(form.closings, test.closings);
    // After WM_CLOSE the form reports no handle.
    EXPECT_EQ(form.Handle() == nullptr, test.destroyed);
    // Close after either: Closing has run, or runs now, once.
    const bool open = form.Handle() != nullptr;
    // Close reports true only when a window was still open to close.
    EXPECT_EQ(form.Close(), open);
    // After Close the count is 1 in every case, so Closing never runs a second time after WM_CLOSE
    // or the session's end.
    EXPECT_EQ(form.closings, 1);
    MSG message;
    // A quit is queued after WM_CLOSE or after Close on an open window. PM_REMOVE takes it so the
    // next case does not see it.
    EXPECT_EQ(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0,
              test.quit || open);
  }
}

// The quit posted before LetEventsRun is taken from the queue there, yet RunEventLoop still
// returns its code 4, so the code is kept for it.
TEST(EventLoopTest, RunEventLoopReturnsTheQuitCodeThatLetEventsRunLeft) {
  ::PostQuitMessage(4);
  platform::LetEventsRun();
  EXPECT_EQ(platform::RunEventLoop(), 4);
  ::PostQuitMessage(0);
  // With nothing left from before, a quit posted straight to the loop gives its own code.
  EXPECT_EQ(platform::RunEventLoop(), 0);
}

// The focus order crosses parents: second sits on the form, while first and third sit in the
// frame.
TEST_F(FormTest, TabFollowsTheFocusOrderAndPassesOverDisabledControls) {
  auto* frame = new platform::Frame("Frame", form_.get());
  form_->Place(frame, "Frame", 0, 0, 7000, 3000);
  auto* first = new platform::TextBox(frame);
  auto* second = new platform::CommandButton("B", form_.get());
  auto* third = new platform::CommandButton("C", frame);
  form_->Place(first, "First", 120, 240, 2000, 1000);
  form_->Place(second, "Second", 120, 3500, 600, 372);
  form_->Place(third, "Third", 2400, 240, 600, 372);
  // The order given, not the order of creation or placing, decides where Tab goes.
  form_->SetFocusOrder({third, first, second});
  form_->Show();
  platform::LetEventsRun();
  ASSERT_TRUE(third->SetFocus());
  // MoveFocus with true goes forward through the order and wraps from the last back to the first;
  // with false it goes backward.
  EXPECT_TRUE(form_->MoveFocus(third, true));
  EXPECT_TRUE(first->HasFocus());
  EXPECT_TRUE(form_->MoveFocus(first, true));
  EXPECT_TRUE(second->HasFocus());
  EXPECT_TRUE(form_->MoveFocus(second, true));
  EXPECT_TRUE(third->HasFocus());
  EXPECT_TRUE(form_->MoveFocus(third, false));
  EXPECT_TRUE(second->HasFocus());
  // A focused control that is disabled passes the focus on.
  second->SetEnabled(false);
  // Disabling the focused control moves the focus forward to the next control, third.
  EXPECT_TRUE(third->HasFocus());
  // From here the disabled control is passed over both ways: third to first to third.
  EXPECT_TRUE(form_->MoveFocus(third, true));
  EXPECT_TRUE(first->HasFocus());
  EXPECT_TRUE(form_->MoveFocus(first, true));
  EXPECT_TRUE(third->HasFocus());
  // The Tab key itself, from the event loop.
  MSG tab = {third->Handle(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
  // PreTranslate takes a Tab key-down meant for a control, moves the focus and reports the key as
  // handled.
  EXPECT_TRUE(form_->PreTranslate(tab));
  EXPECT_TRUE(first->HasFocus());
}

// Each test has a sandbox with P/status.txt and an empty folder Q, plus a watch on the fixture's
// form that counts the changes it reports in changes_.
class FileWatchTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // GTEST_SKIP or a fatal failure in the base SetUp only leaves that function, so the files and
    // the watch are not made when the form has no window.
    if (IsSkipped() || HasFatalFailure()) return;
    // The sandbox names files as "c/Program/..." and the watch names the same files as
    // "C:\\Program\\...".
    sandbox_.Write("c/Program/P/status.txt", "one\r\n");
    sandbox_.MakeDirectory("c/Program/Q");
    watch_ = new platform::FileWatch(10, form_.get());
    watch_->OnChange([this] { ++changes_; });
  }

  sandbox::Sandbox sandbox_;
  platform::FileWatch* watch_ = nullptr;
  int changes_ = 0;
};

// Each change must make exactly one Check report true and add one to changes_. The Check right
// after it must report false.
TEST_F(FileWatchTest, EveryKindOfChangeIsSeenOnce) {
  struct ChangeCase {
    const char* name;
    void (*change)(sandbox::Sandbox&);
  };
  const ChangeCase cases[] = {
      {"content of the same size at once",
       [](sandbox::Sandbox& box) { box.Write("c/Program/P/status.txt", "two\r\n"); }},
      {"content of another size",
       [](sandbox::Sandbox& box) { box.Write("c/Program/P/status.txt", "three\r\n"); }},
      {"a file comes beside the watched file",
       [](sandbox::Sandbox& box) { box.Write("c/Program/P/other.txt", "x"); }},
      {"a file comes into the watched folder",
       [](sandbox::Sandbox& box) { box.Write("c/Program/Q/new.app", "x"); }},
      {"a file leaves the watched folder",
       [](sandbox::Sandbox& box) { box.Remove("c/Program/Q/new.app"); }},
      {"a file that was not there comes",
       [](sandbox::Sandbox& box) { box.Write("c/Program/R/late.txt", "x"); }},
      {"the watched file goes",
       [](sandbox::Sandbox& box) { box.Remove("c/Program/P/status.txt"); }},
  };
  // R/late.txt does not exist yet, so the watch must also notice a file appearing. Q is watched as
  // a folder, so its entries count as changes.
  watch_->Watch({"C:\\Program\\P\\status.txt", "C:\\Program\\R\\late.txt"}, {"C:\\Program\\Q"});
  // Right after Watch nothing has changed.
  EXPECT_FALSE(watch_->Check());
  int expected = 0;
  for (const ChangeCase& test : cases) {
    SCOPED_TRACE(test.name);
    test.change(sandbox_);
    EXPECT_TRUE(watch_->Check());
    EXPECT_EQ(changes_, ++expected);
    EXPECT_FALSE(watch_->Check());
  }
  // Empty lists end the watch, so a new file in Q is no longer reported.
  watch_->Watch({}, {});
  sandbox_.Write("c/Program/Q/after.app", "x");
  EXPECT_FALSE(watch_->Check());
  EXPECT_EQ(changes_, expected);
}

// Counts the files that are opened for reading, every look at a path and every listing of a
// folder's names.
class CountingBackend : public platform::BackendWrapper {
 public:
  // Passes every call through to target and only counts the three kinds below.
  explicit CountingBackend(platform::Backend* target) : BackendWrapper(target) {}
  platform::Outcome OpenRead(const std::string& path,
                             std::unique_ptr<platform::ReadableFile>* file) override {
    ++reads;
    return BackendWrapper::OpenRead(path, file);
  }
  std::optional<platform::FileInfo> Stat(const std::string& path) override {
    ++looks;
    return BackendWrapper::Stat(path);
  }
  std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override {
    ++lists;
    return BackendWrapper::ListDirectory(path);
  }
  int reads = 0;
  int looks = 0;
  int lists = 0;
};

// Once a file has gone unchanged longer than the settle time, Check must see changes without
// opening it again.
TEST_F(FileWatchTest, ASettledFileIsNotReadAgainYetItsChangesAreSeen) {
  CountingBackend counting(&sandbox_.backend());
  // The counting backend takes the place of the sandbox's own backend until the end of the test,
  // where the sandbox's backend is put back before counting goes out of scope.
  platform::InstallBackend(&counting);
  watch_->Watch({"C:\\Program\\P\\status.txt"}, {});
  EXPECT_GT(counting.reads, 0) << "a file is read while it may change unseen";
  ::Sleep(static_cast<DWORD>(platform::kFileWatchSettleMs) + 500);
  // Reads made by Watch and before the wait are cleared, so only reads made by the two Checks
  // count.
  counting.reads = 0;
  EXPECT_FALSE(watch_->Check());
  EXPECT_FALSE(watch_->Check());
  EXPECT_EQ(counting.reads, 0) << "a settled file is read again";
  // The new content has a different size from "one\r\n".
  sandbox_.Write("c/Program/P/status.txt", "changed and longer\r\n");
  EXPECT_TRUE(watch_->Check());
  EXPECT_EQ(changes_, 1);
  EXPECT_GT(counting.reads, 0) << "a file that changed is read again";
  platform::InstallBackend(&sandbox_.backend());
}

// Q is both the folder of two watched files and a watched folder, yet one Check must list its
// names only once.
TEST_F(FileWatchTest, AFolderNamedManyTimesIsReadOnceYetItsChangesAreSeen) {
  sandbox_.Write("c/Program/Q/a.app", "a\r\n");
  sandbox_.Write("c/Program/Q/a.txt", "a\r\n");
  CountingBackend counting(&sandbox_.backend());
  platform::InstallBackend(&counting);
  // Q holds both files and is watched itself, as a project's folder is.
  watch_->Watch({"C:\\Program\\Q\\a.app", "C:\\Program\\Q\\a.txt"}, {"C:\\Program\\Q"});
  // Listings made by Watch itself are not counted.
  counting.lists = 0;
  EXPECT_FALSE(watch_->Check());
  EXPECT_EQ(counting.lists, 1) << "a look read the names of Q more than once";
  sandbox_.Write("c/Program/Q/b.app", "b\r\n");
  EXPECT_TRUE(watch_->Check());
  sandbox_.Write("c/Program/Q/a.txt", "changed\r\n");
  EXPECT_TRUE(watch_->Check());
  EXPECT_EQ(changes_, 2);
  EXPECT_FALSE(watch_->Check());
  platform::InstallBackend(&sandbox_.backend());
}

// The form's timer, not a call of Check, must report the change from inside the event loop.
TEST_F(FileWatchTest, TheFormsTimerReportsAChangeFromTheEventLoop) {
  watch_->Watch({"C:\\Program\\P\\status.txt"}, {});
  sandbox_.Write("c/Program/P/status.txt", "two\r\n");
  // However slow the machine, the timer comes; the loop ends with the first report.
  for (int round = 0; round < 3000 && changes_ == 0; ++round) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    platform::LetEventsRun();
  }
  EXPECT_EQ(changes_, 1);
  // The change was already reported by the timer, so a direct Check finds nothing new.
  EXPECT_FALSE(watch_->Check());
}

// While nothing changes, the watch must neither look at paths nor read files. It waits for word of
// a change from the system.
TEST_F(FileWatchTest, IdleItLooksAtNothingUntilTheSystemTellsOfAChange) {
  CountingBackend counting(&sandbox_.backend());
  platform::InstallBackend(&counting);
  watch_->Watch({"C:\\Program\\P\\status.txt"}, {"C:\\Program\\Q"});
  // Watch starts the watch without polling.
  EXPECT_FALSE(watch_->Polling());
  counting.looks = 0;
  counting.reads = 0;
  // Fifty intervals of the event loop in which nothing changes.
  for (int round = 0; round < 50; ++round) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    platform::LetEventsRun();
  }
  // No Stat and no read may happen in the idle rounds.
  EXPECT_EQ(counting.looks, 0) << "the watch looked without a word of a change";
  EXPECT_EQ(counting.reads, 0);
  sandbox_.Write("c/Program/Q/new.app", "x");
  for (int round = 0; round < 3000 && changes_ == 0; ++round) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    platform::LetEventsRun();
  }
  EXPECT_EQ(changes_, 1);
  // The change in Q made the watch look at paths again before it reported.
  EXPECT_GT(counting.looks, 0);
  platform::InstallBackend(&sandbox_.backend());
}

}  // namespace
