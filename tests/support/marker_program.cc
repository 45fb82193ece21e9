/*
 * Installs the marker program at a path below a sandbox and gives the line it is expected to
 * append. On Windows the built MARKER_PROGRAM executable is copied over a placeholder file.
 * Elsewhere a shell script is written and made executable, and its line carries no window style.
 */
#include "tests/support/marker_program.h"

#include <filesystem>

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#else
#include <sys/stat.h>
#endif

namespace sandbox {

#ifdef _WIN32

void InstallMarkerProgram(const Sandbox& box, std::string_view relative) {
  // The empty Write creates the directories above the target, which copy_file does not;
  // overwrite_existing is then needed because that placeholder already exists.
  box.Write(relative, "");
  std::filesystem::path target(platform::WideFromBytes(box.Host(relative)));
  std::filesystem::copy_file(MARKER_PROGRAM, target,
                             std::filesystem::copy_options::overwrite_existing);
}

std::string MarkerLine(std::string_view name, int window_style) {
  return std::string(name) + " show=" + std::to_string(window_style) + "\n";
}

#else

void InstallMarkerProgram(const Sandbox& box, std::string_view relative) {
  box.Write(relative, "#!/bin/sh\necho \"${0##*/}\" >> \"${0%/*}/ran\"\n");
  ::chmod(box.Host(relative).c_str(), 0755);
}

// The script records only its name, so the style asked for cannot appear in its line.
std::string MarkerLine(std::string_view name, int /*window_style*/) {
  return std::string(name) + "\n";
}

#endif

}  // namespace sandbox
