// kyt serial ..., find-entry, remove-all, line and next-file, run as a subprocess over the
// sandbox's drive mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"

namespace {

using Args = std::vector<std::string>;

// `kTeam` is how kyt names the databank, and `kTeamFile` is where the test reads and writes the
// same file inside the sandbox, with drive C at the folder c/.
constexpr char kTeam[] = "C:\\Data\\Team";
constexpr char kTeamFile[] = "c/Data/Team";

class SerialCommandsTest : public ::testing::Test {
 protected:
  // Runs kyt with no standard input; tests that need some call `RunKyt` with a third argument.
  sandbox::KytRun Kyt(const Args& args) { return sandbox::RunKyt(box_, args); }

  sandbox::Sandbox box_;
};

TEST_F(SerialCommandsTest, UsageListsEveryCommand) {
  sandbox::KytRun run = Kyt({"--help"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* synopsis : {
           "serial next DATABANK KEY ",
           "serial append DATABANK KEY VALUE ",
           "serial add DATABANK KEY VALUE INDEX ",
           "serial remove DATABANK KEY VALUE ",
           "serial find DATABANK KEY VALUE ",
           "serial index DATABANK KEY VALUE ",
           "find-entry DATABANK TEXT ",
           "remove-all DATABANK TEXT ",
           "line DATABANK N ",
           "next-file DIRECTORY ",
       }) {
    // Each synopsis must start a line indented by two spaces, so a match inside another command's
    // text does not count.
    EXPECT_NE(run.out.find(std::string("\n  ") + synopsis), std::string::npos) << synopsis;
  }
  // A position of 0 means the help text begins with the usage line, with nothing printed before
  // it.
  EXPECT_EQ(Kyt({"help", "serial", "add"}).out.find("usage: kyt [--trace] serial add "), 0u);
  EXPECT_EQ(Kyt({"next-file", "--help"}).out.find("usage: kyt next-file DIRECTORY\n"), 0u);
}

// One list through its life: each step's output and the databank after it.
TEST_F(SerialCommandsTest, SerialListThroughItsCommands) {
  box_.Write(kTeamFile, "Member1=Ann\r\n");
  struct Step {
    Args args;
    const char* out;
    const char* after;
    // A step expects status 0 unless it names one, as the failed index lookup does with 1.
    int status = 0;
  } steps[] = {
      {{"serial", "append", kTeam, "Member", "Bob"}, "", "Member1=Ann\r\nMember2=Bob\r\n"},
      {{"serial", "next", kTeam, "Member"}, "3\n", "Member1=Ann\r\nMember2=Bob\r\n"},
      {{"serial", "find", kTeam, "member", " BOB"}, "Member2\n", "Member1=Ann\r\nMember2=Bob\r\n"},
      {{"serial", "index", kTeam, "Member", "bob"}, "2\n", "Member1=Ann\r\nMember2=Bob\r\n"},
      {{"serial", "index", kTeam, "Member", "Zoe"}, "", "Member1=Ann\r\nMember2=Bob\r\n", 1},
      {{"serial", "add", kTeam, " Member ", "Cy ", "3"},
       "",
       "Member1=Ann\r\nMember2=Bob\r\nMember3=Cy \r\n"},
      {{"serial", "remove", kTeam, "Member", "Nobody"},
       "",
       "Member1=Ann\r\nMember2=Bob\r\nMember3=Cy \r\n"},
      {{"serial", "remove", kTeam, "Member", "ann"}, "", "Member2=Bob\r\nMember1=Cy\r\n"},
  };
  // The steps share one databank and run in order, so each `after` is the starting state of the
  // next step.
  for (const Step& step : steps) {
    sandbox::KytRun run = Kyt(step.args);
    EXPECT_EQ(run.status, step.status) << step.args[1] << ": " << run.err;
    EXPECT_EQ(run.out, step.out) << step.args[1];
    // Of the two removes, "Nobody" leaves the list unchanged with status 0. Removing "ann", case
    // aside, moves the last member, Cy, into slot 1 and drops the trailing space it was added
    // with.
    EXPECT_EQ(box_.Read(kTeamFile), step.after) << step.args[1];
  }
}

TEST_F(SerialCommandsTest, SearchesAndRemoveAll) {
  // The line "note" has no "=", and "OldMember5" has "Member" inside a longer key; both shape what
  // the searches below may match.
  box_.Write(kTeamFile, "Member1=Ann\r\nnote\r\nOldMember5=Bob\r\nx=bobby\r\n");
  struct Step {
    Args args;
    const char* out;
    int status = 0;
  } steps[] = {
      {{"find-entry", kTeam, "BO"}, "x\n"},
      {{"find-entry", kTeam, "member"}, "", 1},
      {{"line", kTeam, "3"}, "OldMember5=Bob\n"},
      {{"line", kTeam, "2"}, "Member1=note\n"},
      {{"line", kTeam, "5"}, "", 1},
  };
  for (const Step& step : steps) {
    sandbox::KytRun run = Kyt(step.args);
    EXPECT_EQ(run.status, step.status) << step.args[0] << " " << step.args[2] << ": " << run.err;
    EXPECT_EQ(run.out, step.out) << step.args[0] << " " << step.args[2];
  }
  // remove-all matches keys, case aside: Member1 and OldMember5 go, while note and x=bobby stay.
  sandbox::KytRun run = Kyt({"remove-all", kTeam, "member"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box_.Read(kTeamFile), "note\r\nx=bobby\r\n");
}

// A search's TEXT of - is the text "-", as a date holds it; only entry write, log and send read
// a TEXT of - from standard input.
TEST_F(SerialCommandsTest, ASearchTextOfDashIsItself) {
  box_.Write(kTeamFile, "Date=2026-12-13\r\nA-B=x\r\nNote=Date\r\n");
  // Standard input holds "Date". If it were read as the search text, the value of Note would match
  // instead, so the output "Date" shows that "-" itself was searched.
  sandbox::KytRun found = sandbox::RunKyt(box_, {"find-entry", kTeam, "-"}, "Date");
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "Date\n");
  // Only A-B=x, whose key holds the dash, is removed.
  sandbox::KytRun removed = sandbox::RunKyt(box_, {"remove-all", kTeam, "-"}, "Date");
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(box_.Read(kTeamFile), "Date=2026-12-13\r\nNote=Date\r\n");
}

TEST_F(SerialCommandsTest, HostPathsCountFromTheCurrentDirectory) {
  sandbox::KytRun append = Kyt({"serial", "append", "team.txt", "Member", "Ann"});
  EXPECT_EQ(append.status, 0) << append.err;
  // A path with no drive is taken from kyt's working directory.
  EXPECT_EQ(box_.Read(sandbox::InKytDirectory("team.txt")), "Member1=Ann\r\n");
  EXPECT_EQ(Kyt({"serial", "find", "team.txt", "Member", "ann"}).out, "Member1\n");

  box_.Write(sandbox::InKytDirectory("out/1"), "");
#ifdef _WIN32
  EXPECT_EQ(Kyt({"next-file", "out"}).out, "C:\\work\\out\\2\n");
#else
  // Off Windows, the working directory is printed as a Windows path: "Z:" before the canonical
  // host path, with each '/' turned into '\'.
  std::string windows = std::filesystem::canonical(box_.Host("work")).string() + "/out/2";
  std::replace(windows.begin(), windows.end(), '/', '\\');
  EXPECT_EQ(Kyt({"next-file", "out"}).out, "Z:" + windows + "\n");
#endif
}

TEST_F(SerialCommandsTest, NextFileOnADrive) {
  box_.Write("c/Out/1", "");
  box_.Write("c/Out/2", "");
  // 3 is a directory, yet the expected answer is still C:\Out\3, so only files count as taken.
  box_.MakeDirectory("c/Out/3");
  // A trailing backslash gives the same answer.
  for (const char* dir : {"C:\\Out", "C:\\Out\\"}) {
    sandbox::KytRun run = Kyt({"next-file", dir});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "C:\\Out\\3\n") << dir;
  }
}

TEST_F(SerialCommandsTest, TraceGoesToTheLogBesideTheProgram) {
  box_.Write(kTeamFile, "Member1=Ann\r\n");
  sandbox::KytRun run = Kyt({"--trace", "serial", "append", kTeam, "Member", "Bob"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string log = box_.Read("c/Program/Database_IO.log").value_or("");
  // The timestamp at the start of each line is replaced so the rest of the log can be compared
  // exactly.
  std::regex stamp(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\| )");
  // Append reads Member1, finds Member2 empty, allocates a swap file in C:\Temp and writes Member2
  // there.
  EXPECT_EQ(std::regex_replace(log, stamp, "|"),
            "|Database C:\\Data\\Team Append serial [Member] [Bob]\r\n"
            "|Database C:\\Data\\Team serial 1 Query [Member1] ==>> [Ann]\r\n"
            "|Database C:\\Data\\Team serial 1 Query [Member2] ==>> []\r\n"
            "|Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP\r\n"
            "|Database C:\\Data\\Team serial 2 Set [Member2], [Bob]\r\n"
            "|Swap serial 1 Set\r\n"
            "| Append serial 1 Set\r\n");

  // The log is emptied so that any line written without --trace would show.
  box_.Write("c/Program/Database_IO.log", "");
  EXPECT_EQ(Kyt({"serial", "find", kTeam, "Member", "Bob"}).out, "Member2\n");
  EXPECT_EQ(box_.Read("c/Program/Database_IO.log"), "") << "no trace without --trace";
}

TEST_F(SerialCommandsTest, WrongNumbersAndOptionsAreUsageErrors) {
  box_.Write(kTeamFile, "Member1=Ann\r\n");
  struct Case {
    Args args;
    const char* message;
  } cases[] = {
      {{"serial", "add", kTeam, "Member", "X", "1x"}, "INDEX must be a whole number"},
      {{"serial", "add", kTeam, "Member", "X", ""}, "INDEX must be a whole number"},
      {{"serial", "add", kTeam, "Member", "X", "2147483648"}, "INDEX must be a whole number"},
      {{"line", kTeam, "+1"}, "N must be a whole number"},
      {{"line", kTeam, " 1"}, "N must be a whole number"},
      {{"line", kTeam, "-1"}, "N must be a whole number from 1"},
      {{"--trace", "next-file", "C:\\Out"}, "--trace does not apply"},
      {{"serial", "find", kTeam, "Member"}, "takes DATABANK KEY VALUE, not 2 arguments"},
  };
  for (const Case& c : cases) {
    sandbox::KytRun run = Kyt(c.args);
    // Usage errors give status 2, write their message to standard error and print nothing on
    // standard output.
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  // After all the cases, the databank is unchanged and no trace log was made, even by the case
  // that passed --trace.
  EXPECT_EQ(box_.Read(kTeamFile), "Member1=Ann\r\n");
  EXPECT_FALSE(box_.Exists("c/Program/Database_IO.log"));
}

}  // namespace
