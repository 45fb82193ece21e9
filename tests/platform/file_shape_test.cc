// Files as people keep them on a POSIX host: a replace keeps the file's access bits, owner,
// group, access list and extended attributes; new content never lies open to more users
// than the old; a link at the name is followed and stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/swap_file.h"
#include "tests/support/sandbox.h"
#include "tests/support/skip.h"

namespace platform {
namespace {

// Each test gets its own sandbox in box_. Its Host turns a path under the sandbox into a host
// path, and "c/Bank" there is the file the tests name C:\Bank.
class FileShapeTest : public ::testing::Test {
 protected:
  // Writes the swap file as the databank's replace does and puts it over target.
  bool ReplaceWith(std::string_view content, std::string_view target) {
    std::unique_ptr<Swap> swap;
    // The swap opens under file number 1, so the writes and the close below go to it. The content
    // is written and closed under that number before Replace puts it over the target.
    EXPECT_EQ(Swap::Create(1, "C:\\Temp\\DSP.1.TMP", &swap), CreateResult::kCreated);
    EXPECT_EQ(Mode("c/Temp/DSP.1.TMP"), 0600u) << "new content is its owner's alone";
    EXPECT_TRUE(WriteBytes(1, content));
    EXPECT_TRUE(Close(1));
    // A failed Create leaves swap empty, and this check then returns false instead of calling
    // through a null pointer.
    return swap && swap->Replace(target);
  }

  struct stat Stat(std::string_view relative) {
    struct stat info = {};
    // lstat does not follow links, so a link at the name reports itself; the link test relies on
    // this to see that the link stays.
    EXPECT_EQ(::lstat(box_.Host(relative).c_str(), &info), 0) << relative;
    return info;
  }
  // Masking with 07777 keeps the access bits plus setuid, setgid and sticky and drops the
  // file-type bits: a regular file's 0100640 gives 0640.
  std::uint32_t Mode(std::string_view relative) { return Stat(relative).st_mode & 07777; }

  sandbox::Sandbox box_;
};

TEST_F(FileShapeTest, AReplaceKeepsTheAccessBits) {
  // Every mode but the first differs from the swap file's own 0600, so a replace that kept the
  // swap's bits would fail the mode check below.
  for (mode_t mode : {0600, 0640, 0660, 0604, 0664, 0750}) {
    // The file is written again on each round, so each mode starts from the old content.
    box_.Write("c/Bank", "secret=pw\r\n");
    ASSERT_EQ(::chmod(box_.Host("c/Bank").c_str(), mode), 0);
    EXPECT_TRUE(ReplaceWith("secret=new\r\n", "C:\\Bank")) << std::oct << mode;
    EXPECT_EQ(box_.Read("c/Bank"), "secret=new\r\n");
    EXPECT_EQ(Mode("c/Bank"), mode) << std::oct << mode;
  }
}

TEST_F(FileShapeTest, ANewFileTakesTheUsualBits) {
  // The mask can only be read by setting it, so it is set to 0 and put back at once; with a mask
  // of 022 a new file should get 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_TRUE(ReplaceWith("k=v\r\n", "C:\\Fresh"));
  EXPECT_EQ(Mode("c/Fresh"), 0666u & ~mask);
}

TEST_F(FileShapeTest, RootKeepsTheOwnerAndGroup) {
  // chown to another user fails without root, so the test is skipped instead.
  if (::geteuid() != 0) PATHWARDEN_SKIP("giving a file to another user needs root");
  box_.Write("c/Bank", "k=1\r\n");
  ASSERT_EQ(::chown(box_.Host("c/Bank").c_str(), 41001, 41000), 0);
  ASSERT_EQ(::chmod(box_.Host("c/Bank").c_str(), 0640), 0);
  EXPECT_TRUE(ReplaceWith("k=2\r\n", "C:\\Bank"));
  struct stat info = Stat("c/Bank");
  EXPECT_EQ(info.st_uid, 41001u);
  EXPECT_EQ(info.st_gid, 41000u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The access list is the extended attribute system.posix_acl_access: version 2, then
// entries of tag, permissions and id. This one also lets user 41001 read.
std::string AccessList() {
  std::string list;
  auto put = [&](std::uint32_t value, int bytes) {
    // Bytes go low first: put(2, 4) appends 02 00 00 00. Each entry takes 2+2+4 = 8 bytes, so the
    // list is 4 + 5*8 = 44 bytes.
    for (int i = 0; i < bytes; ++i) list.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put(2, 4);
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  for (Entry entry : {Entry{0x01, 6, 0xffffffff}, Entry{0x02, 4, 41001}, Entry{0x04, 4, 0xffffffff},
                      Entry{0x10, 4, 0xffffffff}, Entry{0x20, 0, 0xffffffff}}) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return list;
}

TEST_F(FileShapeTest, AReplaceKeepsTheAccessListAndExtendedAttributes) {
  box_.Write("c/Bank", "k=1\r\n");
  std::string path = box_.Host("c/Bank");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  std::string list = AccessList();
  // If either attribute cannot be set, the test is skipped rather than failed. errno comes from
  // the call that failed.
  if (::setxattr(path.c_str(), "user.kyt.note", "kept", 4, 0) != 0 ||
      ::setxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
    GTEST_SKIP() << "the file system keeps no extended attributes or access lists: "
                 << std::strerror(errno);
  }
  EXPECT_TRUE(ReplaceWith("k=2\r\n", "C:\\Bank"));
  char value[256];
  ssize_t got = ::getxattr(path.c_str(), "user.kyt.note", value, sizeof value);
  // getxattr gives -1 on failure; clamping to 0 makes the comparison fail on an empty string
  // instead of building one from a negative length.
  EXPECT_EQ(std::string(value, got > 0 ? got : 0), "kept");
  got = ::getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
  EXPECT_EQ(std::string(value, got > 0 ? got : 0), list);
  EXPECT_EQ(Mode("c/Bank"), 0640u);
}

TEST_F(FileShapeTest, AReplaceThroughALinkLandsOnTheRealFile) {
  box_.Write("c/Real/Bank", "k=1\r\n");
  ASSERT_EQ(::chmod(box_.Host("c/Real/Bank").c_str(), 0600), 0);
  // A relative link target is resolved from the link's own folder c, so this link reaches
  // c/Real/Bank.
  ASSERT_EQ(::symlink("Real/Bank", box_.Host("c/Link").c_str()), 0);
  EXPECT_TRUE(ReplaceWith("k=2\r\n", "C:\\Link"));
  EXPECT_TRUE(S_ISLNK(Stat("c/Link").st_mode)) << "the link stays";
  EXPECT_EQ(box_.Read("c/Real/Bank"), "k=2\r\n");
  EXPECT_EQ(Mode("c/Real/Bank"), 0600u);
  // FollowLinks answers in drive-letter form, and a path that is no link comes back unchanged.
  EXPECT_EQ(FollowLinks("C:\\Link"), "C:\\Real\\Bank");
  EXPECT_EQ(FollowLinks("C:\\Real\\Bank"), "C:\\Real\\Bank");

  ASSERT_EQ(::symlink("Nowhere", box_.Host("c/Dangling").c_str()), 0);
  // A replace through a link that leads nowhere fails, and it must not create the file the link
  // names.
  EXPECT_FALSE(ReplaceWith("k=3\r\n", "C:\\Dangling")) << "a link that leads nowhere";
  EXPECT_TRUE(S_ISLNK(Stat("c/Dangling").st_mode));
  EXPECT_FALSE(box_.Exists("c/Nowhere"));
  EXPECT_EQ(FollowLinks("C:\\Dangling"), std::nullopt);
}

}  // namespace
}  // namespace platform
