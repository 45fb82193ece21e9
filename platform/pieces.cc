/*
 * AppendTo wraps a string in a sink. TrimmedPieces drops leading spaces until the first other byte
 * arrives. It keeps each trailing run of spaces only as a count, and releases it once later text
 * shows that the run lies inside the whole.
 */
#include "platform/pieces.h"

#include <algorithm>

namespace platform {

PieceSink AppendTo(std::string* text) {
  return [text](std::string_view piece) { text->append(piece); };
}

void TrimmedPieces::Add(std::string_view piece) {
  if (!started_) {
    std::size_t first = piece.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    piece.remove_prefix(first);
    started_ = true;
  }
  std::size_t last = piece.find_last_not_of(' ');
  if (last == std::string_view::npos) {
    held_spaces_ += piece.size();
    return;
  }
  // The spaces held back stand inside the text after all.
  static constexpr std::string_view kSpaces =
      "                                                                ";
  // Held spaces go out in slices of the static run, so no buffer is allocated however long the run
  // grew.
  while (held_spaces_ > 0) {
    std::size_t count = std::min(held_spaces_, kSpaces.size());
    out_(kSpaces.substr(0, count));
    held_spaces_ -= count;
  }
  out_(piece.substr(0, last + 1));
  // Pieces "  ab  ", "  ", "c " send "ab" and hold 2, then hold 4, then send four spaces and "c"
  // and hold 1.
  held_spaces_ = piece.size() - last - 1;
}

}  // namespace platform
