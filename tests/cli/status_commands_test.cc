// kyt status: the window's start order, then the registry's operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

#include "tests/support/kyt_runner.h"
#include "tests/support/marker_program.h"
#include "tests/support/sandbox.h"
#include "tests/support/skip.h"

namespace {

using sandbox::RunKyt;

class StatusCommandsTest : public ::testing::Test {
 protected:
  std::string Kyt(const std::vector<std::string>& args) {
    sandbox::KytRun result = RunKyt(box_, args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  // Runs kyt status launch and then ensure for the application Tool, and expects each to
  // start nothing and say line.
  void ExpectLaunchRefused(const std::string& line) {
    for (const char* command : {"launch", "ensure"}) {
      sandbox::KytRun run = RunKyt(box_, {"status", command, "Tool"});
      EXPECT_EQ(run.status, 3) << command;
      EXPECT_EQ(run.err, line) << command;
    }
  }

  sandbox::Sandbox box_;
};

TEST_F(StatusCommandsTest, FirstCommandRecordsTheStatusDatabanksPlace) {
  EXPECT_EQ(Kyt({"status", "running", "Pathwarden"}), "no\n");
  EXPECT_EQ(box_.Read("c/FileLoc"), "STATUS=C:\\Temp\\STATUS\r\n");
  EXPECT_FALSE(box_.Exists("c/Temp/STATUS"));
}

// A relative KYT is taken against kyt's own directory, and the place recorded in the shared
// C:\FileLoc is absolute, so that it names the same status databank for every program.
TEST_F(StatusCommandsTest, ARelativeKytIsRecordedAsAnAbsolutePlace) {
  box_.MakeDirectory(sandbox::InKytDirectory("relsys"));
  box_.SetEnv("KYT", "relsys");
  EXPECT_EQ(Kyt({"status", "set", "Editor", "ID", "v2"}), "");
#ifdef _WIN32
  std::string place = "C:\\work\\relsys\\STATUS";
#else
  std::string place = "Z:" + box_.Host(sandbox::InKytDirectory("relsys/STATUS"));
  std::replace(place.begin(), place.end(), '/', '\\');
#endif
  EXPECT_EQ(box_.Read("c/FileLoc"), "STATUS=" + place + "\r\n");
  EXPECT_EQ(box_.Read(sandbox::InKytDirectory("relsys/STATUS")), "Editor ID=v2\r\n");
}

// A relative drive mapping is taken against kyt's own directory at start, as a relative KYT
// is: the drive's paths and the host paths that lie in it name the same places, so that what
// kyt records and prints is what the same mapping written absolute gives.
TEST_F(StatusCommandsTest, ARelativeDriveMappingIsTheAbsoluteOneItNames) {
  box_.MakeDirectory(sandbox::InKytDirectory("reld/sys"));
  box_.MakeDirectory(sandbox::InKytDirectory("reld/sub"));
  box_.SetEnv("KYT", "reld/sys");
  std::vector<std::string> seen;
  for (std::string mapping : {std::string("reld"), box_.Host(sandbox::InKytDirectory("reld"))}) {
    box_.SetEnv("KYT_DRIVE_D", mapping);
    box_.Remove("c/FileLoc");
    EXPECT_EQ(Kyt({"status", "set", "Editor", "ID", "v2"}), "") << mapping;
    seen.push_back(Kyt({"next-file", "reld/sub"}) + box_.Read("c/FileLoc").value_or(""));
  }
  EXPECT_EQ(seen[0], "D:\\sub\\1\nSTATUS=D:\\sys\\STATUS\r\n");
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(box_.Read(sandbox::InKytDirectory("reld/sys/STATUS")), "Editor ID=v2\r\n");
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
  EXPECT_EQ(box_.AwaitContent("c/Apps/ran"), sandbox::MarkerLine(kTool, 3));
}

#ifndef _WIN32
// With no KYT, TEMP or TMPDIR the system directory is the user's own C:\Temp, made for its
// owner alone, and the status databank lies there.
TEST_F(StatusCommandsTest, WithoutKytTempOrTmpdirTheStatusDatabankLiesInTheUsersOwnTemp) {
  std::filesystem::remove_all(box_.Host("c/Temp"));
  box_.UnsetEnv("KYT");
  EXPECT_EQ(Kyt({"status", "set", "Editor", "ID", "v2"}), "");
  EXPECT_EQ(box_.Read("c/FileLoc"), "STATUS=C:\\Temp\\STATUS\r\n");
  EXPECT_EQ(box_.Read("c/Temp/STATUS"), "Editor ID=v2\r\n");
  struct stat made;
  ASSERT_EQ(::stat(box_.Host("c/Temp").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0700u);
}

// The place is recorded as found, even in a folder that does not exist; kyt then says that
// the status databank could not be written.
TEST_F(StatusCommandsTest, AStatusDatabankWhoseFolderDoesNotExistIsReported) {
  box_.UnsetEnv("KYT");
  box_.SetEnv("TMPDIR", box_.Host("gone"));
  for (int run = 0; run < 2; ++run) {
    sandbox::KytRun set = RunKyt(box_, {"status", "set", "Editor", "ID", "v2"});
    EXPECT_EQ(set.status, 3);
    std::string report =
        "\\gone\\STATUS (" + box_.Host("gone/STATUS") + "): its folder does not exist\n";
    ASSERT_GE(set.err.size(), report.size()) << set.err;
    EXPECT_EQ(set.err.substr(set.err.size() - report.size()), report) << set.err;
    EXPECT_NE(set.err.find("kyt: cannot reach Z:\\"), std::string::npos) << set.err;
  }
  std::string recorded = box_.Read("c/FileLoc").value_or("");
  EXPECT_TRUE(recorded.starts_with("STATUS=Z:\\")) << recorded;
  EXPECT_TRUE(recorded.ends_with("\\gone\\STATUS\r\n")) << recorded;
  EXPECT_FALSE(box_.Exists("gone"));
}

// A status databank that another user owns, in a folder that every user may write (sticky, as
// /tmp is), names no program that kyt starts; the caller's own file does.
TEST_F(StatusCommandsTest, LaunchRefusesAStatusDatabankThatAnotherUserOwns) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("giving a file to another user needs root");
  sandbox::InstallMarkerProgram(box_, "c/Apps/tool");
  box_.Write("c/FileLoc", "STATUS=C:\\Shared\\STATUS\r\n");
  box_.Write("c/Shared/STATUS", "Tool path=C:\\Apps\\tool.EXE\r\nTool running=No\r\n");
  std::string status = box_.Host("c/Shared/STATUS");
  ASSERT_EQ(::chmod(box_.Host("c/Shared").c_str(), 01777), 0);
  ASSERT_EQ(::chown(status.c_str(), 65534, 65534), 0);
  ExpectLaunchRefused(
      "kyt: Tool not started: the status databank C:\\Shared\\STATUS is not to be "
      "trusted: " +
      status + " belongs to user 65534, not to you or root\n");
  EXPECT_FALSE(box_.Exists("c/Apps/ran"));
  ASSERT_EQ(::chown(status.c_str(), ::geteuid(), ::getegid()), 0);
  EXPECT_EQ(Kyt({"status", "launch", "Tool"}), "");
  EXPECT_EQ(box_.AwaitContent("c/Apps/ran"), sandbox::MarkerLine("tool", 1));
}

constexpr uid_t kNobody = 65534;

// Lets user kNobody reach the folders below the sandbox's root, which is the caller's alone.
void OpenTheWayDown(const sandbox::Sandbox& box) {
  ASSERT_EQ(::chmod(box.root().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(box.Host("c").c_str(), 0711), 0);
}

// Gives a process time to finish that kyt may have started, before a test looks for its mark.
void LetAStartedProgramRun() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// A folder that another user can write, anywhere above the status databank, could let them
// put another status databank in its place: nothing is started from below it.
TEST_F(StatusCommandsTest, LaunchRefusesAStatusDatabankBelowAFolderThatAnotherUserCanWrite) {
  sandbox::InstallMarkerProgram(box_, "c/Apps/tool");
  box_.Write("c/FileLoc", "STATUS=C:\\Shared\\Team\\STATUS\r\n");
  box_.Write("c/Shared/Team/STATUS", "Tool path=C:\\Apps\\tool.EXE\r\nTool running=No\r\n");
  ASSERT_EQ(::chmod(box_.Host("c/Shared/Team").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(box_.Host("c/Shared").c_str(), 0777), 0);
  ExpectLaunchRefused(
      "kyt: Tool not started: the status databank C:\\Shared\\Team\\STATUS is not to be "
      "trusted: the folder " +
      box_.Host("c/Shared") + " can be written by every user and is not sticky\n");
  LetAStartedProgramRun();
  EXPECT_FALSE(box_.Exists("c/Apps/ran"));
}

// Exchanges two folders over and over as user kNobody in a child process, until it is
// destroyed or its parent is gone.
class FolderSwapper {
 public:
  FolderSwapper(const std::string& a, const std::string& b) {
    pid_t parent = ::getpid();
    child_ = ::fork();
    if (child_ != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      ::_exit(1);
    }
    while (::getppid() == parent) {
      if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) ::_exit(2);
    }
    ::_exit(0);
  }
  ~FolderSwapper() { Stop(); }

  // Ends the child; true when it was still swapping until then.
  bool Stop() {
    if (child_ <= 0) return false;
    bool swapping = ::waitpid(child_, nullptr, WNOHANG) == 0;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
    return swapping;
  }

 private:
  pid_t child_ = -1;
};

// Another user swaps the status databank's folder for one of their own, holding a status
// databank that names the marker program, while kyt launches again and again: the folder
// above both is theirs to write, so every launch refuses and the marker never runs.
TEST_F(StatusCommandsTest, ASwappedFolderNeverSlipsAnotherStatusDatabankIn) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("acting as another user needs root");
  sandbox::InstallMarkerProgram(box_, "c/Apps/tool");
  box_.Write("c/FileLoc", "STATUS=C:\\Shared\\Mine\\STATUS\r\n");
  box_.Write("c/Shared/Mine/STATUS", "Tool running=No\r\n");
  box_.Write("c/Shared/Theirs/STATUS", "Tool path=C:\\Apps\\tool.EXE\r\nTool running=No\r\n");
  for (const char* theirs : {"c/Shared/Theirs", "c/Shared/Theirs/STATUS"}) {
    ASSERT_EQ(::chown(box_.Host(theirs).c_str(), kNobody, kNobody), 0);
  }
  OpenTheWayDown(box_);
  ASSERT_EQ(::chmod(box_.Host("c/Shared").c_str(), 0777), 0);
  FolderSwapper swapper(box_.Host("c/Shared/Mine"), box_.Host("c/Shared/Theirs"));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int runs = 0; runs < 200 && std::chrono::steady_clock::now() < end; ++runs) {
    sandbox::KytRun run = RunKyt(box_, {"status", "launch", "Tool"});
    ASSERT_EQ(run.status, 3) << run.err;
    ASSERT_NE(run.err.find("kyt: Tool not started: the status databank C:\\Shared\\Mine\\STATUS "
                           "is not to be trusted: "),
              std::string::npos)
        << run.err;
  }
  EXPECT_TRUE(swapper.Stop()) << "the other user swapped the folders throughout";
  LetAStartedProgramRun();
  EXPECT_FALSE(box_.Exists("c/Apps/ran"));
}

// A program that another user owns, and so can write, is not started from the caller's own
// status databank either.
TEST_F(StatusCommandsTest, LaunchRefusesAProgramThatAnotherUserCanWrite) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("giving a file to another user needs root");
  sandbox::InstallMarkerProgram(box_, "c/Apps/tool");
  box_.Write("c/Temp/STATUS", "Tool path=C:\\Apps\\tool.EXE\r\nTool running=No\r\n");
  std::string program = box_.Host("c/Apps/tool");
  ASSERT_EQ(::chown(program.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  ExpectLaunchRefused("kyt: Tool not started: the program C:\\Apps\\tool is not to be trusted: " +
                      program + " belongs to user 65534, not to you or root\n");
  LetAStartedProgramRun();
  EXPECT_FALSE(box_.Exists("c/Apps/ran"));
}
#endif

}  // namespace
