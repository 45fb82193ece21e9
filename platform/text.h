// Text operations with the system's own rules. Text is bytes: upper-casing and case-blind
// comparison fold the ASCII letters only, so UTF-8 text passes through intact. Positions
// count from 1, as the system's algorithms count them.
#ifndef PLATFORM_TEXT_H_
#define PLATFORM_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The number of bytes of the line end that begins at byte, 0 when none does, as the window
// shows the lines of a status text: CR LF, a lone LF and a lone CR each end a line, and so
// do CRs before CR LF (CR CR LF is what some editors write); each is one line end.
// lone_until carries from call to call the end of a run of CRs that no LF follows, so that
// a caller stepping through a long run scans it once; 0 at the first call.
std::size_t LineEndLength(std::string_view text, std::size_t byte, std::size_t& lone_until);

// The text without the spaces at both ends; tabs and other blanks stay.
std::string_view Trim(std::string_view text);

// The letter in upper case when it is an ASCII letter; any other byte as it is. Inline, for
// scans that fold one byte at a time.
inline char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with every ASCII letter in upper case.
std::string UpperCase(std::string_view text);

// True when the two texts are equal once both are upper-cased.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The position (from 1) of the first occurrence of part in text, 0 when there is none. An
// empty part is found at 1.
std::size_t Find(std::string_view text, std::string_view part, bool ignore_case);

// True when text holds part; an empty part is held by every text.
inline bool Contains(std::string_view text, std::string_view part, bool ignore_case) {
  return Find(text, part, ignore_case) != 0;
}

// The characters of text from position start (from 1) on, at most length of them; fewer
// near the end. nullopt for a start below 1 or a negative length.
std::optional<std::string_view> Middle(std::string_view text, std::int64_t start,
                                       std::int64_t length);

// The number in decimal; a number that is not negative gets one leading space.
std::string NumberText(std::int64_t number);

// The number in decimal with no leading space: what goes into keys, paths and traces.
std::string DecimalText(std::int64_t number);

// The number in upper-case hexadecimal, without prefix or leading zeros.
std::string HexText(std::uint64_t number);

// The number that the text begins with (after leading spaces and tabs), else 0.
double TextValue(std::string_view text);

// The number rounded to the nearest 32-bit integer (halves to even); nullopt when out of range.
std::optional<std::int32_t> ToInt32(double number);

}  // namespace platform

#endif  // PLATFORM_TEXT_H_
