// kyt's exit statuses, which scripts test: 0 done, 1 nothing found, 2 wrong input, 3 not
// reached or not taken effect. Each case is a command in a situation, run through the real
// binary, with what it must print and what the files must hold afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/marker_program.h"
#include "tests/support/sandbox.h"

namespace {

using sandbox::RunKyt;

// The recorded "editor.EXE" is the file itself on Windows; elsewhere its build without ending.
#ifdef _WIN32
constexpr const char* kEditorFile = "c/Apps/editor.EXE";
// A file that exists but is not a program.
constexpr const char* kPlainFile = "c/Apps/plain.EXE";
#else
// Outside Windows the marker program is installed without the .EXE ending.
constexpr const char* kEditorFile = "c/Apps/editor";
constexpr const char* kPlainFile = "c/Apps/plain";
#endif

// The Team databank's starting bytes: two list elements under Member and a Note. Tests compare
// against it to show that nothing changed.
constexpr const char* kTeamBytes = "Member1=Ann\r\nMember2=Bob\r\nNote=x\r\n";

// One command run: what it must exit with, print and begin standard error with.
struct Case {
  const char* situation;
  std::vector<std::string> args;
  int status;
  const char* out;
  const char* err_begins;  // the start of the one line on standard error; "" for none
};

// Fixture that lays out one drive for every exit-status case. Tests run their cases one after
// another on it, so later cases see earlier changes.
class ExitStatusTest : public ::testing::Test {
 protected:
  // C:\Data\Team holds a list and a note; C:\Data\q.POF two entries; C:\Data\Dir is a
  // directory, which no databank operation can read or write (for root too); C:\FileLoc
  // names the status databank and the PO input file.
  ExitStatusTest() {
    box_.Write("c/Data/Team", kTeamBytes);
    box_.Write("c/Data/q.POF", "--- Entry\r\nfirst\r\n--- Entry\r\nsecond\r\n");
    box_.Write("c/Data/empty.POF", "");
    box_.MakeDirectory("c/Data/Dir");
    // FileLoc names the status databank and the PO input file that send and shell write to.
    // C:\Data\po.POF does not exist yet.
    box_.Write("c/FileLoc", "STATUS=C:\\Temp\\STATUS\r\nKYTC PO Input=C:\\Data\\po.POF\r\n");
    // Editor is running, with a path and an ID. Gone's path names no file, and Plain's names a
    // file that is not a program.
    box_.Write("c/Temp/STATUS",
               "Editor running=Yes\r\nEditor path=C:\\Apps\\editor.EXE\r\nEditor ID=v2\r\n"
               "Gone path=C:\\Apps\\gone.EXE\r\nPlain path=C:\\Apps\\plain.EXE\r\n");
    // A program that can be started at the editor's path, so that launching and ensuring Editor
    // succeed.
    sandbox::InstallMarkerProgram(box_, kEditorFile);
    box_.Write(kPlainFile, "no program\r\n");  // a file that the system cannot start
  }

  // Checks the status and the exact standard output, and that standard error begins as given. A
  // non-empty standard error must be exactly one line ending in its only newline, so a message
  // without a final newline fails too.
  void Check(const Case& c) {
    sandbox::KytRun run = RunKyt(box_, c.args);
    EXPECT_EQ(run.status, c.status) << c.situation << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.situation;
    std::string begins = c.err_begins;
    EXPECT_EQ(run.err.substr(0, begins.size()), begins) << c.situation;
    EXPECT_EQ(run.err.find('\n'), run.err.empty() ? std::string::npos : run.err.size() - 1)
        << c.situation << ": one line at most";
  }

  // The sandbox that all of this fixture's runs share.
  sandbox::Sandbox box_;
};

// Read commands and their statuses. A missing key, databank or file is 1, while an unreachable
// directory, drive or unreadable path is 3. Key, value and name matches ignore case, as "note" and
// "bob" show. "status running" answers no with status 0.
TEST_F(ExitStatusTest, Reads) {
  const Case cases[] = {
      {"value found", {"query", "C:\\Data\\Team", "note"}, 0, "x\n", ""},
      {"no such key", {"query", "C:\\Data\\Team", "Other"}, 1, "", ""},
      {"no such databank", {"query", "C:\\Data\\None", "k"}, 1, "", ""},
      {"no such directory", {"query", "C:\\NoDir\\Team", "k"}, 3, "", "kyt: cannot reach "},
      {"drive not mapped",
       {"query", "Q:\\Team", "k"},
       3,
       "",
       "kyt: cannot reach Q:\\Team: its drive is not available\n"},
      {"unreadable databank", {"query", "C:\\Data\\Dir", "k"}, 3, "", "kyt: cannot reach "},
      {"serial find", {"serial", "find", "C:\\Data\\Team", "Member", "bob"}, 0, "Member2\n", ""},
      {"serial find, none", {"serial", "find", "C:\\Data\\Team", "Member", "Cy"}, 1, "", ""},
      {"serial index", {"serial", "index", "C:\\Data\\Team", "Member", "Bob"}, 0, "2\n", ""},
      {"serial index, none", {"serial", "index", "C:\\Data\\Team", "Member", "Cy"}, 1, "", ""},
      {"find-entry", {"find-entry", "C:\\Data\\Team", "an"}, 0, "Member1\n", ""},
      {"find-entry, none", {"find-entry", "C:\\Data\\Team", "zz"}, 1, "", ""},
      {"line", {"line", "C:\\Data\\Team", "3"}, 0, "Note=x\n", ""},
      {"no such line", {"line", "C:\\Data\\Team", "4"}, 1, "", ""},
      {"line, no such drive", {"line", "Q:\\Team", "1"}, 3, "", "kyt: cannot reach "},
      {"serial next", {"serial", "next", "C:\\Data\\Team", "Member"}, 0, "3\n", ""},
      {"serial next, no drive", {"serial", "next", "Q:\\T", "M"}, 3, "", "kyt: cannot reach "},
      {"next-file", {"next-file", "C:\\Data"}, 0, "C:\\Data\\1\n", ""},
      {"next-file, no directory", {"next-file", "C:\\NoDir"}, 3, "", "kyt: cannot reach "},
      {"entry read", {"entry", "read", "C:\\Data\\q.POF"}, 0, "first\r\n", ""},
      {"entry read, empty file", {"entry", "read", "C:\\Data\\empty.POF"}, 1, "", ""},
      {"entry read, no file", {"entry", "read", "C:\\Data\\none.POF"}, 1, "", ""},
      {"entry read, no directory", {"entry", "read", "C:\\NoDir\\q"}, 3, "", "kyt: cannot "},
      {"entry take, empty file", {"entry", "take", "C:\\Data\\empty.POF"}, 1, "", ""},
      {"status get", {"status", "get", "editor", "id"}, 0, "v2\n", ""},
      {"status get, none", {"status", "get", "Editor", "Colour"}, 1, "", ""},
      {"status running", {"status", "running", "Editor"}, 0, "yes\n", ""},
      {"status running, not", {"status", "running", "Viewer"}, 0, "no\n", ""},
      {"receive, first call", {"receive", "Viewer", "0"}, 1, "", ""},
      {"receive, nothing", {"receive", "Viewer", "0"}, 1, "", ""},
  };
  // In order, on the same box. The two receive cases are both status 1.
  for (const Case& c : cases) Check(c);
  // No read wrote to Team, and nothing was traced without --trace.
  EXPECT_EQ(box_.Read("c/Data/Team"), kTeamBytes) << "reads change nothing";
  EXPECT_FALSE(box_.Exists("c/Program/Database_IO.log"));
}

// Changes, run in order so that each case sees the files that earlier ones left. Colour is set,
// then removed by an empty value. New gets k and s, then loses k. Made is created and then deleted
// twice.
TEST_F(ExitStatusTest, Changes) {
  const Case cases[] = {
      {"set", {"set", "C:\\Data\\Team", "Colour", "red"}, 0, "", ""},
      {"set a new databank", {"set", "C:\\Data\\New", "k", "v"}, 0, "", ""},
      {"set a value of spaces", {"set", "C:\\Data\\New", "s", "  "}, 0, "", ""},
      {"set, no directory", {"set", "C:\\NoDir\\Team", "k", "v"}, 3, "", "kyt: cannot reach "},
      {"set, drive not mapped", {"set", "Q:\\Team", "k", "v"}, 3, "", "kyt: cannot reach "},
      {"set, read-only", {"set", "C:\\Data\\Dir", "k", "w"}, 3, "", "kyt: cannot reach "},
      {"set empty removes", {"set", "C:\\Data\\Team", "Colour", ""}, 0, "", ""},
      {"remove", {"remove", "C:\\Data\\New", "k"}, 0, "", ""},
      {"remove, key absent", {"remove", "C:\\Data\\New", "k"}, 0, "", ""},
      {"remove, no drive", {"remove", "Q:\\Team", "k"}, 3, "", "kyt: cannot reach "},
      {"create", {"create", "C:\\Data\\Made"}, 0, "", ""},
      {"create, no directory", {"create", "C:\\NoDir\\Made"}, 3, "", "kyt: cannot reach "},
      {"delete", {"delete", "C:\\Data\\Made"}, 0, "", ""},
      {"delete, absent", {"delete", "C:\\Data\\Made"}, 0, "", ""},
      {"serial append", {"serial", "append", "C:\\Data\\Team", "Member", "Cy"}, 0, "", ""},
      {"serial append, no drive", {"serial", "append", "Q:\\T", "M", "v"}, 3, "", "kyt: "},
      {"serial add", {"serial", "add", "C:\\Data\\Team", "Old", "v", "4"}, 0, "", ""},
      {"serial remove", {"serial", "remove", "C:\\Data\\Team", "Member", "Ann"}, 0, "", ""},
      {"serial remove, absent", {"serial", "remove", "C:\\Data\\Team", "Member", "Zed"}, 0, "", ""},
      {"remove-all", {"remove-all", "C:\\Data\\Team", "old"}, 0, "", ""},
      {"entry write", {"entry", "write", "C:\\Data\\w.POF", "hello"}, 0, "", ""},
      {"entry write, no directory",
       {"entry", "write", "C:\\NoDir\\w", "x"},
       3,
       "",
       "kyt: the change did not take effect in "},
      {"entry delete", {"entry", "delete", "C:\\Data\\w.POF"}, 0, "", ""},
      {"entry delete, empty file", {"entry", "delete", "C:\\Data\\empty.POF"}, 0, "", ""},
      {"log", {"log", "C:\\Data\\events", "started"}, 0, "", ""},
      {"log, no directory", {"log", "C:\\NoDir\\events", "x"}, 3, "", "kyt: the change "},
      {"send", {"send", "1.2.3.4", "", "hi"}, 0, "", ""},
      {"shell", {"shell", "3"}, 0, "", ""},
      {"status set", {"status", "set", "Editor", "Colour", "red"}, 0, "", ""},
      {"status launch, no program",
       {"status", "launch", "Gone"},
       3,
       "",
       "kyt: Gone has no program to start at C:\\Apps\\gone.EXE\n"},
      {"status launch, no path",
       {"status", "launch", "Nobody", "2"},
       3,
       "",
       "kyt: Nobody has no program to start (no path recorded)\n"},
      {"status launch, a file that is no program",
       {"status", "launch", "Plain"},
       3,
       "",
       "kyt: Plain could not be started from C:\\Apps\\plain"},
      {"status ensure, runs", {"status", "ensure", "Editor"}, 0, "", ""},
      {"status ensure, no program", {"status", "ensure", "Gone"}, 3, "", "kyt: Gone has no "},
      {"status launch", {"status", "launch", "Editor", "0"}, 0, "", ""},
  };
  // The final Team shows the results. Serial remove of Ann left Cy as Member1, the line added
  // under Old is gone after remove-all, and Colour is gone.
  for (const Case& c : cases) Check(c);
  EXPECT_EQ(box_.Read("c/Data/Team"), "Member2=Bob\r\nNote=x\r\nMember1=Cy\r\n");
  // A value of spaces is kept as given.
  EXPECT_EQ(box_.Read("c/Data/New"), "s=  \r\n");
  // No failed change made the missing directory.
  EXPECT_FALSE(box_.Exists("c/NoDir"));
  // The shell command's line went into the PO input file that FileLoc names.
  EXPECT_NE(box_.Read("c/Data/po.POF").value_or("").find("DO Shell: Send ID"), std::string::npos);
  // "status set" writes the key as "NAME KEY" into the status databank.
  EXPECT_NE(box_.Read("c/Temp/STATUS").value_or("").find("Editor Colour=red"), std::string::npos);
}

// What kyt says is one line, also where it names a path that holds a line break.
TEST_F(ExitStatusTest, AMessageThatNamesALineBreakStaysOneLine) {
  // A CR or LF in a path is shown as ^M or ^J, so the message stays one line.
  Check({"LF in a path",
         {"query", "C:\\No\nDir\\Team", "k"},
         3,
         "",
         "kyt: cannot reach C:\\No^JDir\\Team"});
  Check({"CR LF in a path",
         {"set", "C:\\No\r\nDir\\T", "k", "v"},
         3,
         "",
         "kyt: cannot reach C:\\No^M^JDir"});
}

// Without a "KYTC PO Input" line in FileLoc, send and shell have nowhere to write and exit 3.
TEST_F(ExitStatusTest, MessagesWithoutAPostOfficeCannotBeSent) {
  box_.Write("c/FileLoc", "STATUS=C:\\Temp\\STATUS\r\n");
  Check({"send, no PO input", {"send", "a", "b", "hi"}, 3, "", "kyt: C:\\FileLoc names no PO"});
  Check({"shell, no PO input", {"shell", "2"}, 3, "", "kyt: C:\\FileLoc names no PO"});
  // When the PO input's directory is missing, the write itself fails and also exits 3.
  box_.Write("c/FileLoc", "STATUS=C:\\Temp\\STATUS\r\nKYTC PO Input=C:\\NoDir\\po\r\n");
  Check({"send, PO input unreachable", {"send", "a", "b", "hi"}, 3, "", "kyt: the change "});
}

// Every status command on an unreachable status databank exits 3 with the same message.
TEST_F(ExitStatusTest, AnUnreachableStatusDatabank) {
  box_.Write("c/FileLoc", "STATUS=Q:\\STATUS\r\n");
  const Case cases[] = {
      {"list",
       {"status", "list"},
       3,
       "",
       "kyt: cannot reach Q:\\STATUS: its drive is not available\n"},
      {"get",
       {"status", "get", "Editor", "ID"},
       3,
       "",
       "kyt: cannot reach Q:\\STATUS: its drive is not available\n"},
      {"set",
       {"status", "set", "Editor", "ID", "v"},
       3,
       "",
       "kyt: cannot reach Q:\\STATUS: its drive is not available\n"},
      {"running",
       {"status", "running", "Editor"},
       3,
       "",
       "kyt: cannot reach Q:\\STATUS: its drive is not available\n"},
  };
  for (const Case& c : cases) Check(c);
  // A status databank that is simply absent, in a reachable directory, gives status 1 for list.
  box_.Write("c/FileLoc", "STATUS=C:\\Temp\\NONE\r\n");
  Check({"list of no status databank", {"status", "list"}, 1, "", ""});
}

// What would split into other keys, or into two entries, for every program that reads it.
TEST_F(ExitStatusTest, RefusesKeysValuesAndTextsThatWouldNotReadBack) {
  // Message starts shared by many cases. header_problem is the longer reason that a "---" line
  // gets. name_problem is the NAME refusal shared by launch, ensure, running, get and receive.
  const char* key_problem = "kyt: KEY must not be empty or hold \"=\" or a line break (see ";
  const char* header_problem = "must not hold a line that begins with \"---\": readers take";
  const char* name_problem = "kyt: NAME must not hold \"=\" or a line break (CR or LF) (see ";
  // Each case exits 2 before anything is written. A key of spaces counts as empty. A bare LF or a
  // bare CR counts as a line break, in keys, values, names, texts and addresses alike.
  const Case cases[] = {
      {"empty key", {"set", "C:\\Data\\Team", "", "v"}, 2, "", key_problem},
      {"key of spaces", {"set", "C:\\Data\\Team", "  ", "v"}, 2, "", key_problem},
      {"key with =", {"set", "C:\\Data\\Team", "a=b", "V"}, 2, "", key_problem},
      {"key with LF", {"set", "C:\\Data\\Team", "a\nb", "V"}, 2, "", key_problem},
      {"key with CR", {"set", "C:\\Data\\Team", "a\rb", "V"}, 2, "", key_problem},
      {"value with LF",
       {"set", "C:\\Data\\Team", "Note", "hello\nAdmin=yes"},
       2,
       "",
       "kyt: VALUE must not hold a line break (see 'kyt set --help')\n"},
      {"value with CR", {"set", "C:\\Data\\Team", "Note", "a\rb"}, 2, "", "kyt: VALUE must not"},
      {"list key with =", {"serial", "append", "C:\\Data\\Team", "M=", "v"}, 2, "", key_problem},
      {"element with LF",
       {"serial", "add", "C:\\Data\\Team", "M", "a\nb", "1"},
       2,
       "",
       "kyt: VALUE must not"},
      {"status NAME with =", {"status", "set", "a=b", "ID", "v"}, 2, "", "kyt: NAME must not"},
      {"status KEY empty", {"status", "set", "Editor", "", "v"}, 2, "", key_problem},
      {"status VALUE with LF", {"status", "set", "Editor", "ID", "a\nb"}, 2, "", "kyt: VALUE"},
      {"entry text header", {"entry", "write", "C:\\Data\\q.POF", "---x"}, 2, "", "kyt: TEXT "},
      {"entry text header line",
       {"entry", "write", "C:\\Data\\q.POF", "a\r\n--- Entry\r\nb"},
       2,
       "",
       "kyt: TEXT must not hold"},
      {"entry text header after LF",
       {"entry", "write", "C:\\Data\\q.POF", "a\n---"},
       2,
       "",
       "kyt: TEXT "},
      {"send text header", {"send", "a", "b", "hi\r\n---"}, 2, "", "kyt: TEXT "},
      {"shell argument header", {"shell", "1", "--arg", "x\n---"}, 2, "", "kyt: A "},
      // An address shares its line with the message's words: a line break in it would let
      // it write lines of the message of its own.
      {"send source forging a line",
       {"send", "10.1.2.3\r\nSENDTO [Admin] rm", "b", "hi"},
       2,
       "",
       "kyt: SOURCE must not hold a line break (CR or LF): what follows it would be read as a "
       "line of the message (see 'kyt send --help')\n"},
      {"send source with LF", {"send", "a\n---", "b", "hi"}, 2, "", "kyt: SOURCE must not hold a "},
      {"send source with CR", {"send", "a\rb", "b", "hi"}, 2, "", "kyt: SOURCE must not hold a "},
      {"send destination with LF",
       {"send", "a", "b]\nDO x", "hi"},
       2,
       "",
       "kyt: DESTINATION must not hold a "},
      {"send destination with CR", {"send", "a", "b\r", "hi"}, 2, "", "kyt: DESTINATION must "},
      {"shell source with CR LF",
       {"shell", "4", "--source", "a\r\nb"},
       2,
       "",
       "kyt: S must not hold a line break (CR or LF): what follows it would be read as a line "
       "of the message (see 'kyt shell --help')\n"},
      {"shell source with LF", {"shell", "8", "--echo", "e", "--source", "\n"}, 2, "", "kyt: S "},
      // A name that would end a key or a line where it is looked up or written.
      {"launch NAME with LF",
       {"status", "launch", "E\nx"},
       2,
       "",
       "kyt: NAME must not hold \"=\" or a line break (CR or LF) (see 'kyt status launch "
       "--help')\n"},
      {"ensure NAME with CR", {"status", "ensure", "E\rx", "1"}, 2, "", name_problem},
      {"running NAME with LF", {"status", "running", "Editor\n"}, 2, "", name_problem},
      {"running NAME with =", {"status", "running", "a=b"}, 2, "", name_problem},
      {"get NAME with LF", {"status", "get", "E\nx", "ID"}, 2, "", name_problem},
      {"get KEY with =", {"status", "get", "Editor", "a=b"}, 2, "", "kyt: KEY must not hold "},
      {"receive NAME with =", {"receive", "a=b", "0"}, 2, "", name_problem},
      {"receive NAME with LF", {"receive", "a\nb", "1"}, 2, "", name_problem},
      {"query KEY with =", {"query", "C:\\Data\\Team", "a=b"}, 2, "", "kyt: KEY must not "},
      {"query KEY with LF", {"query", "C:\\Data\\Team", "a\nb"}, 2, "", "kyt: KEY must not "},
      {"remove KEY with CR", {"remove", "C:\\Data\\Team", "a\rb"}, 2, "", "kyt: KEY must "},
      {"serial next KEY with =", {"serial", "next", "C:\\Data\\Team", "M="}, 2, "", "kyt: KEY "},
      {"serial find VALUE with LF",
       {"serial", "find", "C:\\Data\\Team", "Member", "a\nb"},
       2,
       "",
       "kyt: VALUE must not hold a line break"},
      {"serial index KEY with LF",
       {"serial", "index", "C:\\Data\\Team", "M\n", "Ann"},
       2,
       "",
       "kyt: KEY must not"},
      {"serial remove VALUE with CR",
       {"serial", "remove", "C:\\Data\\Team", "Member", "Ann\r"},
       2,
       "",
       "kyt: VALUE must not"},
      {"find-entry TEXT with LF",
       {"find-entry", "C:\\Data\\Team", "a\nb"},
       2,
       "",
       "kyt: TEXT must not hold a line break"},
      {"remove-all TEXT with =",
       {"remove-all", "C:\\Data\\Team", "Member=Ann"},
       2,
       "",
       "kyt: TEXT must not hold \"=\""},
  };
  // After all refusals, Team, q.POF and the absent po.POF are as the fixture made them.
  for (const Case& c : cases) Check(c);
  EXPECT_EQ(box_.Read("c/Data/Team"), kTeamBytes);
  EXPECT_EQ(box_.Read("c/Data/q.POF"), "--- Entry\r\nfirst\r\n--- Entry\r\nsecond\r\n");
  EXPECT_FALSE(box_.Exists("c/Data/po.POF"));
  // Cases named with "header" are run again to check that their message gives the reason readers
  // would split the entry.
  for (const Case& c : cases) {
    sandbox::KytRun run = RunKyt(box_, c.args);
    if (std::string(c.situation).find("header") != std::string::npos) {
      EXPECT_NE(run.err.find(header_problem), std::string::npos) << c.situation;
    }
  }
  // Neither refused receive registered an input file or wrote to FileLoc.
  EXPECT_FALSE(box_.Exists("c/Program/Input.interface.POF"));
  EXPECT_EQ(box_.Read("c/FileLoc"), "STATUS=C:\\Temp\\STATUS\r\nKYTC PO Input=C:\\Data\\po.POF\r\n")
      << "no receive registered a file";
  // A first line of "---" is fine where the library puts words in front of it.
  Check({"send text that begins with ---", {"send", "a", "b", "--- hi"}, 0, "", ""});
  // "=" and spaces inside a value are kept, while the key stays "Note".
  Check({"a value with = and spaces", {"set", "C:\\Data\\Team", "Note", " a = b "}, 0, "", ""});
}

// The trace goes beside the executable; when it cannot be written there kyt says so and
// keeps the command's exit status.
TEST_F(ExitStatusTest, TraceThatCannotBeWrittenIsReported) {
  // A traced query writes its log beside the program.
  Check({"trace written", {"--trace", "query", "C:\\Data\\Team", "Note"}, 0, "x\n", ""});
  EXPECT_TRUE(box_.Exists("c/Program/Database_IO.log"));
  box_.Remove("c/Program/Database_IO.log");
  Check({"no trace line due", {"--trace", "query", "C:\\Data\\None", "k"}, 1, "", ""});
  EXPECT_FALSE(box_.Exists("c/Program/Database_IO.log")) << "the probe leaves nothing behind";
  // A directory in the log's place: no one can write the log, root included.
  box_.MakeDirectory("c/Program/Database_IO.log");
  box_.MakeDirectory("c/Program/CFP_use.log");
  Check({"databank trace lost",
         {"--trace", "query", "C:\\Data\\Team", "Note"},
         0,
         "x\n",
         "kyt: cannot write the trace to C:\\Program\\Database_IO.log ("});
  Check({"entry trace lost",
         {"--trace", "entry", "read", "C:\\Data\\none.POF"},
         1,
         "",
         "kyt: cannot write the trace to C:\\Program\\CFP_use.log ("});
}

}  // namespace
