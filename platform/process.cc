/*
 * Turns a Windows program path into a host file and starts it through the current backend.
 * ProgramFile settles which plain file is meant, HostPath maps it to the host, and Spawn starts
 * it; a failure at any step gives false.
 */
#include "platform/process.h"

#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/path_map.h"
#include "platform/text.h"

namespace platform {

bool StartProgram(std::string_view path, int window_style) {
  std::optional<std::string> program = ProgramFile(path);
  std::optional<std::string> host = program ? HostPath(*program) : std::nullopt;
  return host && CurrentBackend().Spawn(*host, window_style) == Outcome::kOk;
}

std::optional<std::string> ProgramFile(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::string program(path);
  if (FileExists(program)) return program;
#ifdef _WIN32
  // Windows executables carry their ending: the path names the file as it is.
  return std::nullopt;
#else
  constexpr std::string_view kExtension = ".EXE";
  bool has_extension =
      program.size() > kExtension.size() &&
      EqualsIgnoreCase(program.substr(program.size() - kExtension.size()), kExtension);
  // Only a name longer than ".EXE" that ends in it, in any case, is cut: for APP.exe with no such
  // file, APP is returned if it exists.
  if (!has_extension) return std::nullopt;
  program.resize(program.size() - kExtension.size());
  if (!FileExists(program)) return std::nullopt;
  return program;
#endif
}

}  // namespace platform
