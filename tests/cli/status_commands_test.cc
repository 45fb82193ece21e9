// kyt status: the window's start order, then the registry's operations.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/kyt_runner.h"
#include "tests/support/marker_program.h"
#include "tests/support/sandbox.h"

namespace {

using sandbox::RunKyt;

class StatusCommandsTest : public ::testing::Test {
 protected:
  std::string Kyt(const std::vector<std::string>& args) {
    sandbox::KytRun result = RunKyt(box_, args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  sandbox::Sandbox box_;
};

TEST_F(StatusCommandsTest, FirstCommandRecordsTheStatusDatabanksPlace) {
  EXPECT_EQ(Kyt({"status", "running", "Pathwarden"}), "no\n");
  EXPECT_EQ(box_.Read("c/FileLoc"), "STATUS=C:\\Temp\\STATUS\r\n");
  EXPECT_FALSE(box_.Exists("c/Temp/STATUS"));
}

TEST_F(StatusCommandsTest, SetGetAndList) {
  box_.Write("c/Temp/STATUS",
             "Editor running= yes \r\n"
             "Editor last login date (DDMMMYYYY)=05Mar2026\r\n"
             "Editor last login time (HH:MM:SS)=14:07:09\r\n"
             "Editor path=C:\\Apps\\Editor.EXE\r\n"
             "Viewer running=No\r\n");
  EXPECT_EQ(Kyt({"status", "set", "Editor", "ID", "'Editor' v2"}), "");
  EXPECT_EQ(Kyt({"status", "get", "editor", "id"}), "'Editor' v2\n");
  EXPECT_EQ(Kyt({"status", "running", "EDITOR"}), "yes\n");
  EXPECT_EQ(Kyt({"status", "list"}),
            "Editor\tyes\t05Mar2026\t14:07:09\tC:\\Apps\\Editor.EXE\t'Editor' v2\n"
            "Viewer\tno\t\t\t\t\n");
  EXPECT_EQ(Kyt({"status", "set", "Editor", "ID", ""}), "");
  EXPECT_EQ(RunKyt(box_, {"status", "get", "Editor", "ID"}).status, 1) << "nothing found";
}

// An application is listed for any key it has; a free value's key is the name, a space and
// the value's own key, so the name is the longest known name that the key begins with.
TEST_F(StatusCommandsTest, ListShowsEveryApplicationWithAnyKey) {
  box_.Write("c/Temp/STATUS",
             "Local ID=machine 7\r\n"
             "Survey Camera ID=Survey Camera 3.0\r\n"
             "Gauge Logger Colour Scheme=dark\r\n"
             "Gauge Logger path=C:\\Apps\\gauge.EXE\r\n"
             "gauge logger ID=Gauge Logger 2.4\r\n"
             "Note\r\n");
  EXPECT_EQ(Kyt({"status", "list"}),
            "Survey Camera\tno\t\t\t\tSurvey Camera 3.0\n"
            "Gauge Logger\tno\t\t\tC:\\Apps\\gauge.EXE\tGauge Logger 2.4\n");
}

// The recorded "tool.EXE" is the file itself on Windows; elsewhere its build without ending.
#ifdef _WIN32
constexpr const char* kTool = "tool.EXE";
#else
constexpr const char* kTool = "tool";
#endif

TEST_F(StatusCommandsTest, EnsureStartsTheRecordedProgramOnlyWhenNotRunning) {
  sandbox::InstallMarkerProgram(box_, std::string("c/Apps/") + kTool);
  box_.Write("c/Temp/STATUS", "Tool path=C:\\Apps\\tool.EXE\r\nTool running=Yes\r\n");
  EXPECT_EQ(Kyt({"status", "ensure", "Tool"}), "");
  EXPECT_EQ(Kyt({"status", "set", "Tool", "running", "No"}), "");
  EXPECT_EQ(Kyt({"status", "ensure", "Tool", "3"}), "");
  // The started program runs on its own; kyt does not wait for it.
  for (int i = 0; i < 500 && !box_.Exists("c/Apps/ran"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(box_.Read("c/Apps/ran"), sandbox::MarkerLine(kTool, 3));
}

}  // namespace
