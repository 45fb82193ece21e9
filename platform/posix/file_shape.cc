#include "platform/posix/file_shape.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::posix {
namespace {

// The mask as the kernel reports it, without changing it as umask(2) would have to.
std::optional<mode_t> MaskFromProc() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return std::nullopt;
  char line[256];
  std::optional<mode_t> mask;
  unsigned value = 0;
  while (!mask && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Umask: %o", &value) == 1) mask = static_cast<mode_t>(value);
  }
  std::fclose(status);
  return mask;
}

// Runs a call of the listxattr or getxattr kind, which fills a buffer of the size given and
// says ERANGE while it is too small, and gives what it wrote. nullopt when the call fails;
// ENOTSUP and ENODATA give an empty result, since the file then has no such attribute.
template <typename Call>
std::optional<std::string> Grow(Call call) {
  std::string buffer;
  for (;;) {
    ssize_t need = call(nullptr, 0);
    if (need < 0) {
      if (errno == ENOTSUP || errno == ENODATA) return std::string();
      return std::nullopt;
    }
    buffer.resize(static_cast<std::size_t>(need));
    ssize_t got = call(buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      return buffer;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find('\0', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) names.emplace_back(list, at, end - at);
    at = end + 1;
  }
  return names;
}

// Attributes that the system sets by its own policy (a security label, say), which a process
// may lack the privilege to set or remove.
bool SystemOwned(std::string_view name) {
  return name.starts_with("security.") || name.starts_with("trusted.");
}

bool Tolerated(std::string_view name) {
  return SystemOwned(name) && (errno == EPERM || errno == EACCES || errno == ENOTSUP);
}

// Removes from fd the extended attributes that the file at model_path lacks.
bool DropOthers(int fd, const std::vector<std::string>& model_names) {
  std::optional<std::string> own =
      Grow([fd](char* buf, std::size_t size) { return ::flistxattr(fd, buf, size); });
  if (!own) return false;
  for (const std::string& name : SplitNames(*own)) {
    if (std::find(model_names.begin(), model_names.end(), name) != model_names.end()) continue;
    if (::fremovexattr(fd, name.c_str()) != 0 && !Tolerated(name)) return false;
  }
  return true;
}

// Copies every extended attribute of the file at model_path to fd: the access list among
// them, which the kernel keeps as system.posix_acl_access.
bool CopyAttributes(int fd, const std::string& model_path,
                    const std::vector<std::string>& model_names) {
  for (const std::string& name : model_names) {
    std::optional<std::string> value = Grow([&](char* buf, std::size_t size) {
      return ::getxattr(model_path.c_str(), name.c_str(), buf, size);
    });
    if (!value) return false;
    if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0 && !Tolerated(name)) {
      return false;
    }
  }
  return true;
}

}  // namespace

mode_t NewFileMode() {
  static const mode_t mode = [] {
    std::optional<mode_t> mask = MaskFromProc();
    if (!mask) {
      mask = ::umask(022);
      ::umask(*mask);
    }
    return static_cast<mode_t>(0666 & ~*mask);
  }();
  return mode;
}

bool ReadOnly(const struct stat& info, const std::string& path) {
  if ((info.st_mode & S_IWUSR) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

bool TakeOwners(int fd, const struct stat& current, const struct stat& model) {
  if (current.st_uid == model.st_uid && current.st_gid == model.st_gid) return true;
  if (::geteuid() == 0) return ::fchown(fd, model.st_uid, model.st_gid) == 0;
  // Anyone may give a file of theirs to a group they belong to; outside it, the file keeps
  // the process's group.
  if (current.st_gid != model.st_gid) {
    int ignored = ::fchown(fd, static_cast<uid_t>(-1), model.st_gid);
    (void)ignored;
  }
  return true;
}

bool TakeShape(int fd, const struct stat& model, const std::string& model_path) {
  struct stat current;
  if (::fstat(fd, &current) != 0 || !TakeOwners(fd, current, model)) return false;
  std::optional<std::string> listed =
      Grow([&](char* buf, std::size_t size) { return ::listxattr(model_path.c_str(), buf, size); });
  if (!listed) return false;
  std::vector<std::string> names = SplitNames(*listed);
  // The bits after the owner (a change of owner clears set-user-ID), the access list after
  // the bits: setting the bits would otherwise rewrite the list's mask.
  return DropOthers(fd, names) && ::fchmod(fd, model.st_mode & 07777) == 0 &&
         CopyAttributes(fd, model_path, names);
}

}  // namespace platform::posix
