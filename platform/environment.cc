#include "platform/environment.h"

#include <optional>

#include "platform/backend.h"
#include "platform/path_map.h"
#include "platform/path_names.h"

namespace platform {
namespace {

std::string HostEnv(const std::string& name) {
  return CurrentBackend().GetEnv(name).value_or(std::string());
}

#ifndef _WIN32
// The TEMP of a POSIX host that sets none: like Windows' TEMP, a folder of the user's own on
// the user's drive C, never the machine-wide /tmp, where another user could plant the status
// databank. Made, for its owner alone, the first time it is asked for.
std::string UsersOwnTemp() {
  constexpr std::string_view kTemp = "C:\\Temp";
  Backend& backend = CurrentBackend();
  std::optional<std::string> host = HostPath(kTemp);
  if (host) {
    std::optional<FileInfo> info = backend.Stat(*host);
    if (info && info->kind == FileKind::kNone) {
      backend.MakeDirectory(*host, DirectoryAccess::kOwnerOnly);
    }
  }
  return std::string(kTemp);
}
#endif

// True for a path that counts from the current directory: no drive letter, no separator
// in front.
bool IsRelative(std::string_view path) {
  return !path.empty() && !HasDriveLetter(path) && !IsPathSeparator(path.front());
}

// A relative directory, made absolute against the current directory and given in Windows
// form: recorded where other programs read it (the status databank's place in C:\FileLoc),
// it must name the same place for a program that runs elsewhere.
std::string AbsoluteDirectory(const std::string& relative) {
  std::optional<std::string> host = HostPath(relative);
  return host ? WindowsPath(*host) : relative;
}

}  // namespace

std::string Environ(std::string_view name) {
  std::string key(name);
  std::string value = HostEnv(key);
  bool is_directory_variable = key == "KYT" || key == "TEMP" || key == "TMP";
  if (!is_directory_variable) return value;
#ifndef _WIN32
  if (key == "TEMP" && value.empty()) {
    value = HostEnv("TMPDIR");
    if (value.empty()) return UsersOwnTemp();
  }
#endif
  if (IsRelative(value)) return AbsoluteDirectory(value);
  if (NeedsWindowsForm(value)) return WindowsPath(value);
  return value;
}

std::string ProgramDirectory() {
  std::string directory = HostDirectory(CurrentBackend().ExecutablePath());
  return WindowsPath(directory.empty() ? "." : directory);
}

std::string ExecutableName() {
  std::string name(HostBaseName(CurrentBackend().ExecutablePath()));
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string SystemDirectory() {
  for (const char* name : {"KYT", "TEMP", "TMP"}) {
    std::string value = Environ(name);
    if (!value.empty()) return value;
  }
  return ProgramDirectory();
}

}  // namespace platform
