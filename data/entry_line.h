// Reading one line of a databank: where its key and value lie and when two keys match.
#ifndef DATA_ENTRY_LINE_H_
#define DATA_ENTRY_LINE_H_

#include <optional>
#include <string_view>

#include "platform/text.h"

namespace Data {

struct EntryLine {
  std::string_view key;    // the text before the first "=", without spaces at its ends
  std::string_view value;  // the text after the first "=", without spaces at its ends
};

// Splits a line at its first "="; nullopt for a line that holds none, which is no entry.
std::optional<EntryLine> SplitEntry(std::string_view line);

// The key part of a line alone, as SplitEntry gives it: for the many lines whose value is
// never looked at.
std::optional<std::string_view> KeyPart(std::string_view line);

// True when the two keys are equal once trimmed of spaces and upper-cased.
bool SameKey(std::string_view a, std::string_view b);

// True when "key=" can be written as one line that reads back with this key: the key is not
// empty once trimmed of spaces and holds no "=", CR or LF.
bool StorableKey(std::string_view key);

// True when the value stays within one line: it holds no CR or LF.
bool StorableValue(std::string_view value);

// True when the line is an entry of the key; wanted is the key already without the spaces
// at its ends, so that a scan trims it once rather than once a line. Inline, and a line's
// key part is trimmed only when it is longer than wanted and has a space at an end: a scan
// calls this for every line.
inline bool IsLineOfKey(std::string_view line, std::string_view wanted);

// IsLineOfKey for a line whose first "=" is at equals (npos when it holds none), for a scan
// that has looked for it already.
inline bool IsKeyPartOf(std::string_view line, std::size_t equals, std::string_view wanted) {
  if (equals == std::string_view::npos || equals < wanted.size()) return false;
  std::string_view key = line.substr(0, equals);
  if (key.size() > wanted.size()) {
    if (key.front() != ' ' && key.back() != ' ') return false;
    key = platform::Trim(key);
  }
  return platform::EqualsIgnoreCase(key, wanted);
}

inline bool IsLineOfKey(std::string_view line, std::string_view wanted) {
  return IsKeyPartOf(line, line.find('='), wanted);
}

}  // namespace Data

#endif  // DATA_ENTRY_LINE_H_
