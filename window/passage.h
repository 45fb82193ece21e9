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

// A line end in a status text: where it begins and how many bytes it takes.
struct LineBreak {
  std::size_t at;
  std::size_t length;
  friend bool operator==(const LineBreak&, const LineBreak&) = default;
};

// The first line end, read from index from on, that begins in [from, to); nullopt when none
// does. Line ends are those that the text box shows as line breaks (platform::LineEndLength):
// CR LF, a lone CR, a lone LF, CRs before CR LF. So a passage ends where its line ends on
// screen.
std::optional<LineBreak> FindLineBreak(std::string_view text, std::size_t from, std::size_t to);

}  // namespace window

#endif  // WINDOW_PASSAGE_H_
