// What both toolkits' text boxes need to know of UTF-8 to map a text's bytes to the screen.
#ifndef TOOLKIT_UTF8_H_
#define TOOLKIT_UTF8_H_

#include <cstddef>
#include <string_view>

namespace platform {

// The byte-order mark that editors on Windows write before a UTF-8 text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The number of bytes in the UTF-8 sequence that lead opens, in text known to be valid.
inline std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace platform

#endif  // TOOLKIT_UTF8_H_
