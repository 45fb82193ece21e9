// Comparing a value that is read in pieces, without holding it: what the scans of a
// databank ask of a value that may be far longer than the reader's buffer.
#ifndef DATA_PIECE_MATCH_H_
#define DATA_PIECE_MATCH_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pieces.h"

namespace Data {

// Whether a value, added piece by piece, equals wanted once the spaces at its ends are
// taken off, case-blind as platform::EqualsIgnoreCase compares. Holds no more than counts:
// leading spaces are dropped as they come and a run of spaces is counted until text follows.
class TrimmedEquals {
 public:
  // wanted must outlive this; it is compared as it is, so it is passed trimmed.
  explicit TrimmedEquals(std::string_view wanted);
  TrimmedEquals(const TrimmedEquals&) = delete;
  TrimmedEquals& operator=(const TrimmedEquals&) = delete;

  void Add(std::string_view piece) { trimmed_.Add(piece); }
  // True when the pieces added so far, joined and trimmed, equal wanted.
  bool matched() const { return !differs_ && matched_ == wanted_.size(); }

 private:
  void Compare(std::string_view text);

  std::string_view wanted_;
  std::size_t matched_ = 0;  // wanted's bytes that the text so far equals
  bool differs_ = false;
  platform::TrimmedPieces trimmed_;
};

// Whether a text, added piece by piece, holds part, case-blind as platform::Contains
// finds it. Carries the last part.size() - 1 bytes from one piece to the next, so that a
// part that straddles pieces is found.
class PieceSearch {
 public:
  // part must outlive this.
  explicit PieceSearch(std::string_view part) : part_(part), found_(part.empty()) {}

  void Add(std::string_view piece);
  bool matched() const { return found_; }

 private:
  std::string_view part_;
  bool found_;
  std::string carried_;  // the end of the text so far, shorter than part
};

}  // namespace Data

#endif  // DATA_PIECE_MATCH_H_
