/*
 * Parses a databank line at its first "=" and judges keys by trimmed, case-blind comparison and by
 * what one line can hold.
 */
#include "data/entry_line.h"

#include "platform/text.h"

namespace Data {

std::optional<EntryLine> SplitEntry(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // For " Name = a=b " the key is "Name" and the value "a=b": later "=" stay in the value.
  return EntryLine{platform::Trim(line.substr(0, equals)), platform::Trim(line.substr(equals + 1))};
}

std::optional<std::string_view> KeyPart(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return platform::Trim(line.substr(0, equals));
}

bool SameKey(std::string_view a, std::string_view b) {
  return platform::EqualsIgnoreCase(platform::Trim(a), platform::Trim(b));
}

bool StorableKey(std::string_view key) {
  // A key of spaces alone is refused.
  return !platform::Trim(key).empty() && key.find_first_of("=\r\n") == std::string_view::npos;
}

bool StorableValue(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace Data
