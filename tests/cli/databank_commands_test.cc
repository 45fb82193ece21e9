// kyt on the databank, by hand on a sandbox drive mapping: the same files as the library.
#include <gtest/gtest.h>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"

namespace {

using sandbox::RunKyt;

class DatabankCommandsTest : public ::testing::Test {
 protected:
  // Runs kyt and expects it to succeed; returns its standard output.
  std::string Kyt(const std::vector<std::string>& args) {
    sandbox::KytRun result = RunKyt(box_, args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }

  sandbox::Sandbox box_;
};

TEST_F(DatabankCommandsTest, SetQueryRemoveWriteTheLibrarysBytes) {
  box_.MakeDirectory("c/Data");
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", " Foo ", "x"}), "");
  EXPECT_EQ(box_.Read("c/Data/Team"), " Foo =x\r\n");
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", "a", "b=c"}), "");
  EXPECT_EQ(Kyt({"query", "c:\\data\\team", "FOO"}), "x\n");
  EXPECT_EQ(Kyt({"query", "C:\\Data\\Team", "a"}), "b=c\n");
  EXPECT_EQ(Kyt({"query", "C:\\Data\\Team", "missing"}), "\n");
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", "Foo", "y"}), "");
  EXPECT_EQ(box_.Read("c/Data/Team"), "a=b=c\r\nFoo=y\r\n");
  EXPECT_EQ(Kyt({"set", "C:\\Data\\Team", "a", ""}), "") << "an empty value removes the key";
  EXPECT_EQ(box_.Read("c/Data/Team"), "Foo=y\r\n");
  EXPECT_EQ(Kyt({"remove", "C:\\Data\\Team", "foo"}), "");
  EXPECT_EQ(box_.Read("c/Data/Team"), "");
}

TEST_F(DatabankCommandsTest, KeysAndValuesPassByteForByte) {
  EXPECT_EQ(Kyt({"set", "bank", "gr\xC3\xBC\xC3\x9F", "$HOME `x` 'q' \"d\" *"}), "");
  EXPECT_EQ(box_.Read("work/bank"), "gr\xC3\xBC\xC3\x9F=$HOME `x` 'q' \"d\" *\r\n");
  EXPECT_EQ(Kyt({"query", "bank", "GR\xC3\xBC\xC3\x9F"}), "$HOME `x` 'q' \"d\" *\n");
}

TEST_F(DatabankCommandsTest, HostPathsCountFromTheCurrentDirectory) {
  box_.MakeDirectory("work/sub");
  EXPECT_EQ(Kyt({"set", "sub/bank", "k", "v"}), "");
  EXPECT_EQ(box_.Read("work/sub/bank"), "k=v\r\n");
  EXPECT_EQ(Kyt({"query", box_.Host("work/sub/bank"), "k"}), "v\n");
  EXPECT_EQ(Kyt({"query", "../work/sub/bank", "k"}), "v\n");
}

TEST_F(DatabankCommandsTest, CreateAndDelete) {
  EXPECT_EQ(Kyt({"create", "C:\\New"}), "");
  EXPECT_EQ(box_.Read("c/New"), "INTERNAL FLAG = EXISTS!\r\n");
  EXPECT_EQ(Kyt({"query", "C:\\New", "internal flag"}), "EXISTS!\n");
  EXPECT_EQ(Kyt({"delete", "C:\\New"}), "");
  EXPECT_FALSE(box_.Exists("c/New"));
  EXPECT_EQ(Kyt({"delete", "C:\\New"}), "") << "deleting nothing is no error";
}

TEST_F(DatabankCommandsTest, TraceGoesBesideTheProgram) {
  box_.MakeDirectory("c/Data");
  EXPECT_EQ(Kyt({"--trace", "set", "C:\\Data\\Team", "Member1", "Ann"}), "");
  EXPECT_EQ(Kyt({"--trace", "query", "C:\\Data\\Team", "Member1"}), "Ann\n");
  EXPECT_EQ(Kyt({"query", "C:\\Data\\Team", "Member1"}), "Ann\n");
  std::string log = box_.Read("c/Program/Database_IO.log").value_or("");
  EXPECT_NE(log.find("| Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP..1.TMP\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("| Database C:\\Data\\Team serial 0 Set [Member1], [Ann]\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("|  Append serial 1 Set\r\n"), std::string::npos);
  EXPECT_NE(log.find("| Database C:\\Data\\Team serial 1 Query [Member1] ==>> [Ann]\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("Query", log.find("Query") + 1), std::string::npos)
      << "the run without --trace wrote nothing";
}

TEST_F(DatabankCommandsTest, WrongInputSaysWhatIsWrongAndExitsTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{}, "kyt: no command given"},
      {{"frobnicate"}, "kyt: unknown command: frobnicate"},
      {{"query", "C:\\x"}, "kyt: query takes DATABANK KEY, not 1 argument"},
      {{"set", "C:\\x", "k"}, "kyt: set takes DATABANK KEY VALUE, not 2 arguments"},
      {{"--trace", "create", "C:\\x"}, "kyt: --trace does not apply to this command"},
      {{"--trace"}, "kyt: no command given"},
  };
  for (const Case& c : cases) {
    sandbox::KytRun result = RunKyt(box_, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line);
    EXPECT_NE(result.err.find("usage:"), std::string::npos);
  }
  EXPECT_FALSE(box_.Exists("c/x"));
}

TEST_F(DatabankCommandsTest, HelpPrintsUsageAndSucceeds) {
  sandbox::KytRun all = RunKyt(box_, {"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("kyt [--trace] query DATABANK KEY"), std::string::npos);
  EXPECT_NE(all.out.find("kyt status ensure NAME [STYLE]"), std::string::npos);
  sandbox::KytRun one = RunKyt(box_, {"set", "--help"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out.substr(0, one.out.find('\n')), "usage: kyt [--trace] set DATABANK KEY VALUE");
}

}  // namespace
