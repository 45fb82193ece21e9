// The Win32 toolkit's controls on a form on screen: the file list's listing, selection and
// click; the locked text box's byte positions on the screen's UTF-16; the three-state check
// box; the option buttons' group; the command button; the label's caption and tooltip.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"
#include "tests/support/wrapping_text.h"
#include "tests/toolkit_win32/form_fixture.h"
#include "toolkit/win32/controls.h"

namespace {

using platform::WindowText;
using toolkit_test::FormTest;

// The middle of item index of a list box, in its client coordinates.
POINT ItemPoint(HWND list, int index) {
  // The rectangle starts zeroed, so an index that LB_GETITEMRECT cannot fill yields the point (0,
  // 0) instead of a midpoint taken from uninitialized fields.
  RECT item = {};
  ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  // Averages opposite edges: an item spanning x 0..200 and y 32..48 gives the point (100, 40),
  // which lies inside that item whatever the list's item height.
  return POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

std::wstring ListItem(HWND list, int index) {
  // The string is sized to exactly LB_GETTEXTLEN characters, so comparisons against the expected
  // names see no trailing padding.
  std::wstring text(
      static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0)),
      L'\0');
  ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
  return text;
}

// Directory P holds two matching files that differ in case, a .txt file the pattern leaves out,
// and a directory whose name matches the pattern; Q holds one more match. The tests open these
// folders as "C:\\Program\\P" and "C:\\Program\\Q".
class FileListTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // When the base setup skips or fails, the form may not exist, so nothing below may touch
    // form_.
    if (IsSkipped() || HasFatalFailure()) return;
    sandbox_.Write("c/Program/P/b.app", "x");
    sandbox_.Write("c/Program/P/A.APP", "x");
    sandbox_.Write("c/Program/P/notes.txt", "x");
    sandbox_.MakeDirectory("c/Program/P/folder.app");
    sandbox_.Write("c/Program/Q/c.app", "x");
    list_ = new platform::FileList(form_.get());
    form_->Place(list_, "List", 120, 120, 3000, 1500);
    // The pattern is set before any directory, so every listing in these tests is filtered by it
    // from the first call.
    list_->SetPattern("*.app");
    // Each raised click adds one here, so the tests can check exactly how many clicks a step
    // raised, including none.
    list_->OnClick([this] { ++clicks_; });
  }

  sandbox::Sandbox sandbox_;
  platform::FileList* list_ = nullptr;
  int clicks_ = 0;
};

TEST_F(FileListTest, ListsTheMatchingFilesSortedWithoutRegardToCase) {
  // Of the four entries in P only A.APP and b.app are listed: notes.txt fails the pattern and
  // folder.app is a directory.
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\P"));
  EXPECT_EQ(list_->Directory(), "C:\\Program\\P");
  EXPECT_EQ(list_->FileNames(), (std::vector<std::string>{"A.APP", "b.app"}));
  // Checks the window's own list box as well, so the names shown on screen match what FileNames
  // reports.
  ASSERT_EQ(::SendMessageW(list_->Handle(), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(ListItem(list_->Handle(), 0), L"A.APP");
  EXPECT_EQ(ListItem(list_->Handle(), 1), L"b.app");
  // A fresh listing selects nothing and raises no click.
  EXPECT_EQ(list_->SelectedIndex(), -1);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(FileListTest, SelectItemRaisesTheClickAndReselectDoesNot) {
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\P"));
  // Only two items exist, so index 1 is the last valid one. Index 2 and index -1 below fail,
  // leaving the selection and the count unchanged.
  ASSERT_TRUE(list_->SelectItem(1));
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(list_->SelectedFileName(), "b.app");
  EXPECT_FALSE(list_->SelectItem(2));
  EXPECT_FALSE(list_->SelectItem(-1));
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(list_->SelectedIndex(), 1);

  // Reselect picks an item by name without raising a click. A name absent from this directory
  // fails and clears the selection to -1.
  ASSERT_TRUE(list_->Reselect("A.APP"));
  EXPECT_EQ(list_->SelectedIndex(), 0);
  EXPECT_FALSE(list_->Reselect("c.app"));
  EXPECT_EQ(list_->SelectedIndex(), -1);
  EXPECT_EQ(clicks_, 1);
}

// A failed SetDirectory must leave the directory, the names, the window's items and the selection
// exactly as they were.
TEST_F(FileListTest, AMissingDirectoryFailsAndKeepsTheList) {
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\P"));
  ASSERT_TRUE(list_->SelectItem(0));
  EXPECT_FALSE(list_->SetDirectory("C:\\Program\\Nowhere"));
  EXPECT_EQ(list_->Directory(), "C:\\Program\\P");
  EXPECT_EQ(list_->FileNames(), (std::vector<std::string>{"A.APP", "b.app"}));
  EXPECT_EQ(::SendMessageW(list_->Handle(), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(list_->SelectedIndex(), 0);
  // The same names of the same directory keep the selection; another directory drops it.
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\P"));
  EXPECT_EQ(list_->SelectedIndex(), 0);
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\Q"));
  EXPECT_EQ(list_->FileNames(), (std::vector<std::string>{"c.app"}));
  EXPECT_EQ(list_->SelectedIndex(), -1);
  // Clear empties both the directory and the window's list. The clicks_ count is still 1 because
  // only the SelectItem(0) above raised one.
  list_->Clear();
  EXPECT_EQ(list_->Directory(), "");
  EXPECT_EQ(::SendMessageW(list_->Handle(), LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(FileListTest, EachUserClickRaisesOneClickAlsoOnTheSelectedItem) {
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\P"));
  // Clicking an item that is already selected still raises a click, so the second click on item 1
  // brings the count to 2.
  ClickAt(list_->Handle(), ItemPoint(list_->Handle(), 1));
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(list_->SelectedFileName(), "b.app");
  ClickAt(list_->Handle(), ItemPoint(list_->Handle(), 1));
  EXPECT_EQ(clicks_, 2);
  ClickAt(list_->Handle(), ItemPoint(list_->Handle(), 0));
  EXPECT_EQ(clicks_, 3);
  EXPECT_EQ(list_->SelectedFileName(), "A.APP");
}

TEST_F(FileListTest, ADragRaisesTheClickForTheItemWhereTheButtonComesUp) {
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\P"));
  std::vector<std::string> chosen;
  // The handler reads the selection at the moment each click is raised. The recorded names
  // therefore show which item was selected at each click during the drag.
  list_->OnClick([&] { chosen.push_back(list_->SelectedFileName()); });
  // The button goes down on item 0, moves with the button held to item 1, and comes up there.
  // SendMessageW runs the list's window procedure before returning, so each step's handlers have
  // already run when the next message is sent.
  const POINT from = ItemPoint(list_->Handle(), 0);
  const POINT to = ItemPoint(list_->Handle(), 1);
  ::SendMessageW(list_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageW(list_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageW(list_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  EXPECT_EQ(list_->SelectedFileName(), "b.app");
  // Two clicks are expected: one with A.APP selected and one with b.app, the item under the button
  // when it came up.
  EXPECT_EQ(chosen, (std::vector<std::string>{"A.APP", "b.app"}));
}

TEST_F(FileListTest, TheKeyboardsChoiceRaisesTheClickOnlyWhenItChanges) {
  ASSERT_TRUE(list_->SetDirectory("C:\\Program\\P"));
  // Reselect sets index 0 without a click, so the count below reflects only the keyboard's moves.
  ASSERT_TRUE(list_->Reselect("A.APP"));
  ::SendMessageW(list_->Handle(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(list_->SelectedIndex(), 1);
  EXPECT_EQ(clicks_, 1);
  ::SendMessageW(list_->Handle(), WM_KEYDOWN, VK_DOWN, 1);  // at the end already
  EXPECT_EQ(list_->SelectedIndex(), 1);
  EXPECT_EQ(clicks_, 1);
}

class TextBoxTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    box_ = new platform::TextBox(form_.get());
    form_->Place(box_, "Box", 120, 120, 4000, 1500);
  }

  // The screen's selection in UTF-16 positions.
  std::pair<DWORD, DWORD> ScreenSelection() const {
    // EM_GETSEL reports UTF-16 positions on screen. These differ from the byte positions that the
    // TextBox's own selection methods use.
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(box_->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  platform::TextBox* box_ = nullptr;
};

TEST_F(TextBoxTest, ShowsEveryLineEndAsCrLfAndTheTextStaysAsSet) {
  // The text begins with a UTF-8 byte order mark and mixes CR LF, lone LF, lone CR and CR CR LF
  // line ends.
  const std::string text = "\xEF\xBB\xBFone\r\ntwo\nthree\rfour\r\r\nfive";
  box_->SetText(text);
  EXPECT_EQ(box_->Text(), text);
  // On screen the mark is gone and every line end, including CR CR LF, becomes one CR LF, giving
  // five lines. Text() above still returns the bytes exactly as set.
  EXPECT_EQ(WindowText(box_->Handle()), L"one\r\ntwo\r\nthree\r\nfour\r\nfive");
  EXPECT_EQ(::SendMessageW(box_->Handle(), EM_GETLINECOUNT, 0, 0), 5);
  const LONG_PTR style = ::GetWindowLongPtrW(box_->Handle(), GWL_STYLE);
  EXPECT_NE(style & ES_READONLY, 0);
  EXPECT_NE(style & ES_MULTILINE, 0);
  EXPECT_NE(style & WS_VSCROLL, 0);
  // The user cannot type into it.
  ::SendMessageW(box_->Handle(), WM_CHAR, L'x', 1);
  EXPECT_EQ(WindowText(box_->Handle()), L"one\r\ntwo\r\nthree\r\nfour\r\nfive");
}

TEST_F(TextBoxTest, TheCodesSelectionReadsBackAsSetAndShowsOnTheScreen) {
  // Bytes: mark 0-2, "ab" 3-4, LF 5, "c" 6, CR 7, "d" 8, CR LF 9-10, e-acute 11-12, "f" 13.
  box_->SetText(
      "\xEF\xBB\xBF"
      "ab\nc\rd\r\n\xC3\xA9"
      "f");
  struct SelectionCase {
    int start, length;
    DWORD screen_start, screen_end;
  };
  // Each case is a byte start and length with the expected UTF-16 start and end on screen. For
  // example, {4, 2}: byte 4 is "b" at screen 1, and the end is byte 6 "c", which sits at screen 4
  // because the lone LF shows as CR LF. For {12, 2}, byte 12 is the second byte of e-acute, so the
  // screen starts at 10, the character's start, yet SelectionStart still reads back 12.
  const SelectionCase cases[] = {
      {0, 0, 0, 0}, {1, 2, 0, 0},  {3, 2, 0, 2},    {4, 2, 1, 4},    {5, 2, 2, 5},
      {7, 2, 5, 8}, {9, 3, 8, 10}, {11, 3, 10, 12}, {12, 2, 10, 12}, {14, 0, 12, 12},
  };
  for (const SelectionCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "start " << test.start << " length " << test.length);
    ASSERT_TRUE(box_->SetSelectionStart(test.start));
    ASSERT_TRUE(box_->SetSelectionLength(test.length));
    EXPECT_EQ(box_->SelectionStart(), test.start);
    EXPECT_EQ(box_->SelectionLength(), test.length);
    EXPECT_EQ(ScreenSelection(), std::make_pair(test.screen_start, test.screen_end));
  }
}

TEST_F(TextBoxTest, TheUsersSelectionIsReadInBytes) {
  box_->SetText(
      "\xEF\xBB\xBF"
      "ab\nc\xC3\xA9"
      "d");
  struct UserCase {
    DWORD screen_start, screen_end;
    int start, length;
  };
  // Screen: a0 b1 CR2 LF3 c4 e-acute5 d6.
  const UserCase cases[] = {{0, 2, 3, 2}, {2, 4, 5, 1}, {4, 6, 6, 3}, {6, 7, 9, 1}, {0, 0, 3, 0}};
  for (const UserCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << test.screen_start << "-" << test.screen_end);
    ::SendMessageW(box_->Handle(), EM_SETSEL, test.screen_start, test.screen_end);
    EXPECT_EQ(box_->SelectionStart(), test.start);
    EXPECT_EQ(box_->SelectionLength(), test.length);
  }
  // A length that the code sets counts from where the user put the start.
  ::SendMessageW(box_->Handle(), EM_SETSEL, 4, 4);
  // The caret at screen 4 is byte 6, "c". Three bytes from there cover c and e-acute, which is
  // screen 4 to 6.
  ASSERT_TRUE(box_->SetSelectionLength(3));
  EXPECT_EQ(box_->SelectionStart(), 6);
  EXPECT_EQ(box_->SelectionLength(), 3);
  EXPECT_EQ(ScreenSelection(), std::make_pair(DWORD{4}, DWORD{6}));
}

TEST_F(TextBoxTest, ASelectionOutsideTheTextFailsAndKeepsTheOneBefore) {
  // Valid starts run from 0 to 6, and start plus length may not exceed 6. So from start 2, length
  // 5 would end at 7 and fails, while length 4 ends at 6 and succeeds.
  box_->SetText("abc\r\nd");  // 6 bytes
  ASSERT_TRUE(box_->SetSelectionStart(2));
  ASSERT_TRUE(box_->SetSelectionLength(3));
  EXPECT_FALSE(box_->SetSelectionStart(-1));
  EXPECT_FALSE(box_->SetSelectionStart(7));
  EXPECT_FALSE(box_->SetSelectionLength(-1));
  EXPECT_FALSE(box_->SetSelectionLength(5));
  EXPECT_EQ(box_->SelectionStart(), 2);
  EXPECT_EQ(box_->SelectionLength(), 3);
  EXPECT_TRUE(box_->SetSelectionLength(4));
  // Moving the start to the end of the text succeeds and shortens the length to 0 so that the
  // selection still fits.
  EXPECT_TRUE(box_->SetSelectionStart(6));
  EXPECT_EQ(box_->SelectionLength(), 0);
}

TEST_F(TextBoxTest, UpdateTextKeepsTheSelectionOfTheSameTextAndTheScrollOfAnother) {
  std::string text;
  for (int line = 0; line < 200; ++line) text += "line " + std::to_string(line) + "\r\n";
  box_->SetText(text);
  const auto revision = box_->Revision();
  ASSERT_TRUE(box_->SetSelectionStart(8));
  ASSERT_TRUE(box_->SetSelectionLength(4));
  // Updating with identical text leaves Revision unchanged and keeps the selection.
  box_->UpdateText(text);
  EXPECT_EQ(box_->Revision(), revision);
  EXPECT_EQ(box_->SelectionStart(), 8);
  EXPECT_EQ(box_->SelectionLength(), 4);

  ::SendMessageW(box_->Handle(), EM_LINESCROLL, 0, 50);
  const LRESULT first_line = ::SendMessageW(box_->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0);
  ASSERT_GT(first_line, 0);
  box_->UpdateText(text + "one more\r\n");
  EXPECT_NE(box_->Revision(), revision);
  EXPECT_EQ(::SendMessageW(box_->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), first_line);
  // The selected bytes still stand where they stood.
  EXPECT_EQ(box_->SelectionStart(), 8);
  EXPECT_EQ(box_->SelectionLength(), 4);
  // SetText starts at the top.
  box_->SetText(text);
  EXPECT_EQ(::SendMessageW(box_->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// The text of the first line that a multi-line edit control shows.
std::wstring FirstShownLine(HWND box) {
  // EM_GETLINE copies at most the room written in the buffer's first character and returns the
  // count copied without a terminator. The resize trims the buffer to that count, and an empty
  // line gives an empty string.
  const LRESULT first = ::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
  std::wstring line(1024, L'\0');
  line[0] = static_cast<wchar_t>(line.size());  // EM_GETLINE reads the room from here
  line.resize(static_cast<std::size_t>(::SendMessageW(box, EM_GETLINE, static_cast<WPARAM>(first),
                                                      reinterpret_cast<LPARAM>(line.data()))));
  return line;
}

TEST_F(TextBoxTest, UpdateTextShowsTheSameFirstLine) {
  const std::string text = sandbox::WrappingText(40);
  struct LineCase {
    const char* name;
    std::string after;
    bool kept;  // false: the new text ends above the line, and shows as far down as it goes
  };
  const LineCase cases[] = {
      {"a line added at the end", text + "one more\r\n", true},
      {"a paragraph above grows", sandbox::WrappingText(40, 3), true},
      {"the paragraph itself grows", sandbox::WrappingText(40, 20), true},
      {"the text ends above the line", sandbox::WrappingText(10), false},
  };
  HWND box = box_->Handle();
  // SB_LINEDOWN scrolls as the scroll bar's down arrow does, one shown line at a time, so wrapped
  // lines count separately.
  const auto line_down = [box] { ::SendMessageW(box, WM_VSCROLL, SB_LINEDOWN, 0); };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from SetText, which shows the text from the top, so the scroll below is
    // repeated from the same place.
    box_->SetText(text);
    // The user scrolls with the bar's arrow to the third line of paragraph 20.
    while (FirstShownLine(box).find(L"Paragraph 20:") == std::wstring::npos) line_down();
    line_down();
    line_down();
    const std::wstring shown = FirstShownLine(box);
    // Confirms that the first shown line carries the expected marker text, so the comparison after
    // the update starts from a known wrapped line.
    ASSERT_NE(shown.find(L" p20w"), std::wstring::npos);

    box_->UpdateText(c.after);
    if (c.kept) {
      EXPECT_EQ(FirstShownLine(box), shown);
    } else {
      // The line could not be kept here. A line-down that leaves the first visible line unchanged
      // shows that the view already sits as far down as the new text allows.
      const LRESULT first = ::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
      EXPECT_GT(first, 0);
      line_down();
      EXPECT_EQ(::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), first);
    }
  }
}

TEST_F(FormTest, CheckBoxValuesAndTheUsersToggle) {
  auto* box = new platform::CheckBox(form_.get());
  form_->Place(box, "Check", 120, 120, 252, 372);
  // 0, 1 and 2 are all accepted and read back. 3 and -1 below fail and keep the value 2.
  for (int value : {1, 2, 0}) {
    ASSERT_TRUE(box->SetValue(value));
    EXPECT_EQ(box->Value(), value);
  }
  ASSERT_TRUE(box->SetValue(2));
  EXPECT_FALSE(box->SetValue(3));
  EXPECT_FALSE(box->SetValue(-1));
  EXPECT_EQ(box->Value(), 2);
  // A click toggles between unchecked and checked; a greyed box becomes unchecked.
  struct ToggleCase {
    // Each case gives the value before a BM_CLICK and the value read after it.
    int before, after;
  };
  for (const ToggleCase& test : {ToggleCase{0, 1}, ToggleCase{1, 0}, ToggleCase{2, 0}}) {
    SCOPED_TRACE(test.before);
    ASSERT_TRUE(box->SetValue(test.before));
    ::SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(box->Value(), test.after);
  }
}

class OptionButtonsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The four buttons are stacked 360 apart vertically. picks_ records the index of each click
    // raised by a button.
    options_ = new platform::OptionButtonArray(4, form_.get());
    for (int index = 0; index < 4; ++index) {
      form_->Place(options_->Button(index), "Option" + std::to_string(index), 120,
                   120 + 360 * index, 3000, 372);
    }
    options_->OnClick([this](int index) { picks_.push_back(index); });
  }

  // Reads every button's state in index order, so a test can check the whole group in one
  // comparison.
  std::vector<bool> Values() const {
    std::vector<bool> values;
    for (int index = 0; index < options_->Count(); ++index)
      values.push_back(options_->Value(index));
    return values;
  }

  platform::OptionButtonArray* options_ = nullptr;
  std::vector<int> picks_;
};

TEST_F(OptionButtonsTest, TheCodeSetsThemSilentlyAndAtMostOneIsOn) {
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, false, false}));
  // Turning on button 2 turns button 1 off, and turning 2 off leaves all four off. Out-of-range
  // indexes fail, Value(4) reads false, and none of these calls adds to picks_.
  ASSERT_TRUE(options_->SetValue(1, true));
  ASSERT_TRUE(options_->SetValue(2, true));
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, true, false}));
  ASSERT_TRUE(options_->SetValue(2, false));
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(options_->SetValue(4, true));
  EXPECT_FALSE(options_->SetValue(-1, true));
  EXPECT_FALSE(options_->Value(4));
  EXPECT_TRUE(picks_.empty());
}

TEST_F(OptionButtonsTest, TheUsersPickRaisesTheClickAndLeavesOnlyThatOneOn) {
  ASSERT_TRUE(options_->SetValue(0, true));
  ::SendMessageW(options_->Button(2)->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(picks_, std::vector<int>{2});
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, true, false}));
  // Again on the one that is on: a pick all the same, and it stays on.
  ::SendMessageW(options_->Button(2)->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(picks_, (std::vector<int>{2, 2}));
  EXPECT_TRUE(options_->Value(2));
  // A click far to the right, where no caption stands, picks too.
  RECT area = {};
  ::GetClientRect(options_->Button(3)->Handle(), &area);
  // The point lies two units inside the right edge of the button's client area, far from its
  // caption.
  ClickAt(options_->Button(3)->Handle(), POINT{area.right - 2, area.bottom / 2});
  EXPECT_EQ(picks_, (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(OptionButtonsTest, TheFocusPicksNothingAndCaptionsStayAsGiven) {
  // Moving the focus between buttons neither turns any on nor raises a pick.
  options_->Button(1)->SetFocus();
  options_->Button(2)->SetFocus();
  EXPECT_TRUE(picks_.empty());
  EXPECT_EQ(Values(), (std::vector<bool>{false, false, false, false}));
  ASSERT_TRUE(options_->SetCaption(0, "Fish & chips"));
  EXPECT_EQ(options_->Caption(0), "Fish & chips");
  // The window text doubles the ampersand, so the button shows one literal "&" instead of
  // underlining the next letter. Caption still returns the text as given.
  EXPECT_EQ(WindowText(options_->Button(0)->Handle()), L"Fish && chips");
  EXPECT_FALSE(options_->SetCaption(4, "x"));
  // An index out of range fails on set and reads back as an empty caption.
  EXPECT_EQ(options_->Caption(4), "");
}

TEST_F(FormTest, CommandButtonPressedByClickSpaceAndReturnWhileEnabled) {
  auto* button = new platform::CommandButton("Up", form_.get());
  form_->Place(button, "Up", 120, 120, 612, 372);
  int presses = 0;
  button->OnClick([&presses] { ++presses; });
  EXPECT_EQ(WindowText(button->Handle()), L"Up");
  ::SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(presses, 1);
  ::SendMessageW(button->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(presses, 2);
  ::SendMessageW(button->Handle(), WM_KEYDOWN, VK_RETURN, 1 | (1 << 30));  // held down
  EXPECT_EQ(presses, 2);
  ::SendMessageW(button->Handle(), WM_KEYDOWN, VK_SPACE, 1);
  ::SendMessageW(button->Handle(), WM_KEYUP, VK_SPACE, 1 | (3u << 30));
  EXPECT_EQ(presses, 3);
  button->Press();
  EXPECT_EQ(presses, 4);
  // While the button is disabled, BM_CLICK, Return and Press() all leave the count at 4.
  button->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  ::SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  ::SendMessageW(button->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  button->Press();
  EXPECT_EQ(presses, 4);
  button->SetEnabled(true);
  EXPECT_TRUE(button->Enabled());
  ::SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(presses, 5);
}

TEST_F(FormTest, LabelCaptionToolTipAndAlignment) {
  auto* label = new platform::Label(form_.get());
  form_->Place(label, "Label", 120, 120, 2172, 252);
  label->SetCaption(" UPDATE & more");
  EXPECT_EQ(label->Caption(), " UPDATE & more");
  EXPECT_EQ(WindowText(label->Handle()), L" UPDATE & more");
  // SS_NOPREFIX makes the static control show "&" literally, so the caption is stored unchanged,
  // unlike the option buttons' caption.
  EXPECT_NE(::GetWindowLongPtrW(label->Handle(), GWL_STYLE) & SS_NOPREFIX, 0);

  EXPECT_EQ(label->ShownToolTip(), "");
  // The tip mixes non-ASCII UTF-8 bytes, an ampersand and angle brackets. It must round-trip
  // unchanged through ToolTipText and the shown tooltip.
  const std::string tip = "Required: 'Pathwarden' KYT Project manager v100 \xC3\xA9 & <b>";
  label->SetToolTipText(tip);
  EXPECT_EQ(label->ToolTipText(), tip);
  EXPECT_EQ(label->ShownToolTip(), tip);
  label->SetToolTipText("Another");
  EXPECT_EQ(label->ShownToolTip(), "Another");
  // An empty tip clears the shown tooltip as well as the stored text.
  label->SetToolTipText("");
  EXPECT_EQ(label->ToolTipText(), "");
  EXPECT_EQ(label->ShownToolTip(), "");

  // SS_TYPEMASK isolates the static control's type bits, so SS_LEFT and SS_RIGHT are compared
  // without the other style flags.
  EXPECT_EQ(::GetWindowLongPtrW(label->Handle(), GWL_STYLE) & SS_TYPEMASK, SS_LEFT);
  label->AlignRight();
  EXPECT_EQ(::GetWindowLongPtrW(label->Handle(), GWL_STYLE) & SS_TYPEMASK, SS_RIGHT);
  label->SetFont("MS Sans Serif", 7.8, true);
  LOGFONTW font = {};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(label->Handle(), WM_GETFONT, 0, 0)),
               sizeof font, &font);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"MS Sans Serif");
  // The expected height is 7.8 points in pixels, rounded: tenths of a point times dots per inch
  // plus 360, divided by 720. At 96 dpi this is (7488 + 360) / 720 = 10, and it is negative
  // because LOGFONT then matches the character height.
  EXPECT_EQ(font.lfHeight, -(78 * form_->DpiY() + 360) / 720);
}

TEST_F(FormTest, SortedListSortsItsItems) {
  auto* list = new platform::SortedList(form_.get());
  form_->Place(list, "Doc", 120, 120, 2000, 1000);
  EXPECT_EQ(list->Count(), 0);
  // Items are added out of order and must be read back in sorted order, whatever order they were
  // added in.
  for (const char* item : {"pear", "Apple", "fig"}) list->AddItem(item);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(ListItem(list->Handle(), 0), L"Apple");
  EXPECT_EQ(ListItem(list->Handle(), 1), L"fig");
  EXPECT_EQ(ListItem(list->Handle(), 2), L"pear");
}

}  // namespace
