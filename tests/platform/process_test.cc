// Rule 7: a program starts by its path, with no shell, and gets the window style.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "tests/support/marker_program.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

// The started program's own file name: Windows executables carry their ending.
#ifdef _WIN32
constexpr const char* kTool = "tool.exe";
#else
constexpr const char* kTool = "tool";
#endif

class ProcessTest : public ::testing::Test {
 protected:
  // The marker line in the file "ran" in directory, once the started program wrote it.
  std::string Ran(const std::string& directory) {
    return box_.AwaitContent(directory + "/ran").value_or("<none>");
  }

  sandbox::Sandbox box_;
};

TEST_F(ProcessTest, StartsTheProgramAtAWindowsPathWithItsWindowStyle) {
  sandbox::InstallMarkerProgram(box_, std::string("c/Apps/") + kTool);
  EXPECT_TRUE(StartProgram(std::string("C:\\Apps\\") + kTool, 6));
  EXPECT_EQ(Ran("c/Apps"), sandbox::MarkerLine(kTool, 6));
}

#ifndef _WIN32
// Only where host executables carry no ending; on Windows the path names the file as is.
TEST_F(ProcessTest, ExeEndingThatNamesNoFileStartsTheFileWithoutIt) {
  sandbox::InstallMarkerProgram(box_, "c/Apps/tool");
  EXPECT_TRUE(StartProgram("C:\\Apps\\tool.EXE", 0));
  EXPECT_EQ(Ran("c/Apps"), sandbox::MarkerLine("tool", 0));
}
#endif

// Windows would try "C:\My.exe" and "C:\My Apps.exe" first for an unquoted command line;
// a shell would read "&" as the end of a command.
TEST_F(ProcessTest, SpacesAndAmpersandInThePathRunThatProgramAndNothingElse) {
  sandbox::InstallMarkerProgram(box_, std::string("c/My Apps & Tools/") + kTool);
  sandbox::InstallMarkerProgram(box_, "c/My.exe");
  sandbox::InstallMarkerProgram(box_, "c/My");
  sandbox::InstallMarkerProgram(box_, "c/My Apps.exe");
  sandbox::InstallMarkerProgram(box_, "c/My Apps");
  EXPECT_TRUE(StartProgram(std::string("C:\\My Apps & Tools\\") + kTool, 1));
  EXPECT_EQ(Ran("c/My Apps & Tools"), sandbox::MarkerLine(kTool, 1));
  EXPECT_FALSE(box_.Exists("c/ran"));
}

TEST_F(ProcessTest, PathIsNeverReadAsACommandLine) {
  sandbox::InstallMarkerProgram(box_, std::string("c/Apps/") + kTool);
  std::string tool = std::string("C:\\Apps\\") + kTool;
  EXPECT_FALSE(StartProgram(tool + "; touch injected", 1));
  EXPECT_FALSE(StartProgram(tool + " & echo injected > injected", 1));
  EXPECT_FALSE(StartProgram(tool + " --flag", 1));
  EXPECT_FALSE(StartProgram("\"" + tool + "\"", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(box_.Exists("work/injected"));
  EXPECT_FALSE(box_.Exists("c/Apps/ran"));
}

TEST_F(ProcessTest, ProgramFileNamesWhatWouldStart) {
  box_.Write("c/Apps/tool", "");
  box_.Write("c/Apps/both.EXE", "");
  box_.Write("c/Apps/both", "");
  struct Case {
    const char* path;
    std::optional<std::string> file;
  } cases[] = {
      {"C:\\Apps\\tool", "C:\\Apps\\tool"},
#ifdef _WIN32
      // Windows executables carry their ending: no file of that name, nothing to start.
      {"C:\\Apps\\tool.EXE", std::nullopt},
      {"C:\\Apps\\tool.exe", std::nullopt},
#else
      {"C:\\Apps\\tool.EXE", "C:\\Apps\\tool"},
      {"C:\\Apps\\tool.exe", "C:\\Apps\\tool"},
#endif
      {"C:\\Apps\\both.EXE", "C:\\Apps\\both.EXE"},
      {"C:\\Apps\\missing.EXE", std::nullopt},
      {"C:\\Apps", std::nullopt},
      {"Q:\\unmapped.EXE", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramFile(c.path), c.file) << c.path;
  EXPECT_FALSE(box_.Exists("c/Apps/ran")) << "nothing was started";
}

TEST_F(ProcessTest, MissingOrEmptyPathStartsNothing) {
  EXPECT_FALSE(StartProgram("", 1));
  EXPECT_FALSE(StartProgram("C:\\Apps\\missing.EXE", 1));
  EXPECT_FALSE(StartProgram("Q:\\unmapped.EXE", 1));
  box_.Write("c/Apps/plain.exe", "not executable");
  EXPECT_FALSE(StartProgram("C:\\Apps\\plain.exe", 1));
}

#ifdef _WIN32
// Windows would hand a batch file to the command interpreter, whatever the path says.
TEST_F(ProcessTest, BatchFilesAreNeverStarted) {
  box_.Write("c/Apps/run.bat", "echo ran > ran\r\n");
  box_.Write("c/Apps/run.CMD", "echo ran > ran\r\n");
  EXPECT_FALSE(StartProgram("C:\\Apps\\run.bat", 1));
  EXPECT_FALSE(StartProgram("C:\\Apps\\run.CMD", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(box_.Exists("c/Apps/ran"));
}
#endif

}  // namespace
}  // namespace platform
