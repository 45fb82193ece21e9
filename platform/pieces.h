// Text handed on in pieces while it is read, so that memory does not grow with its length:
// the sink that takes the pieces, and the trimming of spaces as Trim does it, on the way.
#ifndef PLATFORM_PIECES_H_
#define PLATFORM_PIECES_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Takes the next piece of a text. Pieces are never empty.
using PieceSink = std::function<void(std::string_view piece)>;

// A sink that appends the pieces to *text, for a caller that wants the whole after all.
PieceSink AppendTo(std::string* text);

// Hands on the pieces that it is given without the spaces at the ends of their whole, as
// Trim gives the whole: leading spaces are dropped as they come, and a run of spaces is held
// back (as a count) until more text follows it, so that spaces at the end never go out.
class TrimmedPieces {
 public:
  explicit TrimmedPieces(PieceSink out) : out_(std::move(out)) {}

  void Add(std::string_view piece);

 private:
  PieceSink out_;
  bool started_ = false;  // a byte other than a space went out
  std::size_t held_spaces_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_PIECES_H_
