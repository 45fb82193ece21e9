/*
 * Byte-level text helpers: trimming, ASCII case folding, search and slicing that count from 1,
 * decimal and hex formatting, number parsing and line-end measuring. Every case-blind step goes
 * through UpperChar, so Find and EqualsIgnoreCase fold alike.
 */
#include "platform/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  // All spaces, or empty, gives an empty view.
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::size_t Find(std::string_view text, std::string_view part, bool ignore_case) {
  if (!ignore_case) {
    std::size_t at = text.find(part);
    // find places an empty part at 0, which becomes position 1.
    return at == std::string_view::npos ? 0 : at + 1;
  }
  if (part.size() > text.size()) return 0;
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (EqualsIgnoreCase(text.substr(at, part.size()), part)) return at + 1;
  }
  return 0;
}

std::optional<std::string_view> Middle(std::string_view text, std::int64_t start,
                                       std::int64_t length) {
  if (start < 1 || length < 0) return std::nullopt;
  std::size_t from = static_cast<std::size_t>(start - 1);
  // A start past the end gives an empty view, not nullopt; substr then caps the length at what is
  // left, so Middle("abc", 2, 10) is "bc".
  if (from >= text.size()) return std::string_view();
  return text.substr(from, static_cast<std::size_t>(length));
}

std::string NumberText(std::int64_t number) {
  std::string digits = DecimalText(number);
  return number >= 0 ? " " + digits : digits;
}

std::string DecimalText(std::int64_t number) { return std::to_string(number); }

std::string HexText(std::uint64_t number) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(number));
  return buf;
}

double TextValue(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return 0;
  // Take the longest prefix of the form [sign] digits [. digits] [E [sign] digits].
  std::size_t end = at;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  std::size_t digits_start = end;
  while (end < text.size() && IsDigit(text[end])) ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end;
  }
  // A prefix with no digits gives 0: "-" and "." alone do, while "5." and ".5" pass.
  if (end == digits_start || (end == digits_start + 1 && text[digits_start] == '.')) return 0;
  std::size_t mantissa_end = end;
  if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    std::size_t exponent_digits = exponent;
    while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
    // An E without digits is not part of the number: in "12E+" the value stops at 12.
    end = exponent > exponent_digits ? exponent : mantissa_end;
  }
  std::string number(text.substr(at, end - at));
  // strtod sees only the prefix checked above, so "0x1A" gives 0 and "inf" never reaches it.
  return std::strtod(number.c_str(), nullptr);
}

std::optional<std::int32_t> ToInt32(double number) {
  double rounded = std::nearbyint(number);
  // The negated test also turns away NaN, for which both comparisons are false.
  if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::size_t LineEndLength(std::string_view text, std::size_t byte, std::size_t& lone_until) {
  if (text[byte] == '\n') return 1;
  if (text[byte] != '\r') return 0;
  if (byte < lone_until) return 1;
  std::size_t end = byte;
  while (end < text.size() && text[end] == '\r') ++end;
  if (end < text.size() && text[end] == '\n') return end + 1 - byte;
  // Remember where this run of CRs ends, so each later CR in it returns 1 at once without scanning
  // the run again.
  lone_until = end;
  return 1;
}

}  // namespace platform
