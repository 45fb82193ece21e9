// What the project status box says where there is no project file to show.
#ifndef WINDOW_NOTICES_H_
#define WINDOW_NOTICES_H_

#include <string>
#include <string_view>

namespace window {

// The pattern of the names of project files.
inline constexpr std::string_view kProjectPattern = "*.Project";

// No project file lies in the program's directory: where project files belong, and what
// else a project needs. Lines ended by CR LF.
std::string NoProjectNotice(std::string_view program_directory);

// The chosen project's folder is not there: which folder, and what it would hold. Lines
// ended by CR LF.
std::string MissingFolderNotice(std::string_view project_folder);

// A folder (a Windows path) as the host spells it, for the notices: on Linux the host path
// (/opt/pw, not Z:\opt\pw), where the user finds it; the path as given where no available
// drive holds it.
std::string HostSpelling(std::string_view folder);

}  // namespace window

#endif  // WINDOW_NOTICES_H_
