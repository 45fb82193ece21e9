// The path mapping on Windows: the system's paths are the host's, except for drives that
// KYT_DRIVE_<letter> puts in a directory of their own (tests sandbox drive C that way).
#include <optional>

#include "platform/backend.h"
#include "platform/path_map.h"
#include "platform/path_names.h"
#include "platform/text.h"

namespace platform {
namespace {

// A host path split into its root ("C:", "\\server\share", or "" for a path rooted on the
// current drive) and its names below that root.
struct HostParts {
  std::string root;
  std::vector<std::string> names;
};

// The root and names of an absolute host path; ".." never climbs above the root.
HostParts SplitHost(std::string_view path) {
  HostParts parts;
  std::string_view rest = path;
  if (HasDriveLetter(path)) {
    parts.root = std::string(1, UpperLetter(path[0])) + ":";
    rest = path.substr(2);
  } else if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    // A network path: its server and share form the root.
    std::vector<std::string> names = SplitNames(path, false);
    parts.root = "\\";
    std::size_t share = std::min<std::size_t>(names.size(), 2);
    for (std::size_t i = 0; i < share; ++i) parts.root += "\\" + names[i];
    std::size_t consumed = 2;
    for (std::size_t i = 0; i < share; ++i) consumed = path.find_first_of("\\/", consumed + 1);
    rest = consumed == std::string_view::npos ? std::string_view() : path.substr(consumed);
  }
  parts.names = SplitNames(rest, true);
  return parts;
}

std::string JoinHost(const HostParts& parts) {
  std::string path = parts.root;
  for (const std::string& name : parts.names) path += "\\" + name;
  if (parts.names.empty()) path += "\\";
  return path;
}

bool IsAbsolute(std::string_view path) {
  return (HasDriveLetter(path) && path.size() > 2 && IsPathSeparator(path[2])) ||
         (!path.empty() && IsPathSeparator(path[0]));
}

// The directory that KYT_DRIVE_<letter> gives the drive, in normal form.
std::optional<std::string> MappedRoot(char letter) {
  std::optional<std::string> mapped =
      CurrentBackend().GetEnv(std::string("KYT_DRIVE_") + UpperLetter(letter));
  if (!mapped || mapped->empty()) return std::nullopt;
  std::string absolute =
      IsAbsolute(*mapped) ? *mapped : HostJoin(CurrentBackend().CurrentDirectory(), *mapped);
  HostParts parts = SplitHost(absolute);
  std::string root = JoinHost(parts);
  if (root.size() > 1 && root.back() == '\\' && !parts.names.empty()) root.pop_back();
  return root;
}

// True when path lies at or below directory; both in normal form, compared without regard
// to case as the file system compares them.
bool Holds(const std::string& directory, const std::string& path) {
  std::string_view dir = directory;
  if (!dir.empty() && dir.back() == '\\') dir.remove_suffix(1);
  return path.size() >= dir.size() && EqualsIgnoreCase(path.substr(0, dir.size()), dir) &&
         (path.size() == dir.size() || path[dir.size()] == '\\');
}

// The path with its last name in the case that the file system stores, when it exists.
std::string WithStoredName(std::string path) {
  std::optional<FileInfo> info = CurrentBackend().StatWithStoredName(path);
  if (!info || info->kind == FileKind::kNone || info->stored_name.empty()) return path;
  std::string_view last = HostBaseName(path);
  if (last.empty() || !EqualsIgnoreCase(last, info->stored_name)) return path;
  path.resize(path.size() - last.size());
  return path + info->stored_name;
}

}  // namespace

std::optional<std::string> DriveRoot(char letter) { return MappedRoot(letter); }

std::optional<std::string> HostPath(std::string_view windows_path) {
  std::string path;
  if (HasDriveLetter(windows_path)) {
    std::optional<std::string> root = MappedRoot(windows_path[0]);
    if (root) {
      path = *root;
      for (const std::string& name : SplitNames(windows_path.substr(2), true)) {
        path = HostJoin(path, name);
      }
    } else {
      path = std::string(windows_path);
    }
  } else if (!windows_path.empty() && IsPathSeparator(windows_path[0])) {
    path = std::string(windows_path);
  } else {
    path = CurrentBackend().CurrentDirectory();
    for (const std::string& name : SplitNames(windows_path, false)) path = HostJoin(path, name);
  }
  return WithStoredName(std::move(path));
}

std::string WindowsPath(std::string_view host_path) {
  std::string absolute(host_path);
  if (!IsAbsolute(absolute)) absolute = HostJoin(CurrentBackend().CurrentDirectory(), absolute);
  std::string normal = JoinHost(SplitHost(absolute));

  char best_letter = 0;
  std::size_t best_length = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = MappedRoot(letter);
    if (!root || !Holds(*root, normal)) continue;
    std::size_t length = root->back() == '\\' ? root->size() - 1 : root->size();
    if (best_letter == 0 || length > best_length) {
      best_letter = letter;
      best_length = length;
    }
  }
  if (best_letter == 0) {
    // A path on a letter that a mapping has moved elsewhere would name a place inside the
    // mapping; its "\\?\" form is left as it stands by HostPath.
    bool letter_moved = HasDriveLetter(normal) && MappedRoot(normal[0]).has_value();
    return letter_moved ? "\\\\?\\" + normal : normal;
  }
  std::string rest = normal.substr(best_length);
  if (rest.empty()) rest = "\\";
  return std::string(1, best_letter) + ":" + rest;
}

bool NeedsWindowsForm(std::string_view value) {
  if (!IsAbsolute(value)) return false;
  std::string normal = JoinHost(SplitHost(value));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = MappedRoot(letter);
    if (root && Holds(*root, normal)) return true;
  }
  return false;
}

std::string HostJoin(const std::string& directory, std::string_view name) {
  if (!directory.empty() && IsPathSeparator(directory.back())) {
    return directory + std::string(name);
  }
  return directory + "\\" + std::string(name);
}

std::string_view HostBaseName(std::string_view host_path) {
  std::size_t separator = host_path.find_last_of("\\/:");
  return separator == std::string_view::npos ? host_path : host_path.substr(separator + 1);
}

std::string HostDirectory(std::string_view host_path) {
  std::size_t separator = host_path.find_last_of("\\/");
  if (separator == std::string_view::npos) return std::string();
  // The directory of "C:\x" is the drive's root "C:\", not "C:".
  if (separator == 2 && HasDriveLetter(host_path)) return std::string(host_path.substr(0, 3));
  if (separator == 0) return std::string(host_path.substr(0, 1));
  return std::string(host_path.substr(0, separator));
}

}  // namespace platform
