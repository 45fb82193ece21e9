#include "window/passage.h"

#include "platform/text.h"

namespace window {
namespace {

bool AllSpaces(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

// True when the part of text at i matches the caption (see FindCaption).
bool MatchesAt(std::string_view text, const CaptionPattern& caption, std::size_t i) {
  const std::string_view part = text.substr(i, caption.length);
  // The core begins and ends with a non-space, so the part's spaces before it fix where it
  // must stand, and only spaces may follow it.
  const std::size_t at = part.find_first_not_of(' ');
  if (at == part.npos) return caption.core.empty();
  if (caption.core.size() > part.size() - at) return false;
  for (std::size_t k = 0; k < caption.core.size(); ++k) {
    if (platform::UpperChar(part[at + k]) != platform::UpperChar(caption.core[k])) return false;
  }
  return AllSpaces(part.substr(at + caption.core.size()));
}

}  // namespace

CaptionPattern::CaptionPattern(std::string_view caption)
    : length(caption.size()), core(platform::Trim(caption)) {}

std::optional<std::size_t> FindCaption(std::string_view text, const CaptionPattern& caption,
                                       std::size_t from, std::size_t to) {
  if (caption.core.empty()) {  // an empty or blank caption: rare, and matched as it stands
    for (std::size_t i = from; i < to; ++i) {
      if (MatchesAt(text, caption, i)) return i;
    }
    return std::nullopt;
  }
  // A match opens with the core's first letter in either case, or with a space when the
  // caption is longer than its core; the test of that one byte turns away almost every
  // position.
  const char first = platform::UpperChar(caption.core.front());
  const bool space_opens = caption.length > caption.core.size();
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (platform::UpperChar(c) != first && !(space_opens && c == ' ')) continue;
    if (MatchesAt(text, caption, i)) return i;
  }
  return std::nullopt;
}

std::optional<LineBreak> FindLineBreak(std::string_view text, std::size_t from, std::size_t to) {
  // Read from from on, the first CR or LF always begins a line end.
  const std::size_t at = text.substr(0, to).find_first_of("\r\n", from);
  if (at == text.npos) return std::nullopt;
  std::size_t lone_until = 0;
  return LineBreak{at, platform::LineEndLength(text, at, lone_until)};
}

}  // namespace window
