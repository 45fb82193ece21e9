/*
 * Derives names by cutting a fixed-length ending off file names, and joins a status file's lines
 * into one text through a single platform file number that every read call shares.
 */
#include "window/window_files.h"

#include "platform/files.h"

namespace window {

std::string NameWithout(std::string_view file_name, std::string_view ending) {
  // Without this check the subtraction below would wrap around as an unsigned size.
  if (file_name.size() < ending.size()) return std::string();
  return std::string(file_name.substr(0, file_name.size() - ending.size()));
}

std::optional<std::string> ReadStatusText(std::string_view path) {
  if (!platform::FileExists(path)) return std::nullopt;
  std::string text;
  // This number ties together Open, AtEnd, ReadLine and Close below.
  const int number = platform::FreeFile();
  if (platform::Open(number, path, platform::OpenMode::kRead)) {
    while (!platform::AtEnd(number)) {
      std::optional<std::string> line = platform::ReadLine(number);
      if (!line) break;
      text += *line;
      text += "\r\n";
    }
  }
  platform::Close(number);
  return text;
}

}  // namespace window
