// A text for the tests of a text box's scrolling: paragraphs long enough to wrap over several
// lines in a narrow box, each wrapped line unlike every other.
#ifndef TESTS_SUPPORT_WRAPPING_TEXT_H_
#define TESTS_SUPPORT_WRAPPING_TEXT_H_

#include <string>

namespace sandbox {

// Paragraphs 0 to count - 1, each "Paragraph N:" and 30 words that name it, ended by CR LF;
// the paragraph numbered grown has 60 words, which take more lines.
inline std::string WrappingText(int count, int grown = -1) {
  std::string text;
  for (int paragraph = 0; paragraph < count; ++paragraph) {
    const std::string number = std::to_string(paragraph);
    text += "Paragraph " + number + ":";
    const int words = paragraph == grown ? 60 : 30;
    for (int word = 0; word < words; ++word) text += " p" + number + "w" + std::to_string(word);
    text += "\r\n";
  }
  return text;
}

}  // namespace sandbox

#endif  // TESTS_SUPPORT_WRAPPING_TEXT_H_
