#include "platform/environment.h"

#include <optional>

#include "platform/backend.h"
#include "platform/path_map.h"

namespace platform {
namespace {

std::string HostEnv(const std::string& name) {
  return CurrentBackend().GetEnv(name).value_or(std::string());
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
    if (value.empty()) value = "/tmp";
  }
#endif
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
