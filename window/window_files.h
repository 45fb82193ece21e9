// What the window takes from the files beside the program: the names of projects and
// applications from their file names, and the status texts that it shows.
#ifndef WINDOW_WINDOW_FILES_H_
#define WINDOW_WINDOW_FILES_H_

#include <optional>
#include <string>
#include <string_view>

namespace window {

// The file name less as many characters as ending has ("Alpha.Project" gives "Alpha"); ""
// for a name shorter than that.
std::string NameWithout(std::string_view file_name, std::string_view ending);

// What a text box shows for a status file that does not exist.
inline constexpr std::string_view kNotAvailable = "N/A";

// Every line of the text file at path (a Windows path), in order, each followed by CR LF,
// with nothing else changed; nullopt when no file exists there. Reading ends at the first
// line that cannot be read, with the lines read before it: a file that cannot be opened
// gives "".
std::optional<std::string> ReadStatusText(std::string_view path);

}  // namespace window

#endif  // WINDOW_WINDOW_FILES_H_
