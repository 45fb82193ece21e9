// The guard among our own processes: every read-modify-write of a shared file runs under an
// exclusive lock of the operating system, so that no two of our processes interleave on it.
// Programs of the family that take no lock are not held back; the files stay as they are.
#ifndef PLATFORM_FILE_GUARD_H_
#define PLATFORM_FILE_GUARD_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace platform {

// How long a guard waits for a lock that another process holds, in milliseconds, unless the
// variable KYT_LOCK_WAIT_MS says otherwise: long enough that only a stuck holder outlasts it.
inline constexpr int kLockWaitMs = 30000;

// Holds the lock of the file at path (a Windows path) from construction to destruction. The
// lock lies on a lock file in lock_directory (the system directory), named after the real
// file without regard to letter case, so that it survives the file's replacement by rename
// and every process of ours that names the file, in any case, through links or another
// drive, meets the same lock. The lock file is as writable as the file it guards. Re-entrant
// within the process: a guard taken while another guard of the same file is alive passes
// at once. When another process holds the lock for the whole wait, the guard is refused and
// the operation changes nothing: going on would let the holder, once it resumes, undo what
// this one wrote. When no lock can be had at all (no lock file can be made), the operation
// goes on unguarded, as the family's programs always have. Either way the notice (when one
// is set) hears of it once; a refused guard also records kNotTaken for path in the last
// outcome (platform/last_outcome.h).
class FileGuard {
 public:
  FileGuard(std::string_view lock_directory, std::string_view path);
  ~FileGuard();
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;

  // False when the operation runs without the lock.
  bool held() const { return held_; }
  // True when another process held the lock for the whole wait: the operation must then
  // change nothing.
  bool refused() const { return refused_; }

 private:
  std::string key_;
  bool held_ = false;
  bool refused_ = false;
};

// Why a guard has no lock.
enum class LockProblem {
  kBusy,        // another process held the lock for the whole wait: nothing is changed
  kNoLockFile,  // the lock file could not be made or locked: the change goes on unguarded
};

// Called with the file's path whenever a guard has no lock. The library itself reports
// nothing; a program that wants to tell its user sets this. nullptr unsets.
using LockNotice = void (*)(std::string_view path, LockProblem why);
void SetLockNotice(LockNotice notice);

// The name, without directory, of the lock file of the file at path: "LCK.", the real file's
// bare name in upper case (at most 64 characters of it), ".", a hash of the real file's host
// path in upper case, in hex. "" when the path cannot be mapped to the host.
std::string LockFileName(std::string_view path);

// The prefix of the names of every lock file whose file has the bare name: "LCK." and the
// bare name in upper case, cut as LockFileName cuts it, and ".".
std::string LockFilePrefix(std::string_view bare_name);

// The locks of every file of ours whose bare name is bare_name, taken without waiting and held
// while the object lives, so that a swap file of such a file can be judged unused: a process
// of ours that uses a swap file holds its file's lock.
class NameLocks {
 public:
  NameLocks(std::string_view lock_directory, std::string_view bare_name);
  ~NameLocks();
  NameLocks(const NameLocks&) = delete;
  NameLocks& operator=(const NameLocks&) = delete;

  // False when another process holds one of the locks, or the lock files cannot be listed.
  bool all_held() const { return all_held_; }

 private:
  std::vector<std::unique_ptr<FileLock>> locks_;
  bool all_held_ = true;
};

// Removes the lock files in lock_directory (a Windows path) that were made at least
// min_age_seconds ago and that no process holds, each while holding its lock, so that a
// process waiting for it takes the new one at its name instead. Returns their names, in
// the order of the directory's listing. One lock file per file ever changed would otherwise
// pile up for good; one that is removed is made again when next needed.
std::vector<std::string> RemoveIdleLockFiles(std::string_view lock_directory,
                                             std::int64_t min_age_seconds);

}  // namespace platform

#endif  // PLATFORM_FILE_GUARD_H_
