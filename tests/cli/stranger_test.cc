// kyt against a second local user and against maintenance that runs beside it: nobody who
// may not write a file can change, delay or lose its changes, and clean-swaps never removes
// a swap file in use. Real processes; those of other users where the suite runs as root,
// and bind mounts and a small tmpfs where the system lets the suite make them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/skip.h"

namespace {

using sandbox::Account;
using sandbox::kAnn;
using sandbox::kBob;
using sandbox::kEve;
using sandbox::kTeam;
using sandbox::RunKyt;
using sandbox::RunKytAs;

// The name that earlier versions gave the lock file of the file at the real host path real:
// "LCK.", its bare name in upper case, ".", an FNV-1a hash of the path in upper case, in hex.
std::string FormerLockName(const std::string& real) {
  std::string upper = real;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : upper) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(hash));
  return "LCK." + upper.substr(upper.rfind('/') + 1, 64) + "." + hex;
}

class StrangerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (pid_t pid : holders_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }

  void Chmod(std::string_view relative, mode_t mode) {
    ASSERT_EQ(::chmod(box_.Host(relative).c_str(), mode), 0) << relative;
  }
  void Chown(std::string_view relative, const Account& account) {
    ASSERT_EQ(::chown(box_.Host(relative).c_str(), account.user, account.group), 0) << relative;
  }
  mode_t Mode(std::string_view relative) {
    struct stat info = {};
    ::lstat(box_.Host(relative).c_str(), &info);
    return info.st_mode & 07777;
  }

  // Opens the sandbox to every user, and shares the system directory and the folder of the
  // data as /tmp is shared.
  void ShareTheSystemDirectory() {
    for (const char* folder : {"", "c", "c/Program", "work", "home"}) {
      box_.MakeDirectory(folder);
      Chmod(folder, 0755);
    }
    for (const char* folder : {"c/Temp", "c/Data"}) {
      box_.MakeDirectory(folder);
      Chmod(folder, 01777);
    }
  }

  // A process of account's that makes the file below the root with mode (or opens it, when
  // it is there), takes the lock of the system on it as our guard would, and holds it until
  // the test ends.
  void HoldAs(const Account& account, const std::string& relative, mode_t mode) {
    std::string path = box_.Host(relative);
    std::string marker_name = "held." + std::to_string(holders_.size());
    box_.Write(marker_name, "");  // made here: another user may not make files at the root
    Chmod(marker_name, 0666);
    std::string ready = box_.Host(marker_name);
    pid_t pid = ::fork();
    if (pid == 0) {
      if (!sandbox::Become(account)) ::_exit(1);
      ::umask(0);
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT, mode);
      struct flock whole = {};
      whole.l_type = F_WRLCK;
      bool held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
      int marker = ::open(ready.c_str(), O_WRONLY);
      if (marker >= 0 && ::write(marker, held ? "y" : "n", 1) == 1) ::close(marker);
      for (;;) ::pause();
    }
    holders_.push_back(pid);
    ASSERT_EQ(box_.AwaitContent(marker_name), "y") << relative;
  }

  // Mounts what mount says, or says why the test cannot run.
  bool Mount(const char* source, const std::string& target, const char* type, unsigned long flags,
             const char* options) {
    if (::mount(source, target.c_str(), type, flags, options) != 0) return false;
    mounts_.push_back(target);
    return true;
  }

  // Writers side by side, as accounts says where it names them, half naming the databank
  // one way and half the other. Each replaces a key of its own over and over and adds new
  // keys; a change made without the lock would undo others. Returns how many changes the
  // databank at relative lacks afterwards.
  int LostAmongWriters(const std::string& one_name, const std::string& other_name,
                       const std::string& relative,
                       const std::vector<std::optional<Account>>& accounts) {
    constexpr int kWriters = 4, kRounds = 10;
    sandbox::SideBySide run = sandbox::RunKytSideBySide(
        box_, kWriters,
        [&](int process, int round, const std::string&) -> std::vector<std::string> {
          if (round >= 2 * kRounds) return {};
          std::string bank = process % 2 == 0 ? one_name : other_name;
          std::string me = "p" + std::to_string(process);
          if (round % 2 == 0) return {"set", bank, me, std::to_string(round / 2)};
          return {"set", bank, me + "r" + std::to_string(round / 2), "x"};
        },
        accounts);
    EXPECT_EQ(run.failures, 0) << run.failed;
    std::string bank = box_.Read(relative).value_or("");
    int lost = 0;
    for (int process = 0; process < kWriters; ++process) {
      std::string me = "p" + std::to_string(process);
      lost += bank.find(me + "=" + std::to_string(kRounds - 1) + "\r\n") == std::string::npos;
      for (int round = 0; round < kRounds; ++round) {
        lost += bank.find(me + "r" + std::to_string(round) + "=x\r\n") == std::string::npos;
      }
    }
    return lost;
  }

  sandbox::Sandbox box_;
  std::vector<pid_t> holders_;
  std::vector<std::string> mounts_;
};

// Whatever a stranger makes, links or locks at the names that lock and swap files had in the
// shared system directory, the victim's changes all go through at once.
TEST_F(StrangerTest, AStrangersFilesAtLockAndSwapNamesChangeAndDelayNothing) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("acting as other users needs root");
  ShareTheSystemDirectory();
  box_.Write("c/Data/Team", "k=0\r\n");
  box_.Write("c/Data/q.POF", "---h\r\none\r\n");
  box_.Write("c/Data/Mine", "mine\r\n");
  for (const char* file : {"c/Data/Team", "c/Data/q.POF", "c/Data/Mine"}) {
    Chown(file, kAnn);
    Chmod(file, 0600);
  }
  for (const char* file : {"c/Data/Team", "c/Data/q.POF"}) {
    HoldAs(kEve, "c/Temp/" + FormerLockName(box_.Host(file)), 0666);
  }
  HoldAs(kEve, "c/Temp/DSP.Team.1.TMP", 0600);
  ASSERT_EQ(::symlink(box_.Host("c/Data/Mine").c_str(), box_.Host("c/Temp/DSP.Team.2.TMP").c_str()),
            0);
  ASSERT_EQ(::lchown(box_.Host("c/Temp/DSP.Team.2.TMP").c_str(), kEve.user, kEve.group), 0);
  box_.SetEnv("KYT_LOCK_WAIT_MS", "3000");  // a guard held off by the stranger would end in 3

  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"set", "C:\\Data\\Team", "k", "1"}, ""},
      {{"set", "C:\\Data\\Team", "new", "1"}, ""},
      {{"serial", "append", "C:\\Data\\Team", "L", "v"}, ""},
      {{"remove", "C:\\Data\\Team", "new"}, ""},
      {{"entry", "write", "C:\\Data\\q.POF", "two"}, ""},
      {{"entry", "take", "C:\\Data\\q.POF"}, "one\r\n"},
  };
  for (const Case& c : cases) {
    sandbox::KytRun run = RunKytAs(box_, kAnn, c.args);
    EXPECT_EQ(run.status, 0) << c.args[0] << " " << c.args[1] << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
  }
  EXPECT_EQ(box_.Read("c/Data/Team"), "k=1\r\nL1=v\r\n");
  EXPECT_EQ(Mode("c/Data/Team"), 0600u);
  EXPECT_EQ(box_.Read("c/Data/Mine"), "mine\r\n") << "nothing written through the link";
}

// What another user plants in the shared system directory as an entry swap file, or beside a
// file as its copy, is never put where the family reads: clean-swaps keeps it and says why.
TEST_F(StrangerTest, AStrangersSwapFilesAreNeverPutBack) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("acting as other users needs root");
  ShareTheSystemDirectory();
  box_.Write("c/Data/q.POF", "---h\r\nmine\r\n");
  box_.Write("c/FileLoc", "Prog interface=C:\\Data\\q.POF\r\n");
  for (const char* planted : {"c/Temp/CFP.q.POF.1.1.TMP", "c/Data/Bank.~1"}) {
    box_.Write(planted, "---h1\r\nx\r\n---h2\r\nSET SOURCE = 10.0.0.9\r\nshutdown\r\n");
    Chown(planted, kEve);
    ASSERT_EQ(::utime(box_.Host(planted).c_str(), nullptr), 0);
  }
  sandbox::KytRun clean = RunKyt(box_, {"clean-swaps", "0"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_NE(clean.err.find("kept C:\\Temp\\CFP.q.POF.1.1.TMP: it belongs to another user"),
            std::string::npos)
      << clean.err;
  EXPECT_EQ(box_.Read("c/Data/q.POF"), "---h\r\nmine\r\n");
  EXPECT_FALSE(box_.Exists("c/Data/Bank")) << "no databank made of a stranger's copy";
  EXPECT_TRUE(box_.Exists("c/Temp/CFP.q.POF.1.1.TMP"));
}

// A hard link at a former lock name makes no file wider: nothing of ours touches what lies
// there but clean-swaps, which leaves a file that has another name alone.
TEST_F(StrangerTest, AHardLinkAtAFormerLockNameKeepsItsMode) {
  box_.Write("c/Data/Bank", "k=0\r\n");
  Chmod("c/Data/Bank", 0644);
  box_.Write("c/Data/Secret", "secret\r\n");
  Chmod("c/Data/Secret", 0600);
  box_.MakeDirectory("c/Temp");
  std::string lock_name = "c/Temp/" + FormerLockName(box_.Host("c/Data/Bank"));
  ASSERT_EQ(::link(box_.Host("c/Data/Secret").c_str(), box_.Host(lock_name).c_str()), 0);
  EXPECT_EQ(RunKyt(box_, {"set", "C:\\Data\\Bank", "k", "1"}).status, 0);
  EXPECT_EQ(RunKyt(box_, {"clean-swaps", "0"}).out, "");
  EXPECT_EQ(Mode("c/Data/Secret"), 0600u);
  EXPECT_EQ(box_.Read("c/Data/Secret"), "secret\r\n");
  EXPECT_TRUE(box_.Exists(lock_name));
}

// A slow replace beside clean-swaps run over and over: by the databank's real name with two
// cleaners at once, and through a link of another name. The swap file that a replace writes
// is locked by its writer from its creation, so no cleaner ever removes it, and the databank
// keeps every line.
TEST_F(StrangerTest, CleanSwapsBesideASlowReplaceLosesNothing) {
  constexpr int kLines = 150000;
  constexpr int kReplaces = 12;
  std::string big;
  for (int i = 0; i < kLines; ++i) big += "line" + std::to_string(i) + "=some value\r\n";
  box_.Write("c/Real/Big", big + "k=start\r\n");
  ASSERT_EQ(::symlink("Real/Big", box_.Host("c/Alias").c_str()), 0);
  struct Case {
    const char* name;
    int cleaners;
  } cases[] = {{"C:\\Real\\Big", 2}, {"C:\\Alias", 1}};
  for (const Case& c : cases) {
    box_.Remove("done");
    sandbox::Sandbox& box = box_;
    std::string name = c.name;
    sandbox::SideBySide run = sandbox::RunKytSideBySide(
        box_, 1 + c.cleaners,
        [&box, name](int process, int round, const std::string&) -> std::vector<std::string> {
          if (process > 0) {
            if (box.Exists("done")) return {};
            return {"clean-swaps", "0"};
          }
          if (round == kReplaces) {
            box.Write("done", "1");
            return {};
          }
          return {"set", name, "k", std::to_string(round)};
        });
    EXPECT_EQ(run.failures, 0) << c.name << ": " << run.failed;
    std::string after = box_.Read("c/Real/Big").value_or("");
    EXPECT_TRUE(after == big + "k=" + std::to_string(kReplaces - 1) + "\r\n")
        << c.name << ": " << after.size() << " bytes, "
        << std::count(after.begin(), after.end(), '\n') << " lines";
    EXPECT_EQ(box_.List("c/Temp"), std::vector<std::string>{}) << c.name;
  }
}

// A file that root changed and then opened to everyone is guarded for every writer: each of
// them may write it, so each may take its lock.
TEST_F(StrangerTest, AFileOpenedToEveryoneIsGuardedForEveryWriter) {
  if (::geteuid() != 0) PATHWARDEN_SKIP("acting as other users needs root");
  ShareTheSystemDirectory();
  ASSERT_EQ(::chown(box_.Host("c/Data").c_str(), 0, kTeam), 0);
  Chmod("c/Data", 02775);  // the team's folder, in which they may replace files
  box_.Write("c/Data/Team", "k=0\r\n");
  Chmod("c/Data/Team", 0644);
  ASSERT_EQ(RunKyt(box_, {"set", "C:\\Data\\Team", "k", "1"}).status, 0);
  Chmod("c/Data/Team", 0666);
  EXPECT_EQ(
      LostAmongWriters("C:\\Data\\Team", "C:\\Data\\Team", "c/Data/Team", {kAnn, kBob, kAnn, kBob}),
      0);
}

// One folder reached as two drives, one of them a bind mount of the other: one file, so one
// lock, whatever path leads to it.
TEST_F(StrangerTest, OneFolderThroughABindMountMeetsOneLock) {
  box_.Write("c/Work/Team", "start=1\r\n");
  box_.MakeDirectory("bound");
  if (!Mount(box_.Host("c/Work").c_str(), box_.Host("bound"), nullptr, MS_BIND, nullptr)) {
    PATHWARDEN_SKIP("a bind mount needs root and a system that lets the suite mount");
  }
  box_.SetEnv("KYT_DRIVE_D", box_.Host("bound"));
  EXPECT_EQ(LostAmongWriters("C:\\Work\\Team", "D:\\Team", "c/Work/Team", {}), 0);
}

// A system directory that can take no new file: appends need none, so they stay guarded
// and side by side serial appends still take every index once.
TEST_F(StrangerTest, ASystemDirectoryWithoutRoomStillGuardsAppends) {
  box_.MakeDirectory("c/Temp");
  if (!Mount("tmpfs", box_.Host("c/Temp"), "tmpfs", 0, "size=64k,nr_inodes=1")) {
    PATHWARDEN_SKIP("a tmpfs needs root and a system that lets the suite mount");
  }
  ASSERT_EQ(::open(box_.Host("c/Temp/x").c_str(), O_WRONLY | O_CREAT, 0600), -1)
      << "no inode is left";
  constexpr int kAppenders = 4, kAppends = 15;
  sandbox::SideBySide run = sandbox::RunKytSideBySide(
      box_, kAppenders, [](int process, int round, const std::string&) -> std::vector<std::string> {
        if (round >= kAppends) return {};
        return {"serial", "append", "C:\\List", "Member",
                "p" + std::to_string(process) + "r" + std::to_string(round)};
      });
  EXPECT_EQ(run.failures, 0) << run.failed;
  std::string list = box_.Read("c/List").value_or("");
  std::set<std::string> keys;
  int lines = 0;
  for (std::size_t at = 0; at < list.size(); ++lines) {
    std::size_t end = list.find("\r\n", at);
    keys.insert(list.substr(at, list.find('=', at) - at));
    at = end == std::string::npos ? list.size() : end + 2;
  }
  EXPECT_EQ(lines, kAppenders * kAppends) << list;
  EXPECT_EQ(static_cast<int>(keys.size()), lines) << "no index taken twice: " << list;
}

}  // namespace
