// Databanks on a file system served through FUSE, as a folder on another machine is served
// through NFS or SMB: a name that a writer renames a file over can look absent for a moment
// there. Writers and readers side by side lose nothing and never find the databank absent.
// The drive is a bindfs passthrough of a folder in the sandbox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/skip.h"

namespace {

// A bindfs mount of the sandbox's folder c/ at mnt/, made for the test and taken down after.
class RemoteFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/bindfs", X_OK) != 0) PATHWARDEN_SKIP("bindfs is not installed");
    if (::access("/dev/fuse", R_OK | W_OK) != 0) PATHWARDEN_SKIP("/dev/fuse cannot be used here");
    box_.MakeDirectory("c/Temp");
    box_.MakeDirectory("mnt");
    std::string mount = "bindfs '" + box_.Host("c") + "' '" + box_.Host("mnt") + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) PATHWARDEN_SKIP("bindfs could not mount a folder here");
    mounted_ = true;
    box_.SetEnv("KYT_DRIVE_C", box_.Host("mnt"));
  }
  void TearDown() override {
    if (!mounted_) return;
    std::string unmount = "fusermount -u '" + box_.Host("mnt") + "' 2>/dev/null";
    EXPECT_EQ(std::system(unmount.c_str()), 0);
  }

  sandbox::Sandbox box_;
  bool mounted_ = false;
};

TEST_F(RemoteFolderTest, WritersAndReadersSideBySideLoseNothingAndFindTheDatabank) {
  box_.Write("c/Bank", "start=1\r\n");
  constexpr int kWriters = 4;
  constexpr int kReaders = 3;
  constexpr int kRounds = 40;
  sandbox::SideBySide run = sandbox::RunKytSideBySide(
      box_, kWriters + kReaders,
      [](int process, int round, const std::string&) -> std::vector<std::string> {
        if (round >= kRounds) return {};
        if (process >= kWriters) return {"query", "C:\\Bank", "start"};
        return {"set", "C:\\Bank", "p" + std::to_string(process), std::to_string(round)};
      });
  EXPECT_EQ(run.failures, 0) << run.failed;
  std::string all_found;
  for (int round = 0; round < kRounds; ++round) all_found += "1\n";
  for (int reader = kWriters; reader < kWriters + kReaders; ++reader) {
    EXPECT_EQ(run.outputs[reader], all_found) << "reader " << reader << " found it absent";
  }
  std::string bank = box_.Read("c/Bank").value_or("");
  for (int writer = 0; writer < kWriters; ++writer) {
    std::string last = "p" + std::to_string(writer) + "=" + std::to_string(kRounds - 1) + "\r\n";
    EXPECT_NE(bank.find(last), std::string::npos) << last << bank;
  }
}

}  // namespace
