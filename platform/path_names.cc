/*
 * Reads drive letters and splits paths into names. Only ASCII letters count as drives, so
 * HasDriveLetter upper-cases the first character and checks that it lies in A to Z.
 */
#include "platform/path_names.h"

namespace platform {

bool HasDriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char letter = UpperLetter(path[0]);
  return letter >= 'A' && letter <= 'Z';
}

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::vector<std::string> SplitNames(std::string_view path, bool clamp) {
  std::vector<std::string> names;
  std::size_t at = 0;
  // Using "<=" visits the end once more, so a final name is kept. With clamp, "a\..\b" gives
  // {"b"}, "..\x" gives {"x"}, and "" gives {}.
  while (at <= path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    std::string_view name = path.substr(at, end - at);
    if (name.empty() || name == ".") {
      // nothing to keep
    } else if (clamp && name == "..") {
      if (!names.empty()) names.pop_back();
    } else {
      names.emplace_back(name);
    }
    at = end + 1;
  }
  return names;
}

}  // namespace platform
