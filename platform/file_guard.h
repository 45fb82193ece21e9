// The guard among our own processes: every read-modify-write of a shared file runs under an
// exclusive lock of the operating system on the file itself, so that no two of our processes
// interleave on it. Programs of the family that take no lock are not held back; the files
// stay as they are.
//
// The lock lies on the open file, never on a name in a folder that others may write: only
// whoever may write a file can hold its lock, so nobody else can make our writers wait, go
// unguarded or lose a change, and every name of one file (links, drive letters, case, host
// paths) meets the one lock. Nothing is made for it: no lock file.
#ifndef PLATFORM_FILE_GUARD_H_
#define PLATFORM_FILE_GUARD_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace platform {

// How long a guard waits for a lock that another process holds, in milliseconds, unless the
// variable KYT_LOCK_WAIT_MS says otherwise: long enough that only a stuck holder outlasts it.
inline constexpr int kLockWaitMs = 30000;

struct HeldLock;

// What a guard does when no file is at its path: leave it so, for an operation that only
// changes what is there, or make the file empty, for one that would create it.
enum class IfAbsent { kLeave, kCreate };

// Holds the lock of the file at path (a Windows path) from construction to destruction. The
// guard opens the file for writing (making it when absent and if_absent says so, as the
// operation would), locks that open file, and then checks that path still leads to it: when
// another process replaced the file meanwhile, it lets go and starts again on the file at
// the name now. Re-entrant within the process: a guard taken while another guard of the same
// file is alive passes at once, and a file that this process puts in place of a guarded one
// (Swap::Replace) keeps the guard. When another process holds the lock for the whole wait,
// or the file may not be written or cannot be reached, the guard is refused and the
// operation changes nothing: going on would let the holder, once it resumes, undo what this
// one wrote. The last outcome (platform/last_outcome.h) then says why. Only where the file
// system keeps no locks does the operation go on unguarded, as the family's programs always
// have. Either way the notice (when one is set) hears of it once.
class FileGuard {
 public:
  FileGuard(std::string_view path, IfAbsent if_absent);
  ~FileGuard();
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;

  // False when the operation runs without the lock.
  bool held() const;
  // True when the operation must change nothing.
  bool refused() const { return refused_; }
  // True when a file was at path when the first guard of it in this process was taken, and
  // was not made by that guard: the operation finds the file as it stood. False for a file
  // that is absent (a guard without may_create then holds nothing, and the operation must
  // change nothing), or that the guard made empty for the operation to fill.
  bool existed() const;

 private:
  HeldLock* held_lock_ = nullptr;  // null when refused, or absent without may_create
  bool refused_ = false;
};

// Why a guard has no lock.
enum class LockProblem {
  kBusy,    // another process held the lock for the whole wait: nothing is changed
  kNoLock,  // the file system keeps no locks: the change goes on unguarded
};

// Called with the file's path whenever a guard has no lock. The library itself reports
// nothing; a program that wants to tell its user sets this. nullptr unsets.
using LockNotice = void (*)(std::string_view path, LockProblem why);
void SetLockNotice(LockNotice notice);

// For swap files that take a guarded file's place: the id of the file at host_path when a
// guard of this process holds its lock.
std::optional<FileId> HeldFileAt(const std::string& host_path);

// Gives the guards of the file replaced the lock of the file that replaced it, lock, which
// lies at its name now; the replaced file's lock is released. Any process of ours that opens
// the name meets lock, held here since before the rename; one that was waiting for the
// replaced file finds it gone from the name when it gets it, and starts again.
void HandOverLock(FileId replaced, std::unique_ptr<FileLock> lock);

}  // namespace platform

#endif  // PLATFORM_FILE_GUARD_H_
