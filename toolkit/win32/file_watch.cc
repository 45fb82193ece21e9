#include "toolkit/win32/file_watch.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/backend.h"
#include "platform/path_map.h"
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

FileWatch::~FileWatch() {
  if (timer_ != 0) owner_->StopTimer(timer_);
}

void FileWatch::Watch(const std::vector<std::string>& files,
                      const std::vector<std::string>& folders) {
  files_ = files;
  folders_ = folders;
  if (files_.empty() && folders_.empty()) {
    if (timer_ != 0) owner_->StopTimer(timer_);
    timer_ = 0;
    last_.clear();
    return;
  }
  last_ = Fingerprint();
  if (timer_ == 0) timer_ = owner_->StartTimer(interval_ms_, [this] { Check(); });
}

bool FileWatch::Check() {
  if (checking_ || (files_.empty() && folders_.empty())) return false;
  std::string now = Fingerprint();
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

std::string FileWatch::Fingerprint() {
  std::vector<std::string> hosts;
  for (const std::string& file : files_) {
    if (std::optional<std::string> host = HostPath(file)) {
      hosts.push_back(*host);
      hosts.push_back(HostDirectory(*host));
    }
  }
  for (const std::string& folder : folders_) {
    if (std::optional<std::string> host = HostPath(folder)) hosts.push_back(*host);
  }
  std::string fingerprint;
  std::map<std::string, Look> looks;
  for (const std::string& host : hosts) {
    if (!host.empty()) fingerprint += Describe(host, looks);
  }
  looks_ = std::move(looks);
  return fingerprint;
}

}  // namespace platform
