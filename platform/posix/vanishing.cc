#include "platform/posix/vanishing.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

namespace platform::posix {
namespace {

// The kinds of file system, as statfs(2) names them, that are served from elsewhere.
constexpr std::uint32_t kRemoteKinds[] = {
    0x65735546,  // FUSE
    0x6969,      // NFS
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x517B,      // SMB
};

// The pauses before StatSteady asks again, in microseconds: a busy FUSE server has been seen
// to show a replaced name absent to three asks in a row.
constexpr useconds_t kStatPausesUs[] = {0, 1000};

// The pauses between the asks of OpenSteady, in microseconds: about 100 ms in all.
constexpr useconds_t kOpenPausesUs[] = {0, 500, 1000, 2000, 4000, 8000, 16000, 32000, 36500};

bool Vanished(int error) { return error == ENOENT || error == ESTALE; }

int SystemStat(const char* path, struct stat* info) { return ::stat(path, info); }

int SystemOpen(const char* path, int flags) { return ::open(path, flags); }

SteadyCalls& Calls() {
  static SteadyCalls calls = {SystemStat, SystemOpen, OnRemoteFileSystem};
  return calls;
}

}  // namespace

bool OnRemoteFileSystem(const std::string& path) {
  // Asked of the folder, once: a program looks at many names in few folders, most of them
  // absent (the names a swap file may take), and a folder's kind does not change under it.
  // The answers are kept for a bounded number of folders, shared by the process's threads.
  constexpr std::size_t kFoldersKept = 256;
  static std::mutex mutex;
  static std::map<std::string, bool> remote_folders;
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto known = remote_folders.find(folder);
    if (known != remote_folders.end()) return known->second;
  }
  struct statfs info;
  bool remote = false;
  if (::statfs(folder.c_str(), &info) == 0) {
    for (std::uint32_t kind : kRemoteKinds)
      remote = remote || static_cast<std::uint32_t>(info.f_type) == kind;
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (remote_folders.size() >= kFoldersKept) remote_folders.clear();
  remote_folders.emplace(folder, remote);
  return remote;
}

int StatSteady(const std::string& path, struct stat* info) {
  const SteadyCalls& calls = Calls();
  int result = calls.stat(path.c_str(), info);
  if (result == 0 || !Vanished(errno) || !calls.remote(path)) return result;
  for (useconds_t pause : kStatPausesUs) {
    if (pause > 0) ::usleep(pause);
    result = calls.stat(path.c_str(), info);
    if (result == 0 || !Vanished(errno)) return result;
  }
  errno = ENOENT;
  return result;
}

int OpenSteady(const std::string& path, int flags) {
  const SteadyCalls& calls = Calls();
  int fd = calls.open(path.c_str(), flags);
  if (fd >= 0 || !Vanished(errno) || !calls.remote(path)) return fd;
  for (useconds_t pause : kOpenPausesUs) {
    struct stat info;
    if (StatSteady(path, &info) != 0) {
      errno = ENOENT;
      return -1;
    }
    if (pause > 0) ::usleep(pause);
    fd = calls.open(path.c_str(), flags);
    if (fd >= 0 || !Vanished(errno)) return fd;
  }
  return -1;
}

SteadyCalls ReplaceSteadyCalls(const SteadyCalls& calls) {
  SteadyCalls replaced = Calls();
  Calls() = calls;
  return replaced;
}

}  // namespace platform::posix
