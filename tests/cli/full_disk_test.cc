// kyt on a disk that fills up under it: every command that appends a line writes it whole or
// not at all, and says why it did not. A small tmpfs stands in for the disk, filled to its
// last page, so that a line fits only in part, as it does on a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/kyt_runner.h"
#include "tests/support/sandbox.h"
#include "tests/support/skip.h"

namespace {

using sandbox::RunKyt;

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.MakeDirectory("c/Full");
    mounted_ = ::mount("tmpfs", box_.Host("c/Full").c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  void TearDown() override {
    if (mounted_) ::umount2(box_.Host("c/Full").c_str(), MNT_DETACH);
  }

  // Takes every page of the disk that is left with a file of its own, so that a write past
  // the pages that the files hold now fails for want of room.
  void Fill() {
    int fd = ::open(box_.Host("c/Full/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    std::string page(4096, 'f');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    while (::write(fd, page.data(), 1) > 0) {
    }
    ::close(fd);
  }

  sandbox::Sandbox box_;
  bool mounted_ = false;
};

// Each command's file holds a part of a page, so that a line of 300 bytes fits only in part.
TEST_F(FullDiskTest, AnAppendThatTheDiskCannotTakeWholeLeavesTheFileAsItWas) {
  if (!mounted_) PATHWARDEN_SKIP("a tmpfs needs root and a system that lets the suite mount");
  const std::string filling = "k=" + std::string(3900, 'x') + "\r\n";
  const std::string value(300, 'v');
  box_.Write("c/FileLoc", "STATUS=C:\\Full\\STATUS\r\nKYTC PO Input=C:\\Full\\PO.POF\r\n");
  struct Case {
    const char* file;  // below c/Full
    std::vector<std::string> args;
  } cases[] = {
      {"bank", {"set", "C:\\Full\\bank", "new", value}},
      {"bank", {"serial", "append", "C:\\Full\\bank", "List", value}},
      {"bank", {"serial", "add", "C:\\Full\\bank", "List", value, "7"}},
      {"q.POF", {"entry", "write", "C:\\Full\\q.POF", value}},
      {"events.log", {"log", "C:\\Full\\events.log", value}},
      {"PO.POF", {"send", "10.0.0.1", "10.0.0.2", value}},
      {"STATUS", {"status", "set", "Editor", "Note", value}},
  };
  for (const Case& c : cases) {
    std::string file = std::string("c/Full/") + c.file;
    box_.Remove("c/Full/filler");
    box_.Write(file, filling);
    Fill();
    sandbox::KytRun run = RunKyt(box_, c.args);
    std::string label = c.args[0] + " " + c.args[1];
    EXPECT_EQ(run.status, 3) << label << ": " << run.err;
    EXPECT_NE(run.err.find("the disk is full"), std::string::npos) << label << ": " << run.err;
    EXPECT_TRUE(box_.Read(file) == filling) << label << ": " << box_.Read(file)->size() << " bytes";
    box_.Remove(file);
  }
}

}  // namespace
