// The window's handlers on whichever toolkit the build has: start-up, the chain from a
// project to its application, the version verdict, the status texts as the boxes show
// them, the overview's scrolling and check boxes, and the passage that a picked item
// selects. Users' actions go through the controls as a user's do (a list's choice, a
// button's press, an option button's pick).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "status/status.h"
#include "tests/window_cases/window_fixture.h"
#include "window/declarations.h"
#include "window/notices.h"

namespace window_test {
namespace {

using Strings = std::vector<std::string>;

// Tests that share one window per test use this base. The table-driven tests below instead build a
// fixture per case, so each row gets a fresh sandbox and window.
class WindowCase : public ::testing::Test, protected WindowFixture {};

TEST_F(WindowCase, StartUpRegistersThenShowsTheFirstProjectAndApplication) {
  WriteProject("Beta", {{"Beta one", "DONE"}}, "Beta status\r\n");
  WriteProject("Alpha", NumberedItems(6), "Alpha\r\nstatus\r\n");
  WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
  WriteBesideProgram("Alpha/Editor.txt", Lines({"Editor runs"}));
  WriteBesideProgram("Alpha/Viewer.app", Lines({"Version=Viewer 1.0"}));
  Start();

  // Registration first, then the identification string, each key in one line.
  EXPECT_EQ(StatusDatabank(),
            Lines({"Pathwarden running=Yes", "Pathwarden last login date (DDMMMYYYY)=05Mar2026",
                   "Pathwarden last login time (HH:MM:SS)=14:07:09",
                   "Pathwarden path=C:\\Program\\pathwarden.EXE",
                   "Pathwarden ID='Pathwarden' KYT Project manager v100"}));
  EXPECT_EQ(ProjectList()->Directory(), "C:\\Program");
  // Alpha is written second but listed first, so the list is in name order and start-up chooses
  // Alpha.
  EXPECT_EQ(ProjectList()->FileNames(), (Strings{"Alpha.Project", "Beta.Project"}));
  EXPECT_EQ(ProjectList()->SelectedIndex(), 0);
  // Alpha has six items, but only four rows show, starting at item 1.
  EXPECT_EQ(Captions(), (Strings{"Item 1", "Item 2", "Item 3", "Item 4"}));
  EXPECT_EQ(RowOn(), -1);
  EXPECT_EQ(ProjectStatus()->Text(), "Alpha\r\nstatus\r\n");
  EXPECT_EQ(AppList()->Directory(), "C:\\Program\\Alpha");
  // Only the .app files are listed; Editor.txt is the status text shown beside Editor.app.
  EXPECT_EQ(AppList()->FileNames(), (Strings{"Editor.app", "Viewer.app"}));
  EXPECT_EQ(AppList()->SelectedIndex(), 0);
  // The databank records nothing for Editor while Editor.app names version 2.0. The verdict is
  // therefore an update, and the tooltip quotes the file's version.
  EXPECT_EQ(UpToDate()->Caption(), "UPDATE REQUIRED");
  EXPECT_EQ(UpToDate()->ToolTipText(), "You need version 'Editor 2.0'");
  EXPECT_EQ(AppStatus()->Text(), "Editor runs\r\n");
}

TEST_F(WindowCase, StartUpWithoutProjectsSaysWhereTheyBelong) {
  Start();
  // The folder as the host spells it, where the user finds it.
  EXPECT_EQ(ProjectStatus()->Text(), window::NoProjectNotice(sandbox().Host("c/Program")));
  // With no project, all four rows are blank and neither scroll button can move.
  EXPECT_EQ(Captions(), (Strings{"", "", "", ""}));
  EXPECT_FALSE(OverUp()->Enabled());
  EXPECT_FALSE(OverDown()->Enabled());
  EXPECT_TRUE(AppList()->FileNames().empty());
  // No application is chosen, so the label and the application status stay empty.
  EXPECT_EQ(UpToDate()->Caption(), "");
  EXPECT_EQ(AppStatus()->Text(), "");
}

TEST_F(WindowCase, ClosingRecordsThatTheProgramNoLongerRuns) {
  WriteProject("Alpha", NumberedItems(2), "Alpha status\r\n");
  Start();
  EXPECT_TRUE(window().Close());
  // The running key, first at start-up, now follows the ID line, so setting it again puts it last.
  EXPECT_TRUE(
      StatusDatabank().ends_with("Pathwarden last login time (HH:MM:SS)=14:07:09\r\n"
                                 "Pathwarden path=C:\\Program\\pathwarden.EXE\r\n"
                                 "Pathwarden ID='Pathwarden' KYT Project manager v100\r\n"
                                 "Pathwarden running=No\r\n"))
      << StatusDatabank();
}

TEST_F(WindowCase, ChoosingAProjectShowsItsOwnApplicationsFromTheFirstItem) {
  WriteProject("Alpha", NumberedItems(6), "Alpha status\r\n");
  WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
  WriteProject("Beta", {{"B one", "DONE"}}, "Beta status\r\n");
  WriteBesideProgram("Beta/Viewer.app", Lines({"Version=Viewer 1.0"}));
  WriteBesideProgram("Beta/Viewer.txt", Lines({"Viewer runs"}));
  // The recorded ID differs from Viewer.app's version only in letter case and a trailing space,
  // which the verdict at the Beta check ignores.
  sandbox().Write("c/Temp/STATUS", Lines({"Viewer ID=viewer 1.0 "}));
  Start();
  // Row 1 at top 1 picks item 2, and Down then moves the top to 2.
  OverPoint(1)->Press();
  OverDown()->Press();
  ASSERT_EQ(Declarations::OverviewTop, 2);
  ASSERT_EQ(Declarations::OverviewSelected, 2);

  ASSERT_TRUE(ProjectList()->SelectItem(1));
  // A new project resets the overview to its top with no item picked. Beta has a single item, so
  // three rows are blank.
  EXPECT_EQ(Declarations::OverviewTop, 1);
  EXPECT_EQ(Declarations::OverviewSelected, 0);
  EXPECT_EQ(Captions(), (Strings{"B one", "", "", ""}));
  EXPECT_EQ(RowOn(), -1);
  EXPECT_EQ(ProjectStatus()->Text(), "Beta status\r\n");
  EXPECT_EQ(AppList()->FileNames(), (Strings{"Viewer.app"}));
  EXPECT_EQ(UpToDate()->Caption(), "Up to date OK.");
  EXPECT_EQ(UpToDate()->ToolTipText(), "");
  EXPECT_EQ(AppStatus()->Text(), "Viewer runs\r\n");

  // A project without a folder shows no application of the one chosen before.
  WriteProject("Gamma", NumberedItems(1), nullptr, false);
  // Re-reading the directory makes Gamma the third project, after Alpha and Beta.
  ASSERT_TRUE(ProjectList()->SetDirectory("C:\\Program"));
  ASSERT_TRUE(ProjectList()->SelectItem(2));
  // The application list empties rather than keeping Beta's Viewer.app.
  EXPECT_TRUE(AppList()->FileNames().empty());
  EXPECT_EQ(ProjectStatus()->Text(),
            window::MissingFolderNotice(sandbox().Host("c/Program/Gamma")));
  EXPECT_EQ(UpToDate()->Caption(), "");
  EXPECT_EQ(AppStatus()->Text(), "");
}

TEST_F(WindowCase, ChoosingTheChosenItemAgainShowsItAfresh) {
  WriteProject("Alpha", NumberedItems(1), "before\r\n");
  WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
  sandbox().Write("c/Temp/STATUS", Lines({"Editor ID=Editor 1.0"}));
  Start();
  ASSERT_EQ(UpToDate()->Caption(), "UPDATE REQUIRED");

  // The databank and the status file change after start-up. Only choosing the same entry again
  // makes the window read them anew.
  STATUS::SetStatusValue("Editor", "ID", "Editor 2.0");
  WriteBesideProgram("Alpha/Editor.txt", Lines({"updated"}));
  ASSERT_TRUE(AppList()->SelectItem(0));
  EXPECT_EQ(UpToDate()->Caption(), "Up to date OK.");
  EXPECT_EQ(AppStatus()->Text(), "updated\r\n");

  WriteBesideProgram("Alpha/Project status.txt", Lines({"after"}));
  ASSERT_TRUE(ProjectList()->SelectItem(0));
  EXPECT_EQ(ProjectStatus()->Text(), "after\r\n");
}

// One row of the verdict table: the application's name, the databank line, the .app file's line,
// and the expected caption and tooltip.
struct VerdictCase {
  const char* name;
  std::string application;
  std::string recorded;  // the status databank's line, "" for none
  std::string version;   // the application file's line, "" for none
  std::string caption;
  std::string tooltip;
};

TEST(WindowCases, VersionVerdict) {
  const std::string ok = "Up to date OK.";
  const std::string required = "UPDATE REQUIRED";
  // Case and outer spaces are ignored on both sides. When both values are empty, the versions
  // match. When only one side is empty, the verdict is an update. The lookup is keyed by the
  // application's name, so another application's ID never counts. The last row passes because
  // start-up records the program's own ID.
  const VerdictCase cases[] = {
      {"same version", "Editor", "Editor ID=Editor 2.0", "Version=Editor 2.0", ok, ""},
      {"other case and outer spaces", "Editor", "editor id=  editor 2.0  ", "Version= EDITOR 2.0",
       ok, ""},
      {"older version", "Editor", "Editor ID=Editor 1.9", "Version=Editor 2.0", required,
       "You need version 'Editor 2.0'"},
      {"nothing recorded, no version", "Editor", "", "", ok, ""},
      {"nothing recorded", "Editor", "", "Version=  Editor 2.0b ", required,
       "You need version 'Editor 2.0b'"},
      {"recorded, no version", "Editor", "Editor ID=Editor 2.0", "", required,
       "You need version ''"},
      {"another application's ID", "Editor", "Viewer ID=Editor 2.0", "Version=Editor 2.0", required,
       "You need version 'Editor 2.0'"},
      {"this program, recorded at start", "Pathwarden", "",
       "Version='Pathwarden' KYT Project manager v100", ok, ""},
  };
  // Each case in a sandbox and a window of its own.
  struct Case : WindowFixture {
    // The whole case runs in the constructor, so the destructor resets every unit before the next
    // row starts.
    explicit Case(const VerdictCase& c) {
      WriteProject("Alpha", NumberedItems(1), "");
      // An empty version writes an empty .app file, so the application is still listed.
      WriteBesideProgram("Alpha/" + c.application + ".app",
                         c.version.empty() ? "" : Lines({c.version}));
      // An empty recorded line leaves the databank unwritten until start-up writes it.
      if (!c.recorded.empty()) sandbox().Write("c/Temp/STATUS", Lines({c.recorded}));
      Start();
      EXPECT_EQ(UpToDate()->Caption(), c.caption);
      EXPECT_EQ(UpToDate()->ToolTipText(), c.tooltip);
    }
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    Case run(c);
  }
}

TEST(WindowCases, StatusTextsShowTheFileAsItStands) {
  struct StatusCase {
    const char* name;
    const char* file;  // nullptr for none
    std::string text;
  };
  // Every line, ended or not and ended by CR LF or by LF alone, comes out ended by CR LF. Spaces
  // and blank lines stay. A missing file shows "N/A" in both boxes.
  const StatusCase cases[] = {
      {"two lines", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"spaces kept", "  a  \r\n\r\n", "  a  \r\n\r\n"},
      {"last line unended", "a\r\nb", "a\r\nb\r\n"},
      {"lines ended by LF", "a\nb\n", "a\r\nb\r\n"},
      {"empty file", "", ""},
      {"no file", nullptr, "N/A"},
  };
  // Each case in a sandbox and a window of its own.
  struct Case : WindowFixture {
    explicit Case(const StatusCase& c) {
      WriteProject("Alpha", NumberedItems(1), c.file);
      WriteBesideProgram("Alpha/Editor.app", "");
      // With no text, Editor.txt is not written either, so both boxes take the missing-file path.
      if (c.file != nullptr) WriteBesideProgram("Alpha/Editor.txt", c.file);
      Start();
      EXPECT_EQ(ProjectStatus()->Text(), c.text);
      EXPECT_EQ(AppStatus()->Text(), c.text);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Case run(c);
  }
}

TEST(WindowCases, ByteOrderMarkAndLineEndsTakeTheirPlaceOnScreen) {
  struct ScreenCase {
    const char* name;
    std::string file;
    std::string shown;  // the screen's text, line breaks as LF
    int start;          // a byte position in the text
    int length;
    std::string selected;  // what the screen shows selected
  };
  // Positions count bytes of the text as read. For example, the byte-order mark case starts at 3
  // mark bytes + "one" 3 + CR LF 2 = 8, which selects "two". In "selection over a line end", start
  // 1 and length 5 cover "ne\r\nt", which the screen shows as "ne\nt". A CR CR LF counts three
  // bytes but shows as one break.
  const ScreenCase cases[] = {
      {"byte-order mark", "\xEF\xBB\xBFone\r\ntwo\r\n", "one\ntwo\n", 8, 3, "two"},
      {"selection over a line end", "one\r\ntwo\r\n", "one\ntwo\n", 1, 5, "ne\nt"},
      {"CR CR LF is one break", "a\r\r\nb\r\n", "a\nb\n", 0, 5, "a\nb"},
      {"lone CR breaks a line", "a\rb\r\n", "a\nb\n", 0, 3, "a\nb"},
      {"UTF-8 counts its bytes",
       "\xC3\x9C"
       "ber\r\n",
       "\xC3\x9C"
       "ber\n",
       2, 3, "ber"},
      {"not UTF-8 shows as Latin-1",
       "\xDC"
       "ber\r\n",
       "\xC3\x9C"
       "ber\n",
       0, 2,
       "\xC3\x9C"
       "b"},
  };
  // Each case in a sandbox and a window of its own.
  struct Case : WindowFixture {
    explicit Case(const ScreenCase& c) {
      WriteProject("Alpha", NumberedItems(1), c.file.c_str());
      WriteBesideProgram("Alpha/Editor.app", "");
      WriteBesideProgram("Alpha/Editor.txt", c.file);
      Start();
      for (platform::TextBox* box : {ProjectStatus(), AppStatus()}) {
        // Text keeps the raw bytes, mark and CR included; only ShownText and ShownSelection have
        // LF breaks.
        EXPECT_EQ(box->Text(), c.file);  // the bytes as read
        EXPECT_EQ(box->ShownText(), c.shown);
        EXPECT_TRUE(box->SetSelectionStart(c.start));
        EXPECT_TRUE(box->SetSelectionLength(c.length));
        EXPECT_EQ(box->SelectionStart(), c.start);
        EXPECT_EQ(box->SelectionLength(), c.length);
        EXPECT_EQ(box->ShownSelection(), c.selected);
      }
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Case run(c);
  }
}

TEST(WindowCases, UpAndDownScrollTheRows) {
  const Strings one_to_four = {"Item 1", "Item 2", "Item 3", "Item 4"};
  const Strings two_to_five = {"Item 2", "Item 3", "Item 4", "Item 5"};
  const Strings three_to_six = {"Item 3", "Item 4", "Item 5", "Item 6"};
  struct ScrollCase {
    const char* name;
    int items;
    bool gap_at_five;
    std::string presses;  // D for Down, U for Up
    int top;
    Strings captions;
    bool up_enabled;
    bool down_enabled;
  };
  // Top counts items from 1. With six items and four rows, the top stops at 6 - 4 + 1 = 3, where
  // Down turns off. A gap at item 5 disables Down from the start: the overview goes no further
  // than the first missing item.
  const ScrollCase cases[] = {
      {"six items", 6, false, "", 1, one_to_four, false, true},
      {"six items, Down", 6, false, "D", 2, two_to_five, true, true},
      {"six items, Down Down", 6, false, "DD", 3, three_to_six, true, false},
      {"six items, Down Down Up", 6, false, "DDU", 2, two_to_five, true, true},
      {"a disabled Down does nothing", 6, false, "DDD", 3, three_to_six, true, false},
      {"two items", 2, false, "", 1, {"Item 1", "Item 2", "", ""}, false, false},
      {"no item five", 6, true, "", 1, one_to_four, false, false},
  };
  // Each case in a sandbox and a window of its own.
  struct Case : WindowFixture {
    explicit Case(const ScrollCase& c) {
      std::vector<Item> project = NumberedItems(c.items);
      // An item with both fields empty writes neither key, leaving no Overview5 lines in the file.
      if (c.gap_at_five) project[4] = {"", ""};
      WriteProject("Alpha", project, "");
      Start();
      for (char press : c.presses) (press == 'D' ? OverDown() : OverUp())->Press();
      EXPECT_EQ(Declarations::OverviewTop, c.top);
      EXPECT_EQ(Captions(), c.captions);
      EXPECT_EQ(OverUp()->Enabled(), c.up_enabled);
      EXPECT_EQ(OverDown()->Enabled(), c.down_enabled);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Case run(c);
  }
}

TEST_F(WindowCase, StateWordsSetTheCheckBoxes) {
  // Words are matched without regard to case or outer spaces. DONE and YES give 1; GRAY, WORKING
  // and NOT YET give 2; anything else gives 0, including near misses such as GREY and NOTYET.
  const std::pair<const char*, int> cases[] = {
      {"DONE", 1},    {"done", 1},    {"Yes", 1},       {"  yes  ", 1}, {"gray", 2},
      {"Working", 2}, {"not yet", 2}, {" NOT YET ", 2}, {"NO", 0},      {"NOTYET", 0},
      {"N/A", 0},     {"GREY", 0},    {"", 0}};
  for (const auto& [word, value] : cases) {
    SCOPED_TRACE(word);
    // The word stands in row 1; the rows around it hold fixed words.
    WriteBesideProgram("Alpha.Project", Lines({"Overview1=a", "Overview OK1=DONE", "Overview2=b",
                                               std::string("Overview OK2=") + word, "Overview3=c",
                                               "Overview OK3=Working"}));
    Start();
    // Row 3 has no item behind it, so its box is 0.
    EXPECT_EQ(CheckValues(), (std::vector<int>{1, value, 2, 0}));
  }
}

TEST_F(WindowCase, TheMarkMovesWithItsItem) {
  WriteProject("Alpha", NumberedItems(7), "");
  Start();
  // Row 2 at top 1 picks item 3. Each Down moves its row up one. At top 4, item 3 is above the
  // rows, so RowOn returns -1, and 7 - 4 + 1 = 4 is also where Down turns off.
  OverPoint(2)->Press();
  EXPECT_EQ(Declarations::OverviewSelected, 3);
  EXPECT_EQ(RowOn(), 2);
  for (int expected : {1, 0, -1}) {
    OverDown()->Press();
    EXPECT_EQ(RowOn(), expected);
  }
  EXPECT_FALSE(OverDown()->Enabled());
  OverUp()->Press();
  EXPECT_EQ(RowOn(), 0);
  EXPECT_EQ(Declarations::OverviewSelected, 3);
}

TEST(WindowCases, PickSelectsThePassage) {
  struct PassageCase {
    const char* name;
    const char* status;  // nullptr for no status file
    std::string caption;
    int start;
    std::string selected;  // the bytes selected
    std::string shown;     // what the screen shows selected
  };
  // Picking an item selects, in the project status, text from the caption's first case-insensitive
  // match to the end of the following line. The selection keeps that line's CR but not its LF. For
  // example, after "Intro\r\n" the start is 7. With "  roof " the start is 3 + 3 = 6. CR CR LF
  // runs make the start 4 + 4 = 8. A caption on the last line, with no line after it, selects
  // nothing.
  const PassageCase cases[] = {
      {"item line and the next", "Intro\r\nFoundations\r\n  Slab poured.\r\nNext\r\n",
       "Foundations", 7, "Foundations\r\n  Slab poured.\r", "Foundations\n  Slab poured."},
      {"other letter case", "Intro\r\nFOUNDATIONS done\r\nx\r\n", "foundations", 7,
       "FOUNDATIONS done\r\nx\r", "FOUNDATIONS done\nx"},
      {"first of two places", "a Roof\r\nb\r\nRoof\r\nc\r\n", "Roof", 2, "Roof\r\nb\r", "Roof\nb"},
      {"spaces around the item", "a\r\nx  roof \r\nb\r\n", "Roof", 6, "roof \r\nb\r", "roof \nb"},
      {"empty caption matches at once", "a\r\nbb\r\nccc\r\n", "", 0, "a\r\nbb\r", "a\nbb"},
      {"item on the last line", "a\r\nFoundations\r\n", "Foundations", 3, "", ""},
      {"no status file", nullptr, "N/A", 0, "", ""},
      {"positions count bytes",
       "\xC3\x9C"
       "berblick\r\nRoof\r\nx\r\n",
       "Roof", 12, "Roof\r\nx\r", "Roof\nx"},
      {"byte-order mark", "\xEF\xBB\xBFIntro\r\nRoof\r\nTiles\r\nend\r\n", "Roof", 10,
       "Roof\r\nTiles\r", "Roof\nTiles"},
      {"CR CR LF line ends", "a\r\r\nb\r\r\nRoof\r\r\nTiles\r\r\nend\r\n", "Roof", 8,
       "Roof\r\r\nTiles\r", "Roof\nTiles"},
      {"lone CR ends the following line", "Roof\r\nx\ry\r\n", "Roof", 0, "Roof\r\nx", "Roof\nx"},
  };
  // Each case in a sandbox and a window of its own.
  struct Case : WindowFixture {
    explicit Case(const PassageCase& c) {
      // The second item makes the picked row one of two, and item 1 is the one searched for.
      WriteProject("Alpha", {{c.caption, "DONE"}, {"Other", "DONE"}}, c.status);
      Start();
      OverPoint(0)->Press();
      platform::TextBox* box = ProjectStatus();
      EXPECT_EQ(box->SelectionStart(), c.start);
      EXPECT_EQ(box->Text().substr(static_cast<std::size_t>(c.start),
                                   static_cast<std::size_t>(box->SelectionLength())),
                c.selected);
      EXPECT_EQ(box->ShownSelection(), c.shown);
      // The pick is recorded as item 1 even when no passage is found.
      EXPECT_EQ(Declarations::OverviewSelected, 1);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Case run(c);
  }
}

TEST_F(WindowCase, AnotherTextKeepsTheSelectionWhereItsBytesRemain) {
  const std::string text = "Intro\r\nRoof\r\nTiles\r\nend\r\n";
  struct KeptCase {
    const char* name;
    std::string after;
    int start;  // where the selection stands in the new text; -1 when it is dropped
  };
  // The selection covers bytes 7 to 18, "Roof\r\nTiles\r". A new text keeps it where the same
  // bytes stand: "New\r\n" moves it by 5 to 12, and a mark by 3 to 10. Between positions 0 and 24,
  // the one nearer the old 7 wins. Changed or missing bytes drop the selection.
  const KeptCase cases[] = {
      {"the same text", text, 7},
      {"a line added at the end", text + "more\r\n", 7},
      {"a line added above", "New\r\n" + text, 12},
      {"a byte-order mark added", "\xEF\xBB\xBF" + text, 10},
      {"the nearer of two places", "Roof\r\nTiles\r\n\r\n\r\nIntro\r\nRoof\r\nTiles\r\n", 0},
      {"the passage changed", "Intro\r\nRoof\r\nSlates\r\nend\r\n", -1},
      {"the passage gone", "Intro\r\n", -1},
  };
  WriteProject("Alpha", NumberedItems(1), "");
  Start();
  platform::TextBox* box = ProjectStatus();
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the same text and selection.
    box->SetText(text);
    ASSERT_TRUE(box->SetSelectionStart(7));
    ASSERT_TRUE(box->SetSelectionLength(12));
    box->UpdateText(c.after);
    EXPECT_EQ(box->Text(), c.after);
    if (c.start < 0) {
      EXPECT_EQ(box->SelectionLength(), 0);
      EXPECT_EQ(box->ShownSelection(), "");
    } else {
      EXPECT_EQ(box->SelectionStart(), c.start);
      EXPECT_EQ(box->SelectionLength(), 12);
      EXPECT_EQ(box->ShownSelection(), "Roof\nTiles");
    }
  }
}

TEST_F(WindowCase, ARefreshKeepsThePickedPassageWhileItStands) {
  const std::string text = "Intro\r\nItem 2 begins\r\n  and goes on.\r\nend\r\n";
  const std::string passage = "Item 2 begins\r\n  and goes on.\r";
  WriteProject("Alpha", NumberedItems(4), text.c_str());
  Start();
  // Row 1 at top 1 picks item 2, and "Item 2" is found in the "Item 2 begins" line.
  OverPoint(1)->Press();
  platform::TextBox* box = ProjectStatus();
  const auto selected = [box] {
    return box->Text().substr(static_cast<std::size_t>(box->SelectionStart()),
                              static_cast<std::size_t>(box->SelectionLength()));
  };
  ASSERT_EQ(selected(), passage);

  // Another program adds a line above and one below: the passage stays selected.
  const std::string longer = "News\r\n" + text + "more\r\n";
  WriteBesideProgram("Alpha/Project status.txt", longer);
  // The window notices the rewritten file only while its events run, so the test waits for the new
  // text to appear.
  ASSERT_TRUE(LetEventsRunUntil([box, &longer] { return box->Text() == longer; }));
  // The added "News\r\n" (6 bytes) plus "Intro\r\n" (7 bytes) puts the passage at 13.
  EXPECT_EQ(box->SelectionStart(), 6 + 7);
  EXPECT_EQ(selected(), passage);
  EXPECT_EQ(box->ShownSelection(), "Item 2 begins\n  and goes on.");

  // The passage is rewritten: there is nothing of it left to show selected.
  const std::string rewritten = "Intro\r\nItem 2 done\r\nend\r\n";
  WriteBesideProgram("Alpha/Project status.txt", rewritten);
  ASSERT_TRUE(LetEventsRunUntil([box, &rewritten] { return box->Text() == rewritten; }));
  // The rewritten passage no longer holds the same bytes, so the selection is dropped.
  EXPECT_EQ(box->SelectionLength(), 0);
  EXPECT_EQ(box->ShownSelection(), "");
}

}  // namespace
}  // namespace window_test
