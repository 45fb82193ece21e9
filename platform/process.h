// Starting another program of the family.
#ifndef PLATFORM_PROCESS_H_
#define PLATFORM_PROCESS_H_

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Starts the program at path (a Windows path) and does not wait for it. The path is the
// program itself, never a command line: no shell reads it and no argument is passed. The
// window style is passed on to the program on Windows and ignored elsewhere. Off Windows,
// host executables carry no extension, so a path ending in ".EXE" that names no file
// starts the file of that name without the ending. Returns whether the program was started.
bool StartProgram(std::string_view path, int window_style);

// The path (Windows form) of the plain file that StartProgram would start for path, after its
// ".EXE" rule (off Windows); nullopt when no plain file is there, so that nothing could
// start.
std::optional<std::string> ProgramFile(std::string_view path);

}  // namespace platform

#endif  // PLATFORM_PROCESS_H_
