#include "data/piece_match.h"

#include <algorithm>

#include "platform/text.h"

namespace Data {

TrimmedEquals::TrimmedEquals(std::string_view wanted)
    : wanted_(wanted), trimmed_([this](std::string_view text) { Compare(text); }) {}

void TrimmedEquals::Compare(std::string_view text) {
  if (differs_) return;
  if (text.size() > wanted_.size() - matched_ ||
      !platform::EqualsIgnoreCase(text, wanted_.substr(matched_, text.size()))) {
    differs_ = true;
    return;
  }
  matched_ += text.size();
}

void PieceSearch::Add(std::string_view piece) {
  if (found_ || piece.empty()) return;
  std::size_t keep = part_.size() - 1;
  // An occurrence that begins in the carried bytes ends within the piece's first keep bytes.
  std::string joined = carried_;
  joined.append(piece.substr(0, keep));
  found_ = platform::Contains(joined, part_, true) || platform::Contains(piece, part_, true);
  if (piece.size() >= keep) {
    carried_.assign(piece.substr(piece.size() - keep));
  } else {
    // joined is the carried bytes and the whole piece.
    carried_ = joined.substr(joined.size() - std::min(joined.size(), keep));
  }
}

}  // namespace Data
