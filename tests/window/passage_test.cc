// The scans of the passage search, pinned to the position-by-position comparison that the
// search is defined by: the part of the text at each position, as long as the caption,
// equal to the caption once both lose their outer spaces and are upper-cased.
#include "window/passage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace window {

void PrintTo(const LineBreak& line_end, std::ostream* out) {
  *out << "{at " << line_end.at << ", length " << line_end.length << "}";
}

}  // namespace window

namespace {

// The definition, one position at a time, from index from on.
std::optional<std::size_t> ReferenceCaption(std::string_view text, std::string_view caption,
                                            std::size_t from) {
  for (std::size_t p = from + 1; p <= text.size(); ++p) {
    const auto part = platform::Middle(text, static_cast<std::int64_t>(p),
                                       static_cast<std::int64_t>(caption.size()));
    if (part && platform::EqualsIgnoreCase(platform::Trim(*part), platform::Trim(caption))) {
      return p - 1;
    }
  }
  return std::nullopt;
}

// Line ends as the text box shows them, read from index from on: CR LF, a lone CR, a lone
// LF, and CRs before CR LF, each one line end.
std::optional<window::LineBreak> ReferenceBreak(std::string_view text, std::size_t from) {
  for (std::size_t p = from; p < text.size(); ++p) {
    if (text[p] == '\n') return window::LineBreak{p, 1};
    if (text[p] != '\r') continue;
    std::size_t end = p;
    while (end < text.size() && text[end] == '\r') ++end;
    const bool lf = end < text.size() && text[end] == '\n';
    return window::LineBreak{p, lf ? end + 1 - p : 1};
  }
  return std::nullopt;
}

// The first match from index from on, found span by span, as the window runs the scan.
template <typename Scan>
auto InSpans(std::size_t length, std::size_t from, std::size_t span, Scan scan)
    -> decltype(scan(from, from)) {
  for (std::size_t i = from; i < length; i += span) {
    if (auto found = scan(i, std::min(length, i + span))) return found;
  }
  return std::nullopt;
}

const std::vector<std::string> kTexts = {
    "",
    "N/A",
    "Intro\r\nFoundations\r\n  Slab poured.\r\nNext\r\n",
    "a Roof\r\nb\r\nROOF\r\nc\r\n",
    "x  roof \r\n roof\r\nroof  \r\n",
    "   \r\n  \r\r\n\r\n",
    "roo",
    "Roof",
    " Roof",
    "Roof ",
    "\xEF\xBB\xBFRoof\r\n\xc3\x9c"
    "ber roof\r\n",
    "rOoF\rroof\nroof\r\r\n\r",
    "aaaaab aab aaab",
    "a\rb\r\r\r\nc\r\r\n\n\r",
};

const std::vector<std::string> kCaptions = {
    "",
    " ",
    "   ",
    "Roof",
    " Roof",
    "Roof ",
    "  roof  ",
    "r",
    "R o",
    "Slab poured.",
    "aab",
    "aaab ",
    "\xc3\x9c"
    "ber",
    "N/A",
    "\r\n",
    "Roof\r",
};

TEST(PassageTest, CaptionIsFoundWhereThePositionByPositionComparisonFindsIt) {
  for (const std::string& text : kTexts) {
    for (const std::string& caption : kCaptions) {
      const window::CaptionPattern pattern(caption);
      for (std::size_t from = 0; from <= text.size(); ++from) {
        const auto expected = ReferenceCaption(text, caption, from);
        for (std::size_t span : {std::size_t{1}, std::size_t{2}, std::size_t{5}, text.size() + 1}) {
          const auto found = InSpans(text.size(), from, span, [&](std::size_t i, std::size_t to) {
            return window::FindCaption(text, pattern, i, to);
          });
          EXPECT_EQ(found, expected) << "text '" << text << "' caption '" << caption << "' from "
                                     << from << " span " << span;
        }
      }
    }
  }
}

TEST(PassageTest, LineBreakIsWhereTheScreenBreaksTheLineFoundWithinTheSpan) {
  for (const std::string& text : kTexts) {
    for (std::size_t from = 0; from <= text.size(); ++from) {
      const auto expected = ReferenceBreak(text, from);
      for (std::size_t span : {std::size_t{1}, std::size_t{2}, std::size_t{7}, text.size() + 1}) {
        const auto found = InSpans(text.size(), from, span, [&](std::size_t i, std::size_t to) {
          return window::FindLineBreak(text, i, to);
        });
        EXPECT_EQ(found, expected) << "text '" << text << "' from " << from << " span " << span;
      }
    }
  }
}

}  // namespace
