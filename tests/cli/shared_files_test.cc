// kyt on files as administrators keep them: protected with modes, shared through a group,
// reached through links. Real processes; where the suite runs as root, some run as other
// local users (numeric accounts that need no entry in the account database).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/skip.h"

namespace {

using sandbox::Account;
using sandbox::kAnn;
using sandbox::kBob;
using sandbox::kTeam;
using sandbox::RunKyt;
using sandbox::RunKytAs;

class SharedFilesTest : public ::testing::Test {
 protected:
  struct stat Stat(std::string_view relative) {
    struct stat info = {};
    EXPECT_EQ(::lstat(box_.Host(relative).c_str(), &info), 0) << relative;
    return info;
  }
  std::uint32_t Mode(std::string_view relative) { return Stat(relative).st_mode & 07777; }
  void Chmod(std::string_view relative, mode_t mode) {
    ASSERT_EQ(::chmod(box_.Host(relative).c_str(), mode), 0) << relative;
  }
  void Chown(std::string_view relative, uid_t user, gid_t group) {
    ASSERT_EQ(::chown(box_.Host(relative).c_str(), user, group), 0) << relative;
  }

  // Opens the sandbox to the team: every user may pass through it, the team may write the
  // databank's folder, and the system directory is shared as /tmp is.
  void ShareWithTheTeam() {
    for (const char* folder : {"", "c", "c/Program", "work", "home"}) {
      box_.MakeDirectory(folder);
      Chmod(folder, 0755);
    }
    box_.MakeDirectory("c/Data");
    Chown("c/Data", 0, kTeam);
    Chmod("c/Data", 02775);
    box_.MakeDirectory("c/Temp");
    Chmod("c/Temp", 01777);
    box_.Write("c/FileLoc", "");
    Chmod("c/FileLoc", 0666);
  }

  sandbox::Sandbox box_;
};

// A databank kept for its owner alone, or for a group, stays so; one that may not be
// written is not changed, and kyt says why.
TEST_F(SharedFilesTest, SetKeepsTheModeAndRefusesAReadOnlyDatabank) {
  struct Case {
    mode_t mode;
    const char* key;  // "k" is in the databank (a replace), "new" is not (an append)
    int status;
  } cases[] = {
      {0600, "k", 0}, {0640, "k", 0}, {0660, "new", 0}, {0444, "k", 3}, {0444, "new", 3},
  };
  for (const Case& c : cases) {
    box_.Write("c/Data/Team", "secret=pw\r\nk=1\r\n");
    Chmod("c/Data/Team", c.mode);
    sandbox::KytRun run = RunKyt(box_, {"set", "C:\\Data\\Team", c.key, "2"});
    std::string label = std::to_string(c.mode) + " " + c.key;
    EXPECT_EQ(run.status, c.status) << label << ": " << run.err;
    EXPECT_EQ(Mode("c/Data/Team"), c.mode) << label;
    if (c.status == 3) {
      EXPECT_NE(run.err.find("did not take effect in C:\\Data\\Team"), std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find(": it is read-only\n"), std::string::npos) << run.err;
      EXPECT_EQ(box_.Read("c/Data/Team"), "secret=pw\r\nk=1\r\n") << label;
    }
  }
}

TEST_F(SharedFilesTest, AReadOnlyDatabankIsNotDeleted) {
  box_.Write("c/Data/Team", "k=1\r\n");
  Chmod("c/Data/Team", 0444);
  sandbox::KytRun run = RunKyt(box_, {"delete", "C:\\Data\\Team"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("it is read-only"), std::string::npos) << run.err;
  EXPECT_EQ(box_.Read("c/Data/Team"), "k=1\r\n");
  Chmod("c/Data/Team", 0644);
  EXPECT_EQ(RunKyt(box_, {"delete", "C:\\Data\\Team"}).status, 0);
  EXPECT_FALSE(box_.Exists("c/Data/Team"));
}

TEST_F(SharedFilesTest, TakeKeepsTheEntryFilesModeAndLeavesAReadOnlyOne) {
  box_.Write("c/Data/q.POF", "---h1\r\none\r\n---h2\r\ntwo\r\n");
  Chmod("c/Data/q.POF", 0600);
  sandbox::KytRun take = RunKyt(box_, {"entry", "take", "C:\\Data\\q.POF"});
  EXPECT_EQ(take.status, 0) << take.err;
  EXPECT_EQ(take.out, "one\r\n");
  EXPECT_EQ(Mode("c/Data/q.POF"), 0600u);

  Chmod("c/Data/q.POF", 0400);
  take = RunKyt(box_, {"entry", "take", "C:\\Data\\q.POF"});
  EXPECT_EQ(take.status, 3);
  EXPECT_NE(take.err.find("it is read-only"), std::string::npos) << take.err;
  EXPECT_EQ(box_.Read("c/Data/q.POF"), "---h2\r\ntwo\r\n");
}

// A databank or entry file reached through a link is changed where it lies; the link stays.
TEST_F(SharedFilesTest, ChangesThroughLinksLandOnTheRealFile) {
  box_.Write("c/Real/Team", "k=1\r\n");
  box_.Write("c/Real/q.POF", "---h1\r\none\r\n---h2\r\ntwo\r\n");
  ASSERT_EQ(::symlink("Real/Team", box_.Host("c/Link").c_str()), 0);
  ASSERT_EQ(::symlink("Real/q.POF", box_.Host("c/q.POF").c_str()), 0);
  ASSERT_EQ(::symlink("Real", box_.Host("c/Folder").c_str()), 0);
  box_.SetEnv("KYT_DRIVE_D", box_.Host("c/Folder"));

  EXPECT_EQ(RunKyt(box_, {"set", "C:\\Link", "k", "2"}).status, 0);
  EXPECT_EQ(RunKyt(box_, {"set", "C:\\Folder\\Team", "a", "1"}).status, 0);
  EXPECT_EQ(RunKyt(box_, {"set", "D:\\Team", "b", "1"}).status, 0);
  EXPECT_EQ(RunKyt(box_, {"entry", "take", "C:\\q.POF"}).out, "one\r\n");

  for (const char* link : {"c/Link", "c/q.POF", "c/Folder"}) {
    EXPECT_TRUE(S_ISLNK(Stat(link).st_mode)) << link << " stays a link";
  }
  EXPECT_EQ(box_.Read("c/Real/Team"), "k=2\r\na=1\r\nb=1\r\n");
  EXPECT_EQ(box_.Read("c/Real/q.POF"), "---h2\r\ntwo\r\n");
}

// Writers that name one databank in two ways meet one lock: every change of each is kept.
TEST_F(SharedFilesTest, WritersThroughTwoSpellingsLoseNothing) {
  box_.Write("c/Real/Team", "start=1\r\n");
  ASSERT_EQ(::symlink("Real", box_.Host("c/Folder").c_str()), 0);
  constexpr int kWriters = 8;
  constexpr int kRounds = 8;
  sandbox::SideBySide run = sandbox::RunKytSideBySide(
      box_, kWriters, [](int process, int round, const std::string&) -> std::vector<std::string> {
        if (round >= 2 * kRounds) return {};
        std::string bank = process % 2 == 0 ? "C:\\Real\\Team" : "C:\\Folder\\Team";
        std::string me = "p" + std::to_string(process);
        // Even rounds replace the writer's own key; odd ones add a new key at the end.
        if (round % 2 == 0) return {"set", bank, me, std::to_string(round / 2)};
        return {"set", bank, me + "r" + std::to_string(round / 2), "x"};
      });
  EXPECT_EQ(run.failures, 0) << run.failed;
  std::string bank = box_.Read("c/Real/Team").value_or("");
  int lost = 0;
  for (int process = 0; process < kWriters; ++process) {
    std::string me = "p" + std::to_string(process);
    lost += bank.find(me + "=" + std::to_string(kRounds - 1) + "\r\n") == std::string::npos;
    for (int round = 0; round < kRounds; ++round) {
      lost += bank.find(me + "r" + std::to_string(round) + "=x\r\n") == std::string::npos;
    }
  }
  EXPECT_EQ(lost, 0) << bank;
  EXPECT_TRUE(S_ISDIR(Stat("c/Real").st_mode));
}

// A team shares a databank through its group: whoever of the team changes it, the group may
// still write it, and every member may take its lock, which lies on the file itself.
TEST_F(SharedFilesTest, TeamMembersShareTheDatabankAndItsLock) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("acting as other users needs root");
  ShareWithTheTeam();
  box_.Write("c/Data/Team", "k=0\r\n");
  Chown("c/Data/Team", kAnn.user, kTeam);
  Chmod("c/Data/Team", 0664);

  sandbox::KytRun ann = RunKytAs(box_, kAnn, {"set", "C:\\Data\\Team", "k", "1"});
  EXPECT_EQ(ann.status, 0) << ann.err;
  sandbox::KytRun bob = RunKytAs(box_, kBob, {"set", "C:\\Data\\Team", "k", "2"});
  EXPECT_EQ(bob.status, 0) << bob.err;
  EXPECT_EQ(bob.err, "") << "Bob took the lock after Ann";
  EXPECT_EQ(box_.Read("c/Data/Team"), "k=2\r\n");
  struct stat info = Stat("c/Data/Team");
  EXPECT_EQ(info.st_gid, kTeam) << "the group may still write it";
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(info.st_uid, kBob.user) << "a user cannot give a file away: the writer owns it";

  constexpr int kRounds = 10;
  sandbox::SideBySide run = sandbox::RunKytSideBySide(
      box_, 4,
      [](int process, int round, const std::string&) -> std::vector<std::string> {
        if (round >= kRounds) return {};
        return {"set", "C:\\Data\\Team",
                "p" + std::to_string(process) + "r" + std::to_string(round), "x"};
      },
      {kAnn, kBob, kAnn, kBob});
  EXPECT_EQ(run.failures, 0) << run.failed;
  std::string bank = box_.Read("c/Data/Team").value_or("");
  for (int process = 0; process < 4; ++process) {
    for (int round = 0; round < kRounds; ++round) {
      std::string key = "p" + std::to_string(process) + "r" + std::to_string(round);
      EXPECT_NE(bank.find(key + "=x\r\n"), std::string::npos) << key;
    }
  }
}

// A member who may not write the databank (its bits give the group reading only) changes
// nothing, even though the folder would let them rename a file over it.
TEST_F(SharedFilesTest, AUserWhoMayNotWriteTheDatabankChangesNothing) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("acting as other users needs root");
  ShareWithTheTeam();
  box_.Write("c/Data/Team", "k=0\r\n");
  Chown("c/Data/Team", kAnn.user, kTeam);
  Chmod("c/Data/Team", 0644);
  sandbox::KytRun bob = RunKytAs(box_, kBob, {"set", "C:\\Data\\Team", "k", "1"});
  EXPECT_EQ(bob.status, 3);
  EXPECT_NE(bob.err.find("it is read-only"), std::string::npos) << bob.err;
  EXPECT_EQ(box_.Read("c/Data/Team"), "k=0\r\n");
  EXPECT_EQ(Stat("c/Data/Team").st_uid, kAnn.user);
}

}  // namespace
