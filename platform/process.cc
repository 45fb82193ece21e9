#include "platform/process.h"

#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/path_map.h"
#include "platform/text.h"

namespace platform {

bool StartProgram(std::string_view path, int /*window_style*/) {
  if (path.empty()) return false;
  constexpr std::string_view kExtension = ".EXE";
  std::string program(path);
  bool has_extension =
      program.size() > kExtension.size() &&
      EqualsIgnoreCase(program.substr(program.size() - kExtension.size()), kExtension);
  if (has_extension && !FileExists(program)) {
    program.resize(program.size() - kExtension.size());
  }
  std::optional<std::string> host = HostPath(program);
  return host && CurrentBackend().Spawn(*host) == Outcome::kOk;
}

}  // namespace platform
