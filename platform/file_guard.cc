#include "platform/file_guard.h"

#include <cstdint>
#include <map>
#include <memory>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/path_map.h"
#include "platform/real_path.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::size_t kNameInLockFile = 64;

// A lock that this process holds, or failed to take, with the number of guards alive on it.
struct HeldLock {
  int guards = 0;
  std::unique_ptr<FileLock> lock;  // null while the guards run unguarded or are refused
  bool refused = false;            // another process held it for the whole wait
};

std::map<std::string, HeldLock>& HeldLocks() {
  static std::map<std::string, HeldLock> held;
  return held;
}

LockNotice notice = nullptr;

int LockWaitMs() {
  std::optional<std::string> wait = CurrentBackend().GetEnv("KYT_LOCK_WAIT_MS");
  if (!wait || wait->empty()) return kLockWaitMs;
  std::optional<std::int32_t> ms = ToInt32(TextValue(*wait));
  return ms && *ms >= 0 ? *ms : kLockWaitMs;
}

// FNV-1a: stable across runs and builds, which a lock name shared by processes needs.
std::uint64_t NameHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The name of the lock file of the file at the real host path real.
std::string LockFileNameOfReal(const std::string& real) {
  // File names match without regard to case, so neither may the lock's name.
  return LockFilePrefix(std::string_view(real).substr(real.find_last_of("/\\") + 1)) +
         HexText(NameHash(UpperCase(real)));
}

// The host path of the lock file of the file at the real host path real; "" when it has
// none.
std::string LockFileHostPath(std::string_view lock_directory, const std::string& real) {
  if (lock_directory.empty() || real.empty()) return std::string();
  std::optional<std::string> directory = HostPath(lock_directory);
  if (!directory) return std::string();
  return *directory + "/" + LockFileNameOfReal(real);
}

// The real host path of the file at path (a Windows path), "" when it cannot be mapped.
std::string RealFile(std::string_view path) {
  if (path.empty()) return std::string();
  std::optional<std::string> host = HostPath(path);
  return host ? RealHostPath(*host) : std::string();
}

}  // namespace

std::string LockFilePrefix(std::string_view bare_name) {
  return "LCK." + UpperCase(bare_name.substr(0, kNameInLockFile)) + ".";
}

std::string LockFileName(std::string_view path) {
  std::string real = RealFile(path);
  return real.empty() ? std::string() : LockFileNameOfReal(real);
}

FileGuard::FileGuard(std::string_view lock_directory, std::string_view path) {
  std::string real = RealFile(path);
  key_ = LockFileHostPath(lock_directory, real);
  HeldLock& held = HeldLocks()[key_];
  bool first = held.guards++ == 0;
  if (first) {
    Outcome taken = key_.empty() ? Outcome::kFailed
                                 : CurrentBackend().Lock(key_, real, LockWaitMs(), &held.lock);
    held.refused = taken == Outcome::kExists;
  }
  held_ = held.lock != nullptr;
  refused_ = held.refused;
  // Every operation that meets a refused guard changes nothing, the nested ones too.
  if (refused_) RecordOutcome(OutcomeKind::kNotTaken, path);
  if (first && !held_ && notice != nullptr) {
    notice(path, refused_ ? LockProblem::kBusy : LockProblem::kNoLockFile);
  }
}

FileGuard::~FileGuard() {
  auto it = HeldLocks().find(key_);
  if (it != HeldLocks().end() && --it->second.guards == 0) HeldLocks().erase(it);
}

NameLocks::NameLocks(std::string_view lock_directory, std::string_view bare_name) {
  std::optional<std::string> directory;
  if (!lock_directory.empty()) directory = HostPath(lock_directory);
  Backend& backend = CurrentBackend();
  std::optional<std::vector<std::string>> names;
  if (directory) names = backend.ListDirectory(*directory);
  if (!names) {
    all_held_ = false;
    return;
  }
  std::string prefix = LockFilePrefix(bare_name);
  for (const std::string& name : *names) {
    if (!name.starts_with(prefix)) continue;
    std::unique_ptr<FileLock> lock;
    // An existing lock file only: this never makes one, nor follows a link planted here.
    if (backend.Lock(*directory + "/" + name, std::string(), 0, &lock) != Outcome::kOk) {
      all_held_ = false;
      return;
    }
    locks_.push_back(std::move(lock));
  }
}

NameLocks::~NameLocks() = default;

std::vector<std::string> RemoveIdleLockFiles(std::string_view lock_directory,
                                             std::int64_t min_age_seconds) {
  std::vector<std::string> removed;
  std::optional<std::string> directory;
  if (!lock_directory.empty()) directory = HostPath(lock_directory);
  if (!directory) return removed;
  std::string folder(lock_directory);
  for (const std::string& name : ListFiles(folder, "LCK.*").value_or(std::vector<std::string>{})) {
    std::optional<std::int64_t> age = AgeSeconds(folder + "\\" + name);
    if (!age || *age < min_age_seconds) continue;
    if (CurrentBackend().RemoveLockFile(*directory + "/" + name) == Outcome::kOk) {
      removed.push_back(name);
    }
  }
  return removed;
}

void SetLockNotice(LockNotice new_notice) { notice = new_notice; }

}  // namespace platform
