#include "platform/file_guard.h"

#include <chrono>
#include <cstdint>
#include <map>

#include "platform/last_outcome.h"
#include "platform/path_map.h"
#include "platform/text.h"

namespace platform {

// A file whose lock this process holds, or goes on without, with the guards alive on it.
struct HeldLock {
  FileId id;
  int guards = 0;
  std::unique_ptr<FileLock> lock;  // null while the guards run unguarded
  bool existed = true;             // see FileGuard::existed
};

namespace {

using Clock = std::chrono::steady_clock;

std::map<FileId, HeldLock>& HeldLocks() {
  static std::map<FileId, HeldLock> held;
  return held;
}

LockNotice notice = nullptr;

int LockWaitMs() {
  std::optional<std::string> wait = CurrentBackend().GetEnv("KYT_LOCK_WAIT_MS");
  if (!wait || wait->empty()) return kLockWaitMs;
  std::optional<std::int32_t> ms = ToInt32(TextValue(*wait));
  return ms && *ms >= 0 ? *ms : kLockWaitMs;
}

int MsLeft(Clock::time_point deadline) {
  // Rounded up: a wait never ends before its deadline.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// What the record says when the file could not be opened to be locked.
OutcomeKind RefusalOf(Outcome opened) {
  switch (opened) {
    case Outcome::kReadOnly:
      return OutcomeKind::kReadOnly;
    case Outcome::kNotFound:
      return OutcomeKind::kNotReached;
    default:
      return OutcomeKind::kNotWritten;
  }
}

void Notice(std::string_view path, LockProblem why) {
  if (notice != nullptr) notice(path, why);
}

}  // namespace

FileGuard::FileGuard(std::string_view path, IfAbsent if_absent) {
  bool may_create = if_absent == IfAbsent::kCreate;
  std::optional<std::string> host;
  if (!path.empty()) host = HostPath(path);
  if (!host) {
    // On a drive that is not there no file is either: nothing to change, or nothing made.
    refused_ = may_create;
    if (may_create) RecordOutcome(OutcomeKind::kNotReached, path);
    return;
  }
  Backend& backend = CurrentBackend();
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(LockWaitMs());
  for (;;) {
    std::unique_ptr<FileLock> lock;
    bool created = false;
    Outcome opened = backend.OpenLock(*host, may_create, &created, &lock);
    if (opened == Outcome::kNotFound && !may_create) return;  // absent: nothing to change
    if (opened != Outcome::kOk) {
      refused_ = true;
      RecordOutcome(RefusalOf(opened), path);
      return;
    }
    auto [it, first] = HeldLocks().try_emplace(lock->Id());
    held_lock_ = &it->second;
    ++held_lock_->guards;
    if (!first) return;  // this process holds the file already
    held_lock_->id = lock->Id();
    held_lock_->existed = !created;
    Outcome taken = lock->Acquire(MsLeft(deadline));
    if (taken == Outcome::kFailed) {
      Notice(path, LockProblem::kNoLock);
      return;
    }
    if (taken == Outcome::kOk && lock->IsAt(*host)) {
      held_lock_->lock = std::move(lock);
      return;
    }
    HeldLocks().erase(it);
    held_lock_ = nullptr;
    if (taken == Outcome::kExists || MsLeft(deadline) == 0) {
      refused_ = true;
      RecordOutcome(OutcomeKind::kNotTaken, path);
      Notice(path, LockProblem::kBusy);
      return;
    }
    // Replaced or removed while this waited: the file at the name now is the one to lock.
  }
}

FileGuard::~FileGuard() {
  if (held_lock_ != nullptr && --held_lock_->guards == 0) HeldLocks().erase(held_lock_->id);
}

bool FileGuard::held() const { return held_lock_ != nullptr && held_lock_->lock != nullptr; }

bool FileGuard::existed() const { return held_lock_ != nullptr && held_lock_->existed; }

void SetLockNotice(LockNotice new_notice) { notice = new_notice; }

std::optional<FileId> HeldFileAt(const std::string& host_path) {
  for (auto& [id, held] : HeldLocks()) {
    if (held.lock && held.lock->IsAt(host_path)) return id;
  }
  return std::nullopt;
}

void HandOverLock(FileId replaced, std::unique_ptr<FileLock> lock) {
  auto node = HeldLocks().extract(replaced);
  if (node.empty()) return;
  // The node and the guards' pointers to its value stay where they are.
  node.key() = lock->Id();
  node.mapped().id = lock->Id();
  node.mapped().lock = std::move(lock);
  node.mapped().existed = true;
  HeldLocks().insert(std::move(node));
}

}  // namespace platform
