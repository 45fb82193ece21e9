// Searches over a databank, and the choice of a free numbered file name. The databank
// searches read every line from the first to the last, so the last matching line wins, and
// open nothing when no databank exists.
#ifndef DATA_SEARCHES_H_
#define DATA_SEARCHES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace Data {

// One line of a databank: its key part and its value.
struct KeyValue {
  std::string Key;
  std::string Value;
};

// The key, in the case in which it stands in the file, of the last entry whose value equals
// value and whose key contains list_key (both arguments without the spaces at their ends,
// both comparisons case-blind); "" when none does. Keys such as "Member12", "OldMember3" and
// "MEMBERS" all contain "Member".
std::string FindSerial(std::string_view name, std::string_view list_key, std::string_view value);

// The number that follows the first list_key.size() characters (list_key counted as passed,
// spaces included) of the key that FindSerial finds, rounded to a 32-bit integer; 0 when the
// rest does not begin with a number, the number does not fit, or nothing was found.
std::int32_t FindSerialIndex(std::string_view name, std::string_view list_key,
                             std::string_view value);

// The key of the last entry whose value contains text (without the spaces at its ends,
// case-blind); "" when none does. Keys are not searched.
std::string FindEntry(std::string_view name, std::string_view text);

// The key part and the value (without the spaces at its ends) of line n, counting every line
// from 1. A line without "=" gives the whole line, trimmed, as Value and keeps the Key of the
// line before it ("" for line 1). Two empty strings for n below 1 or beyond the last line,
// and for an absent databank.
KeyValue QueryByLineNumber(std::string_view name, std::int32_t n);

// dir, with a "\" added when it does not end with one, followed by the first number from 1
// that names no plain file there. Creates and reserves nothing. When the existence test
// itself fails, the search ends with the current candidate.
std::string NextNumberedFile(std::string_view dir);

}  // namespace Data

#endif  // DATA_SEARCHES_H_
