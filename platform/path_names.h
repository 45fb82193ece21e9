// The pieces of a path that the path mapping of every host reads alike: separators, drive
// letters and the names between them.
#ifndef PLATFORM_PATH_NAMES_H_
#define PLATFORM_PATH_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "\" or "/": Windows reads both as a separator.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// True when path begins with a drive letter and ":" ("C:\x", "c:x").
bool HasDriveLetter(std::string_view path);

// The letter in upper case; any other character unchanged.
char UpperLetter(char c);

// The names of a path, split at either separator, without empty names and ".". With
// clamp, ".." removes the name before it and is dropped at the start, so that the result
// never climbs above its base (a Windows drive's root has no parent).
std::vector<std::string> SplitNames(std::string_view path, bool clamp);

}  // namespace platform

#endif  // PLATFORM_PATH_NAMES_H_
