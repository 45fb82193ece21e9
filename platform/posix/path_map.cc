#include "platform/path_map.h"

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/path_names.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string WithoutClosingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The directory of drive C when no variable names it.
std::optional<std::string> DefaultDriveC() {
  Backend& backend = CurrentBackend();
  std::optional<std::string> data_home = backend.GetEnv("XDG_DATA_HOME");
  if (!data_home || data_home->empty() || data_home->front() != '/') {
    std::optional<std::string> home = backend.GetEnv("HOME");
    if (!home || home->empty()) return std::nullopt;
    data_home = HostJoin(*home, ".local/share");
  }
  return HostJoin(WithoutClosingSlash(*data_home), "kyt/drive_c");
}

// The drive's directory and whether it is the default of drive C.
std::optional<std::string> MappedRoot(char letter, bool* is_default_c) {
  *is_default_c = false;
  letter = UpperLetter(letter);
  Backend& backend = CurrentBackend();
  std::optional<std::string> mapped = backend.GetEnv(std::string("KYT_DRIVE_") + letter);
  // A relative directory counts from the current directory, as a relative KYT does, so that
  // the drive's paths and the host paths shown in its letter name the same places.
  if (mapped && !mapped->empty() && mapped->front() != '/') {
    mapped = HostJoin(backend.CurrentDirectory(), *mapped);
  }
  if (mapped && !mapped->empty()) return WithoutClosingSlash(*mapped);
  if (letter == 'Z') return std::string("/");
  if (letter == 'C') {
    *is_default_c = true;
    return DefaultDriveC();
  }
  return std::nullopt;
}

// Creates directory and the directories above it that are missing.
void MakeDirectories(const std::string& directory) {
  Backend& backend = CurrentBackend();
  std::string path;
  for (const std::string& name : SplitNames(directory, false)) {
    path += "/" + name;
    backend.MakeDirectory(path, DirectoryAccess::kShared);
  }
}

// Follows names from base, taking for each the entry of that exact name or else the first
// entry (in sorted order) that differs only in ASCII case. Names from the first that
// matches nothing on are kept as given.
std::string ResolveNames(std::string base, const std::vector<std::string>& names) {
  Backend& backend = CurrentBackend();
  std::size_t i = 0;
  for (; i < names.size(); ++i) {
    std::string exact = HostJoin(base, names[i]);
    std::optional<FileInfo> info = backend.Stat(exact);
    if (info && info->kind != FileKind::kNone) {
      base = std::move(exact);
      continue;
    }
    std::optional<std::vector<std::string>> entries = backend.ListDirectory(base);
    if (!entries) break;
    std::sort(entries->begin(), entries->end());
    auto match = std::find_if(entries->begin(), entries->end(), [&](const std::string& entry) {
      return EqualsIgnoreCase(entry, names[i]);
    });
    if (match == entries->end()) break;
    base = HostJoin(base, *match);
  }
  for (; i < names.size(); ++i) base = HostJoin(base, names[i]);
  return base;
}

// True when path lies at or below directory (both absolute, without closing "/").
bool Holds(const std::string& directory, const std::string& path) {
  return path.compare(0, directory.size(), directory) == 0 &&
         (path.size() == directory.size() || path[directory.size()] == '/');
}

// An absolute path without ".", ".." and doubled or closing separators.
std::string NormalForm(std::string_view absolute) {
  std::string normal;
  for (const std::string& name : SplitNames(absolute, true)) normal += "/" + name;
  return normal.empty() ? "/" : normal;
}

}  // namespace

std::optional<std::string> DriveRoot(char letter) {
  bool is_default_c;
  return MappedRoot(letter, &is_default_c);
}

std::optional<std::string> HostPath(std::string_view windows_path) {
  std::string base;
  std::vector<std::string> names;
  if (HasDriveLetter(windows_path)) {
    bool is_default_c;
    std::optional<std::string> root = MappedRoot(windows_path[0], &is_default_c);
    if (!root) return std::nullopt;
    if (is_default_c) {
      std::optional<FileInfo> info = CurrentBackend().Stat(*root);
      if (info && info->kind == FileKind::kNone) MakeDirectories(*root);
    }
    base = *root;
    names = SplitNames(windows_path.substr(2), true);
  } else if (!windows_path.empty() && IsPathSeparator(windows_path[0])) {
    base = "/";
    names = SplitNames(windows_path, true);
  } else {
    base = CurrentBackend().CurrentDirectory();
    names = SplitNames(windows_path, false);
  }
  std::string exact = base;
  for (const std::string& name : names) exact = HostJoin(exact, name);
  std::optional<FileInfo> info = CurrentBackend().Stat(exact);
  if (info && info->kind != FileKind::kNone) return exact;
  return ResolveNames(std::move(base), names);
}

std::string WindowsPath(std::string_view host_path) {
  std::string absolute(host_path);
  if (absolute.empty() || absolute.front() != '/') {
    absolute = HostJoin(CurrentBackend().CurrentDirectory(), absolute);
  }
  std::string normal = NormalForm(absolute);

  // A drive mapped to the host root never beats Z, which stands for every other path.
  char best_letter = 'Z';
  std::size_t best_length = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = DriveRoot(letter);
    if (!root || root->empty() || root->front() != '/') continue;
    // Compared in the same normal form as the path: "/srv/c/.", "/srv//c" and
    // "/srv/x/../c" all name /srv/c.
    *root = NormalForm(*root);
    if (*root == "/" || !Holds(*root, normal)) continue;
    if (root->size() > best_length) {
      best_letter = letter;
      best_length = root->size();
    }
  }
  std::string rest = normal.substr(best_length);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (rest.empty() || rest.front() != '\\') rest.insert(rest.begin(), '\\');
  return std::string(1, best_letter) + ":" + rest;
}

std::string HostJoin(const std::string& directory, std::string_view name) {
  if (!directory.empty() && directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

bool NeedsWindowsForm(std::string_view value) { return !value.empty() && value.front() == '/'; }

std::string_view HostBaseName(std::string_view host_path) {
  std::size_t slash = host_path.find_last_of('/');
  return slash == std::string_view::npos ? host_path : host_path.substr(slash + 1);
}

std::string HostDirectory(std::string_view host_path) {
  std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string_view::npos) return std::string();
  return std::string(slash == 0 ? "/" : host_path.substr(0, slash));
}

}  // namespace platform
