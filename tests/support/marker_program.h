// A program for the tests of starting programs: started with no arguments, it appends one
// line to the file "ran" in its own directory. On Windows it is a small built executable
// that also records the window style it was given; elsewhere a shell script.
#ifndef TESTS_SUPPORT_MARKER_PROGRAM_H_
#define TESTS_SUPPORT_MARKER_PROGRAM_H_

#include <string>
#include <string_view>

#include "tests/support/sandbox.h"

namespace sandbox {

// Puts the program at relative below the sandbox's root, creating its directory.
void InstallMarkerProgram(const Sandbox& box, std::string_view relative);

// The line that the program named name appends when started with window_style.
std::string MarkerLine(std::string_view name, int window_style);

}  // namespace sandbox

#endif  // TESTS_SUPPORT_MARKER_PROGRAM_H_
