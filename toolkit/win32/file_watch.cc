#include "toolkit/win32/file_watch.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "platform/backend.h"
#include "platform/path_map.h"
#include "platform/win32/wide_text.h"
#include "toolkit/win32/form.h"

namespace platform {
namespace {

// A file's content is hashed whole up to this size; of a larger one only the first bytes,
// with its size and modification time standing for the rest, so that a tick stays cheap.
constexpr std::size_t kHashedBytes = 1 << 20;
constexpr std::size_t kReadSize = 64 * 1024;

// FNV-1a, 64 bits.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
std::uint64_t Hash(std::uint64_t hash, std::string_view bytes) {
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

std::uint64_t ContentHash(Backend& backend, const std::string& host) {
  std::unique_ptr<ReadableFile> file;
  if (backend.OpenRead(host, &file) != Outcome::kOk) return 0;
  std::uint64_t hash = kHashStart;
  std::string buffer(kReadSize, '\0');
  for (std::size_t total = 0; total < kHashedBytes;) {
    const std::optional<std::size_t> got = file->Read(buffer.data(), buffer.size());
    if (!got || *got == 0) break;
    hash = Hash(hash, std::string_view(buffer.data(), *got));
    total += *got;
  }
  return hash;
}

std::uint64_t NamesHash(Backend& backend, const std::string& host) {
  std::optional<std::vector<std::string>> names = backend.ListDirectory(host);
  if (!names) return 0;
  std::sort(names->begin(), names->end());
  std::uint64_t hash = kHashStart;
  for (const std::string& name : *names) hash = Hash(Hash(hash, name), std::string_view("\0", 1));
  return hash;
}

}  // namespace

FileWatch::FileWatch(int interval_ms, Form* owner) : owner_(owner), interval_ms_(interval_ms) {
  owner_->Adopt(std::unique_ptr<Owned>(this));
}

FileWatch::~FileWatch() { StopNotifying(); }

void FileWatch::Watch(const std::vector<std::string>& files,
                      const std::vector<std::string>& folders) {
  if (files == files_ && folders == folders_) return;
  files_ = files;
  folders_ = folders;
  if (files_.empty() && folders_.empty()) {
    StopNotifying();
    last_.clear();
    return;
  }
  const std::vector<std::string> hosts = HostPaths();
  last_ = Fingerprint(hosts);
  Notify(hosts);
}

bool FileWatch::Check() {
  if (checking_ || (files_.empty() && folders_.empty())) return false;
  const std::vector<std::string> hosts = HostPaths();
  std::string now = Fingerprint(hosts);
  // A folder that has come since is watched itself from now on.
  Notify(hosts);
  if (now == last_) return false;
  last_ = std::move(now);
  // The handler may watch anew, which sets the state to measure against itself.
  checking_ = true;
  if (on_change_) on_change_();
  checking_ = false;
  return true;
}

std::string FileWatch::Describe(const std::string& host, std::map<std::string, Look>& looks) const {
  Backend& backend = CurrentBackend();
  const std::optional<FileInfo> info = backend.Stat(host);
  if (!info) return host + " -\n";
  const auto before = looks_.find(host);
  Look look = before != looks_.end() ? before->second : Look{};
  const std::string stat = std::to_string(static_cast<int>(info->kind)) + " " +
                           std::to_string(info->size) + " " + std::to_string(info->modified);
  const ULONGLONG now = ::GetTickCount64();
  look.kind = info->kind;
  if (look.stat != stat) {
    look.stat = stat;
    look.since = now;
  }
  if (info->kind == FileKind::kDirectory) look.hash = NamesHash(backend, host);
  if (info->kind == FileKind::kFile && now - look.since <= kFileWatchSettleMs) {
    look.hash = ContentHash(backend, host);
  }
  looks[host] = look;
  return host + " " + stat + " " + std::to_string(look.hash) + "\n";
}

std::vector<std::string> FileWatch::HostPaths() const {
  // A project's folder holds several watched files and is watched itself: it is looked at,
  // and its names read, once.
  std::vector<std::string> hosts;
  std::set<std::string> named;
  const auto add = [&](std::string host) {
    if (!host.empty() && named.insert(host).second) hosts.push_back(std::move(host));
  };
  for (const std::string& file : files_) {
    if (std::optional<std::string> host = HostPath(file)) {
      add(*host);
      add(HostDirectory(*host));
    }
  }
  for (const std::string& folder : folders_) {
    if (std::optional<std::string> host = HostPath(folder)) add(*host);
  }
  return hosts;
}

std::string FileWatch::Fingerprint(const std::vector<std::string>& hosts) {
  std::string fingerprint;
  std::map<std::string, Look> looks;
  for (const std::string& host : hosts) fingerprint += Describe(host, looks);
  looks_ = std::move(looks);
  return fingerprint;
}

void FileWatch::Notify(const std::vector<std::string>& hosts) {
  // The folders that hold what is watched, each one that does not exist yet replaced by the
  // nearest folder above it that does, in which it will come. The paths were looked at a
  // moment ago; a folder that comes since is seen by its parent's notification, which
  // stays until the next look watches the folder itself.
  std::set<std::string> folders;
  Backend& backend = CurrentBackend();
  const auto is_folder = [&](const std::string& path) {
    const auto looked = looks_.find(path);
    if (looked != looks_.end()) return looked->second.kind == FileKind::kDirectory;
    const std::optional<FileInfo> info = backend.Stat(path);
    return info && info->kind == FileKind::kDirectory;
  };
  for (const std::string& host : hosts) {
    std::string folder = host;
    for (;;) {
      if (is_folder(folder)) break;
      const std::string above = HostDirectory(folder);
      if (above.empty() || above == folder) {
        folder.clear();
        break;
      }
      folder = above;
    }
    if (!folder.empty()) folders.insert(folder);
  }
  for (auto it = notifications_.begin(); it != notifications_.end();) {
    if (folders.erase(it->first) != 0) {
      ++it;
      continue;
    }
    StopWaitingFor(it->second);
    ::FindCloseChangeNotification(it->second);
    it = notifications_.erase(it);
  }
  bool told = true;
  for (const std::string& folder : folders) {
    HANDLE notification =
        ::FindFirstChangeNotificationW(WideFromBytes(folder).c_str(), FALSE,
                                       FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (notification == INVALID_HANDLE_VALUE) {
      told = false;
      continue;
    }
    if (!WaitFor(notification, [this, notification] { Notified(notification); })) {
      ::FindCloseChangeNotification(notification);
      told = false;
      continue;
    }
    notifications_[folder] = notification;
  }
  polling_ = !told;
  if (polling_ && timer_ == 0) timer_ = owner_->StartTimer(interval_ms_, [this] { Tick(); });
}

void FileWatch::StopNotifying() {
  for (const auto& [folder, notification] : notifications_) {
    StopWaitingFor(notification);
    ::FindCloseChangeNotification(notification);
  }
  notifications_.clear();
  if (timer_ != 0) owner_->StopTimer(timer_);
  timer_ = 0;
  polling_ = false;
}

void FileWatch::Notified(HANDLE notification) {
  ::FindNextChangeNotification(notification);
  // A burst of changes is looked at once, an interval after the first.
  if (timer_ == 0) timer_ = owner_->StartTimer(interval_ms_, [this] { Tick(); });
}

void FileWatch::Tick() {
  if (!polling_) {
    owner_->StopTimer(timer_);
    timer_ = 0;
  }
  Check();
}

}  // namespace platform
