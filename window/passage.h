// The scans of the passage search, over a span of positions at a time: where a row's
// caption stands in the project status text, and where a line break stands. They take and
// keep nothing, so the window can let events run between two spans.
#ifndef WINDOW_PASSAGE_H_
#define WINDOW_PASSAGE_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace window {

// A caption prepared once for CaptionAt: its full length, and its core without the spaces
// at both ends.
struct CaptionPattern {
  explicit CaptionPattern(std::string_view caption);
  std::size_t length;
  std::string_view core;
};

// The first index i (from 0) in [from, to) where the part of text that begins at i and is
// as long as the caption (shorter near the end) equals the caption once the spaces at both
// ends of each are removed and both are upper-cased (ASCII letters only). nullopt when no
// index in the span matches. Allocates nothing.
std::optional<std::size_t> FindCaption(std::string_view text, const CaptionPattern& caption,
                                       std::size_t from, std::size_t to);

// The first index i in [from, to) where CR LF begins; nullopt when none in the span does.
std::optional<std::size_t> FindLineBreak(std::string_view text, std::size_t from, std::size_t to);

}  // namespace window

#endif  // WINDOW_PASSAGE_H_
