// Names that vanish for a moment on a remote file system: the backend asks again before it
// believes "not found" there, and believes it at once on a local disk. A shim under the
// backend plays the file system: it answers "not found" (or "stale") to the first asks for
// one file and the truth after them.
#include "platform/posix/vanishing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"
#include "tests/support/sandbox.h"

namespace platform::posix {
namespace {

// The shim's state: the file it plays with, how many of the next stats and opens of it
// vanish and with which error, how many of each it was asked, and whether its folder counts as
// remote.
struct Shim {
  std::string path;
  int error = ENOENT;
  bool remote = true;
  int stats_vanishing = 0;
  int opens_vanishing = 0;
  int stats = 0;
  int opens = 0;
};
Shim shim;

// Whether an ask of path vanishes, counting it in asks; errno is set when it does.
bool Vanishes(const char* path, int* vanishing, int* asks) {
  if (shim.path != path) return false;
  ++*asks;
  if (*vanishing == 0) return false;
  --*vanishing;
  errno = shim.error;
  return true;
}

int ShimStat(const char* path, struct stat* info) {
  return Vanishes(path, &shim.stats_vanishing, &shim.stats) ? -1 : ::stat(path, info);
}

int ShimOpen(const char* path, int flags) {
  return Vanishes(path, &shim.opens_vanishing, &shim.opens) ? -1 : ::open(path, flags);
}

bool ShimRemote(const std::string&) { return shim.remote; }

class VanishingTest : public ::testing::Test {
 protected:
  VanishingTest() : system_(ReplaceSteadyCalls({ShimStat, ShimOpen, ShimRemote})) {
    box_.Write("c/Data/q", "k=v\r\n");
    shim = Shim{box_.Host("c/Data/q")};
  }
  ~VanishingTest() override { ReplaceSteadyCalls(system_); }

  sandbox::Sandbox box_;
  SteadyCalls system_;
};

struct Case {
  const char* name;
  int vanishing;  // the asks that find nothing
  int error;
  bool remote;
  bool found;
  int asks;  // the asks made
};

// Readies the shim for a case in which stats vanish (stat) or opens do.
void Ready(const Case& c, bool stat) {
  shim.error = c.error;
  shim.remote = c.remote;
  shim.stats_vanishing = stat ? c.vanishing : 0;
  shim.opens_vanishing = stat ? 0 : c.vanishing;
  shim.stats = shim.opens = 0;
}

TEST_F(VanishingTest, StatAsksARemoteFileSystemAgainTwiceAtMost) {
  const Case cases[] = {
      {"found at once", 0, ENOENT, true, true, 1},
      {"absent to one ask", 1, ENOENT, true, true, 2},
      {"absent to two asks", 2, ENOENT, true, true, 3},
      {"stale to two asks", 2, ESTALE, true, true, 3},
      {"absent to three asks: absent", 3, ENOENT, true, false, 3},
      {"a local disk is believed at once", 1, ENOENT, false, false, 1},
  };
  for (const Case& c : cases) {
    Ready(c, true);
    std::optional<FileInfo> info = CurrentBackend().Stat(shim.path);
    ASSERT_TRUE(info.has_value()) << c.name;
    EXPECT_EQ(info->kind == FileKind::kFile, c.found) << c.name;
    EXPECT_EQ(shim.stats, c.asks) << c.name;
  }
}

// An open that finds nothing while a stat finds the name meets a file being replaced: it is
// tried again, for about 100 ms (ten opens) at most.
TEST_F(VanishingTest, OpenAsksARemoteFileSystemAgainWhileTheNameIsThere) {
  const Case cases[] = {
      {"opened at once", 0, ENOENT, true, true, 1},
      {"absent to four opens", 4, ENOENT, true, true, 5},
      {"stale to four opens", 4, ESTALE, true, true, 5},
      {"absent to ten opens: not opened", 10, ENOENT, true, false, 10},
      {"a local disk is believed at once", 1, ENOENT, false, false, 1},
  };
  for (const Case& c : cases) {
    Ready(c, false);
    std::unique_ptr<ReadableFile> file;
    EXPECT_EQ(CurrentBackend().OpenRead(shim.path, &file) == Outcome::kOk, c.found) << c.name;
    EXPECT_EQ(shim.opens, c.asks) << c.name;
  }
}

}  // namespace
}  // namespace platform::posix
