#include "data/databank_lines.h"

#include <cstdint>

namespace Data {

std::optional<bool> LineGoesOnToEquals(int number, std::string_view first_piece) {
  // The reading stands just past the first piece.
  const std::optional<std::uint64_t> after = platform::ReadOffset(number);
  if (!after) return std::nullopt;
  const std::uint64_t start = *after - first_piece.size();
  bool found = false;
  while (std::optional<platform::LineRun> run = platform::ReadBoundedRun(number)) {
    // A run that goes on is all of one line; any other holds the line's end at its first LF.
    std::string_view of_line = run->bytes.substr(0, run->bytes.find('\n'));
    if (of_line.find('=') != std::string_view::npos) {
      found = true;
      break;
    }
    if (!run->goes_on) break;
  }
  if (!platform::SeekRead(number, start)) return std::nullopt;
  return found;
}

}  // namespace Data
