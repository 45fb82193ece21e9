// kyt on the databank, by hand on a sandbox drive mapping: the same files as the library.
#include <gtest/gtest.h>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"

namespace {

using sandbox::RunKyt;

// Fixture for the databank command tests. gtest builds a new fixture, and so a new box_, for each
// test, and every kyt run here goes through box_.
class DatabankCommandsTest : public ::testing::Test {
 protected:
  // Runs kyt and expects it to succeed; returns its standard output.
  std::string Kyt(const std::vector<std::string>& args) {
    // EXPECT rather than ASSERT, so a failed run still returns its output and the test goes on
    // comparing. kyt's standard error is shown when the status is wrong.
    sandbox::KytRun result = RunKyt(box_, args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }

  // The sandbox that kyt runs in. A drive path such as C:\Data\Team is read back here as
  // "c/Data/Team".
  sandbox::Sandbox box_;
};

// set stores "KEY=VALUE\r\n" and keeps the key's spaces. query finds a key with its spaces trimmed
// and its case ignored, in a databank named in any case. Only the first "=" splits a line, so
// "b=c" comes back whole.
TEST_F(DatabankCommandsTest, SetQueryRemoveWriteTheLibrarysBytes) {
  // set makes no directory (an absent one gives status 3), so C:\Data must exist first.
  box_.MakeDirectory("c/Data");
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", " Foo ", "x"}), "");
  EXPECT_EQ(box_.Read("c/Data/Team"), " Foo =x\r\n");
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", "a", "b=c"}), "");
  EXPECT_EQ(Kyt({"query", "c:\\data\\team", "FOO"}), "x\n");
  EXPECT_EQ(Kyt({"query", "C:\\Data\\Team", "a"}), "b=c\n");
  // Through RunKyt, not Kyt, because a missing key is status 1 and Kyt would report that as a
  // failure.
  EXPECT_EQ(RunKyt(box_, {"query", "C:\\Data\\Team", "missing"}).status, 1);
  // Setting a key again drops its old line, whatever its spelling, and appends a new line with the
  // new spelling. So "Foo" moves after "a": a key's line order is not kept.
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", "Foo", "y"}), "");
  EXPECT_EQ(box_.Read("c/Data/Team"), "a=b=c\r\nFoo=y\r\n");
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", "a", ""}), "") << "an empty value removes the key";
  EXPECT_EQ(box_.Read("c/Data/Team"), "Foo=y\r\n");
  // remove matches the key whatever its case. The emptied databank stays as a zero-byte file,
  // since Read gives "" and not no value.
  EXPECT_EQ(Kyt({"remove", "C:\\Data\\Team", "foo"}), "");
  EXPECT_EQ(box_.Read("c/Data/Team"), "");
}

// The key holds non-ASCII bytes and the value holds shell characters and quotes. Both are stored
// unchanged, with no expansion, in a databank named without a drive letter, which lands in kyt's
// directory.
TEST_F(DatabankCommandsTest, KeysAndValuesPassByteForByte) {
  EXPECT_EQ(Kyt({"set", "bank", "gr\xC3\xBC\xC3\x9F", "$HOME `x` 'q' \"d\" *"}), "");
  EXPECT_EQ(box_.Read(sandbox::InKytDirectory("bank")),
            "gr\xC3\xBC\xC3\x9F=$HOME `x` 'q' \"d\" *\r\n");
  // Upper-casing the key's ASCII letters still finds it, and the other bytes must match exactly.
  EXPECT_EQ(Kyt({"query", "bank", "GR\xC3\xBC\xC3\x9F"}), "$HOME `x` 'q' \"d\" *\n");
}

// A path without a drive letter is a host path relative to kyt's current directory. sub must
// exist, for set makes no directory.
TEST_F(DatabankCommandsTest, HostPathsCountFromTheCurrentDirectory) {
  box_.MakeDirectory(sandbox::InKytDirectory("sub"));
  EXPECT_EQ(Kyt({"set", "sub/bank", "k", "v"}), "");
  EXPECT_EQ(box_.Read(sandbox::InKytDirectory("sub/bank")), "k=v\r\n");
#ifndef _WIN32
  // On Windows an absolute host path begins with a drive letter and so goes to the library
  // as it is; in the sandbox, whose drive C is moved, that names another place.
  EXPECT_EQ(Kyt({"query", box_.Host(sandbox::InKytDirectory("sub/bank")), "k"}), "v\n");
#endif
  // The current directory is named "work" in its parent, so this relative path names the same
  // file.
  EXPECT_EQ(Kyt({"query", "../work/sub/bank", "k"}), "v\n");
}

// create writes only the flag line. query trims the spaces around the "=", so the key "internal
// flag" matches "INTERNAL FLAG " and gives "EXISTS!".
TEST_F(DatabankCommandsTest, CreateAndDelete) {
  EXPECT_EQ(Kyt({"create", "C:\\New"}), "");
  EXPECT_EQ(box_.Read("c/New"), "INTERNAL FLAG = EXISTS!\r\n");
  EXPECT_EQ(Kyt({"query", "C:\\New", "internal flag"}), "EXISTS!\n");
  EXPECT_EQ(Kyt({"delete", "C:\\New"}), "");
  EXPECT_FALSE(box_.Exists("c/New"));
  // A second delete of the absent databank still exits 0 with nothing on standard error.
  EXPECT_EQ(Kyt({"delete", "C:\\New"}), "") << "deleting nothing is no error";
}

// With --trace, databank operations are logged to Database_IO.log in C:\Program, where the program
// is. Each line begins with "| " and ends with CR LF.
TEST_F(DatabankCommandsTest, TraceGoesBesideTheProgram) {
  box_.MakeDirectory("c/Data");
  EXPECT_EQ(Kyt({"--trace", "set", "C:\\Data\\Team", "Member1", "Ann"}), "");
  EXPECT_EQ(Kyt({"--trace", "query", "C:\\Data\\Team", "Member1"}), "Ann\n");
  EXPECT_EQ(Kyt({"query", "C:\\Data\\Team", "Member1"}), "Ann\n");
  // value_or("") turns a missing log into failed finds rather than an exception.
  std::string log = box_.Read("c/Program/Database_IO.log").value_or("");
  // The first traced operation allocated a swap file in C:\Temp.
  EXPECT_NE(log.find("| Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP..1.TMP\r\n"),
            std::string::npos)
      << log;
  // The serial numbers count the databank's operations: the Set is serial 0 and its append is
  // serial 1, so the later traced Query is also serial 1.
  EXPECT_NE(log.find("| Database C:\\Data\\Team serial 0 Set [Member1], [Ann]\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("|  Append serial 1 Set\r\n"), std::string::npos);
  EXPECT_NE(log.find("| Database C:\\Data\\Team serial 1 Query [Member1] ==>> [Ann]\r\n"),
            std::string::npos);
  // Only one "Query" may appear in the log. A second one would mean that the third run, without
  // --trace, was traced too.
  EXPECT_EQ(log.find("Query", log.find("Query") + 1), std::string::npos)
      << "the run without --trace wrote nothing";
}

// Each wrong input gives status 2, nothing on standard output, and exactly this one line on
// standard error, which ends by pointing at the relevant help.
TEST_F(DatabankCommandsTest, WrongInputSaysWhatIsWrongInOneLineAndExitsTwo) {
  struct Case {
    std::vector<std::string> args;
    // The whole expected standard error, newline included.
    const char* err;
  } cases[] = {
      {{}, "kyt: no command given (see 'kyt --help')\n"},
      {{"frobnicate"}, "kyt: unknown command: frobnicate (see 'kyt --help')\n"},
      {{"serial", "bogus", "C:\\x"},
       "kyt: unknown command: serial bogus (see 'kyt serial --help')\n"},
      {{"status", "bogus"}, "kyt: unknown command: status bogus (see 'kyt status --help')\n"},
      {{"query", "C:\\x"},
       "kyt: query takes DATABANK KEY, not 1 argument (see 'kyt query --help')\n"},
      {{"set", "C:\\x", "k"},
       "kyt: set takes DATABANK KEY VALUE, not 2 arguments (see 'kyt set --help')\n"},
      {{"--trace", "create", "C:\\x"},
       "kyt: --trace does not apply to create (see 'kyt create --help')\n"},
      {{"--trace"}, "kyt: no command given (see 'kyt --help')\n"},
      {{"--frob", "query"}, "kyt: unknown option --frob (see 'kyt --help')\n"},
      {{"set", "--frob", "C:\\x", "k", "v"},
       "kyt: unknown option --frob (put -- before an argument like it) (see 'kyt set --help')\n"},
      {{"set", "C:\\x", "k", "v", "--frob"},
       "kyt: unknown option --frob (put -- before an argument like it) (see 'kyt set --help')\n"},
      {{"serial"},
       "kyt: serial needs one of: next, append, add, remove, find, index (see 'kyt serial "
       "--help')\n"},
      {{"shell", "--arg"}, "kyt: --arg needs a value (see 'kyt shell --help')\n"},
      {{"line", "C:\\x", "0"},
       "kyt: N must be a whole number from 1 to 2147483647, not \"0\" (see 'kyt line "
       "--help')\n"},
      {{"serial", "add", "C:\\x", "K", "v", "1.5"},
       "kyt: INDEX must be a whole number from -2147483648 to 2147483647, not \"1.5\" (see "
       "'kyt serial add --help')\n"},
      {{"status", "launch", "X", "abc"},
       "kyt: STYLE must be a whole number from 0 to 6, not \"abc\" (see 'kyt status launch "
       "--help')\n"},
      {{"status", "ensure", "X", "7"},
       "kyt: STYLE must be a whole number from 0 to 6, not \"7\" (see 'kyt status ensure "
       "--help')\n"},
      {{"receive", "X", "2"},
       "kyt: KIND must be a whole number from 0 to 1, not \"2\" (see 'kyt receive --help')\n"},
      {{"shell", "10"},
       "kyt: NUMBER must be a whole number from 1 to 9, not \"10\" (see 'kyt shell --help')\n"},
      {{"remove-all", "C:\\x", " "},
       "kyt: TEXT must not be empty: it would remove every entry (see 'kyt remove-all "
       "--help')\n"},
  };
  // The cases run one after another in the same box.
  for (const Case& c : cases) {
    sandbox::KytRun result = RunKyt(box_, c.args);
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  // No case got as far as touching C:\x, so each was refused before any file work.
  EXPECT_FALSE(box_.Exists("c/x"));
}

// --help and "help" give the same text. Per-command help is reached three ways, all with the same
// usage line. Every line of every help fits in 80 columns.
TEST_F(DatabankCommandsTest, HelpOfKytAndOfEachCommandKeepsWithin80Columns) {
  sandbox::KytRun all = RunKyt(box_, {"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("  query DATABANK KEY "), std::string::npos);
  EXPECT_NE(all.out.find("  status ensure NAME [STYLE] "), std::string::npos);
  EXPECT_NE(all.out.find("Exit status:\n  0  done"), std::string::npos);
  // The "help" command prints exactly what "--help" prints.
  EXPECT_EQ(RunKyt(box_, {"help"}).out, all.out);
  std::vector<std::string> helps = {all.out};
  // "set --help", "help set", and --help after all of set's arguments are all the same request.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"set", "--help"}, {"help", "set"}, {"set", "C:\\x", "k", "v", "--help"}}) {
    sandbox::KytRun one = RunKyt(box_, args);
    EXPECT_EQ(one.status, 0);
    // The first line is the usage, with [--trace] showing that set accepts tracing.
    EXPECT_EQ(one.out.substr(0, one.out.find('\n')), "usage: kyt [--trace] set DATABANK KEY VALUE");
    EXPECT_NE(one.out.find("Exit status: 0 done"), std::string::npos);
    helps.push_back(one.out);
  }
  // The --help after full set arguments printed help and did not run the set.
  EXPECT_FALSE(box_.Exists("c/x")) << "help sets nothing";
  // Group helps for serial, status, entry and shell also begin with a usage line; args[1] names
  // the group in a failure.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"serial", "--help"}, {"help", "status"}, {"help", "entry"}, {"help", "shell"}}) {
    sandbox::KytRun group = RunKyt(box_, args);
    EXPECT_EQ(group.status, 0) << args[1];
    EXPECT_EQ(group.out.find("usage: kyt "), 0u) << args[1];
    helps.push_back(group.out);
  }
  // The last help gathered is shell's, which must give NUMBER's range.
  EXPECT_NE(helps.back().find("NUMBER (1 to 9)"), std::string::npos);
  for (const std::string& help : helps) {
    std::size_t start = 0;
    // Each newline-terminated line is measured in bytes, without its newline.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    }
  }
  // Help for an unknown command is wrong input: status 2, with the top-level pointer.
  sandbox::KytRun unknown = RunKyt(box_, {"help", "frob"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "kyt: unknown command: frob (see 'kyt --help')\n");
}

TEST_F(DatabankCommandsTest, VersionIsTheProjects) {
  sandbox::KytRun run = RunKyt(box_, {"--version"});
  EXPECT_EQ(run.status, 0);
  // PATHWARDEN_VERSION is a string macro joined to the literal at compile time.
  EXPECT_EQ(run.out, "kyt (Pathwarden) " PATHWARDEN_VERSION "\n");
}

// -h is --help, and --version is read where --help is: before a command's arguments and after
// all that it takes. Either prints and changes nothing, not even a file named -h.
TEST_F(DatabankCommandsTest, HelpAndVersionAreReadWhereverHelpIs) {
  // A case and the start that its standard output must have.
  struct Case {
    std::vector<std::string> args;
    const char* out_begins;
  } cases[] = {
      {{"-h"}, "usage: kyt [--trace] COMMAND"},
      {{"create", "-h"}, "usage: kyt create DATABANK\n"},
      {{"entry", "delete", "-h"}, "usage: kyt [--trace] entry delete FILE\n"},
      {{"query", "C:\\x", "k", "-h"}, "usage: kyt [--trace] query DATABANK KEY\n"},
      {{"query", "C:\\x", "k", "--help"}, "usage: kyt [--trace] query DATABANK KEY\n"},
      {{"set", "C:\\x", "k", "v", "-h"}, "usage: kyt [--trace] set DATABANK KEY VALUE\n"},
      {{"serial", "-h"}, "usage: kyt [--trace] serial next DATABANK KEY\n"},
      {{"query", "C:\\x", "k", "--version"}, "kyt (Pathwarden) " PATHWARDEN_VERSION "\n"},
      {{"create", "--version"}, "kyt (Pathwarden) " PATHWARDEN_VERSION "\n"},
      {{"serial", "--version"}, "kyt (Pathwarden) " PATHWARDEN_VERSION "\n"},
      {{"set", "C:\\x", "k", "v", "--version"}, "kyt (Pathwarden) " PATHWARDEN_VERSION "\n"},
  };
  // Each case must exit 0 and print the expected start. The rest of the output is not compared.
  for (const Case& c : cases) {
    sandbox::KytRun run = RunKyt(box_, c.args);
    std::string begins = c.out_begins;
    EXPECT_EQ(run.status, 0) << begins << run.err;
    EXPECT_EQ(run.out.substr(0, begins.size()), begins);
  }
  // kyt's directory stays empty, so no "-h" was taken as a databank name and written.
  EXPECT_EQ(box_.List(sandbox::kKytDirectory), std::vector<std::string>{}) << "no file -h";
  // Nor was C:\x created by any query or set that only printed help or the version.
  EXPECT_FALSE(box_.Exists("c/x"));
}

// Options stand before a command's arguments or after all that it takes; in between, a
// word that begins with "-" is the argument that the script passed, as "$value" is.
TEST_F(DatabankCommandsTest, BetweenTheArgumentsAnOptionLikeWordIsAnArgument) {
  // A case, and the key and value line that it must leave in C:\Bank or the status databank.
  struct Case {
    std::vector<std::string> args;
    const char* key;
    const char* value;
  } cases[] = {
      {{"set", "C:\\Bank", "K1", "--help"}, "K1", "--help"},
      {{"set", "C:\\Bank", "K2", "-x"}, "K2", "-x"},
      {{"set", "C:\\Bank", "K5", "-h"}, "K5", "-h"},
      {{"set", "C:\\Bank", "--trace", "--version"}, "--trace", "--version"},
      {{"set", "C:\\Bank", "K3", "--", "--"}, "K3", "--"},
      {{"--trace", "set", "--", "C:\\Bank", "K4", "--source"}, "K4", "--source"},
      {{"serial", "add", "C:\\Bank", "L", "--help", "-2"}, "L-2", "--help"},
      {{"status", "set", "Editor", "ID", "--help"}, "Editor ID", "--help"},
  };
  // None of these prints help: each runs the command and prints nothing.
  for (const Case& c : cases) {
    sandbox::KytRun run = RunKyt(box_, c.args);
    EXPECT_EQ(run.status, 0) << c.key << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.key << ": not the help";
  }
  // The status databank is C:\Temp\STATUS, where "status set" writes "NAME KEY=VALUE". The lines
  // are looked for across both files.
  std::string bank = box_.Read("c/Bank").value_or("");
  std::string status = box_.Read("c/Temp/STATUS").value_or("");
  for (const Case& c : cases) {
    // A list element's key is the key with the index appended, so "L" with -2 is "L-2", and a
    // status key is "NAME KEY".
    std::string line = std::string(c.key) + "=" + c.value + "\r\n";
    EXPECT_NE((bank + status).find(line), std::string::npos) << line << "in\n" << bank << status;
  }
  // The "--trace" that stood as a KEY turned on no trace for its set, so that word never appears
  // in the log.
  EXPECT_EQ(box_.Read("c/Program/Database_IO.log").value_or("").find("--trace"), std::string::npos)
      << "a KEY --trace turns no trace on";
  // After all the arguments, options count again: the command's own, and --help.
  sandbox::KytRun help = RunKyt(box_, {"set", "C:\\Bank", "K1", "v", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.find("usage: kyt [--trace] set DATABANK KEY VALUE\n"), 0u);
  EXPECT_EQ(Kyt({"query", "C:\\Bank", "K1"}), "--help\n") << "the help stored nothing";
  // With an extra word after "--help", "--help" is an argument again, making four arguments, so
  // the count is refused.
  sandbox::KytRun extra = RunKyt(box_, {"set", "C:\\Bank", "K1", "--help", "more"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_EQ(extra.err,
            "kyt: set takes DATABANK KEY VALUE, not 4 arguments (see 'kyt set --help')\n");
}

// "--" ends option reading wherever it stands, before the command or between arguments. Everything
// after it is taken as it is.
TEST_F(DatabankCommandsTest, DoubleDashEndsTheOptions) {
  // "--" before KEY makes "--help" the key and "--trace" the value.
  EXPECT_EQ(Kyt({"set", "C:\\Bank", "--", "--help", "--trace"}), "");
  EXPECT_EQ(Kyt({"set", "C:\\Bank", "k", "--", "-- --source"}), "");
  EXPECT_EQ(box_.Read("c/Bank"), "--help=--trace\r\nk=-- --source\r\n");
  // "--" before the command still lets the command be read, and "--help" here is the KEY.
  EXPECT_EQ(Kyt({"--", "query", "C:\\Bank", "--help"}), "--trace\n");
  EXPECT_EQ(Kyt({"query", "--", "C:\\Bank", "k"}), "-- --source\n");
  // The --trace stored as a value turned on no trace, so no log exists.
  EXPECT_FALSE(box_.Exists("c/Program/Database_IO.log")) << "--trace after -- is a value";
  // After "--", "-3" is set's INDEX, and the element is stored as "L-3".
  EXPECT_EQ(Kyt({"serial", "add", "C:\\Bank", "L", "v", "--", "-3"}), "");
  EXPECT_EQ(Kyt({"query", "C:\\Bank", "L-3"}), "v\n") << "a lone - begins no option";
}

}  // namespace
