// Rule 7: a program starts by its path, with no shell and no extension on this host.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/support/sandbox.h"

namespace platform {
namespace {

class ProcessTest : public ::testing::Test {
 protected:
  // Writes an executable script that creates the file marker below the sandbox.
  void WriteProgram(const std::string& relative, const std::string& marker) {
    box_.Write(relative, "#!/bin/sh\necho started > '" + box_.Host(marker) + "'\n");
    ::chmod(box_.Host(relative).c_str(), 0755);
  }

  // Waits up to ten seconds for a file to appear.
  bool Appears(const std::string& relative) {
    for (int i = 0; i < 1000 && !box_.Exists(relative); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return box_.Exists(relative);
  }

  sandbox::Sandbox box_;
};

TEST_F(ProcessTest, StartsTheProgramAtAWindowsPath) {
  WriteProgram("c/Apps/tool", "started");
  EXPECT_TRUE(StartProgram("C:\\Apps\\tool", 1));
  EXPECT_TRUE(Appears("started"));
}

TEST_F(ProcessTest, ExeEndingThatNamesNoFileStartsTheFileWithoutIt) {
  WriteProgram("c/Apps/tool", "started");
  EXPECT_TRUE(StartProgram("C:\\Apps\\tool.EXE", 0));
  EXPECT_TRUE(Appears("started"));
}

TEST_F(ProcessTest, PathIsNeverReadAsACommandLine) {
  WriteProgram("c/Apps/tool", "started");
  EXPECT_FALSE(StartProgram("C:\\Apps\\tool; touch injected", 1));
  EXPECT_FALSE(StartProgram("C:\\Apps\\tool --flag", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(box_.Exists("work/injected"));
  EXPECT_FALSE(box_.Exists("started"));
}

TEST_F(ProcessTest, ProgramFileNamesWhatWouldStart) {
  WriteProgram("c/Apps/tool", "started");
  WriteProgram("c/Apps/both.EXE", "started");
  WriteProgram("c/Apps/both", "started");
  struct Case {
    const char* path;
    std::optional<std::string> file;
  } cases[] = {
      {"C:\\Apps\\tool", "C:\\Apps\\tool"},     {"C:\\Apps\\tool.EXE", "C:\\Apps\\tool"},
      {"C:\\Apps\\tool.exe", "C:\\Apps\\tool"}, {"C:\\Apps\\both.EXE", "C:\\Apps\\both.EXE"},
      {"C:\\Apps\\missing.EXE", std::nullopt},  {"C:\\Apps", std::nullopt},
      {"Q:\\unmapped.EXE", std::nullopt},       {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramFile(c.path), c.file) << c.path;
  EXPECT_FALSE(box_.Exists("started")) << "nothing was started";
}

TEST_F(ProcessTest, MissingOrEmptyPathStartsNothing) {
  EXPECT_FALSE(StartProgram("", 1));
  EXPECT_FALSE(StartProgram("C:\\Apps\\missing.EXE", 1));
  EXPECT_FALSE(StartProgram("Q:\\unmapped.EXE", 1));
  box_.Write("c/Apps/plain", "not executable");
  EXPECT_FALSE(StartProgram("C:\\Apps\\plain", 1));
}

}  // namespace
}  // namespace platform
