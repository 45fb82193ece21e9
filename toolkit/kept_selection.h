// Where a text box's selection stands once another text replaces its text: the bytes that
// were selected, found again in the new text, so that a refresh that leaves the passage
// being read in place leaves it selected. Written once for both toolkits.
#ifndef TOOLKIT_KEPT_SELECTION_H_
#define TOOLKIT_KEPT_SELECTION_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The start in new_text of the bytes that [start, start + length) selects in old_text, at
// the place nearest start where new_text holds them (the earlier one of two as near);
// nullopt for an empty selection, one outside old_text, or bytes that new_text no longer
// holds.
inline std::optional<std::size_t> SelectionFoundAgain(std::string_view old_text,
                                                      std::string_view new_text, std::size_t start,
                                                      std::size_t length) {
  if (length == 0 || start > old_text.size() || length > old_text.size() - start) {
    return std::nullopt;
  }
  const std::string_view selected = old_text.substr(start, length);
  const std::size_t before = new_text.rfind(selected, start);
  const std::size_t after = new_text.find(selected, start);
  if (before == new_text.npos) {
    return after == new_text.npos ? std::nullopt : std::optional<std::size_t>(after);
  }
  if (after == new_text.npos || start - before <= after - start) return before;
  return after;
}

}  // namespace platform

#endif  // TOOLKIT_KEPT_SELECTION_H_
