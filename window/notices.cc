/*
 * Builds the CR LF texts that the project status box shows when no project or project folder can
 * be shown, and spells folders the way the host does for those texts.
 */
#include "window/notices.h"

#include "platform/path_map.h"

namespace window {

std::string NoProjectNotice(std::string_view program_directory) {
  return "No project is loaded.\r\nProject files (" + std::string(kProjectPattern) +
         ") are looked for in the program's folder:\r\n" + std::string(program_directory) +
         "\r\nEach project keeps its applications and its status text in a folder of the "
         "project's name beside its project file.\r\n";
}

std::string MissingFolderNotice(std::string_view project_folder) {
  return "The folder of this project is not there:\r\n" + std::string(project_folder) +
         "\r\nIt holds the project's applications and its status text.\r\n";
}

std::string HostSpelling(std::string_view folder) {
  // With no host path for the folder, the notice shows the folder as given.
  return platform::HostPath(folder).value_or(std::string(folder));
}

}  // namespace window
