// How the locked text box lays the system's bytes out on screen: the UTF-16 text with CR LF
// for every line end, and the byte <-> screen positions both ways. Needs no display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "toolkit/win32/text_box.h"

namespace {

struct MapCase {
  const char* name;
  std::string bytes;
  std::wstring screen;
  std::vector<int> screen_of_byte;
  std::vector<int> byte_of_screen;
};

TEST(ScreenMapTest, LineEndsMarksAndWideCharacters) {
  const MapCase cases[] = {
      {"empty", "", L"", {0}, {0}},
      {"CR LF", "ab\r\ncd", L"ab\r\ncd", {0, 1, 2, 2, 4, 5, 6}, {0, 1, 2, 2, 4, 5, 6}},
      {"lone LF", "a\nb", L"a\r\nb", {0, 1, 3, 4}, {0, 1, 1, 2, 3}},
      {"lone CR", "a\rb", L"a\r\nb", {0, 1, 3, 4}, {0, 1, 1, 2, 3}},
      {"CR at the end", "a\r", L"a\r\n", {0, 1, 3}, {0, 1, 1, 2}},
      {"CRs before CR LF", "a\r\r\nb", L"a\r\nb", {0, 1, 1, 1, 3, 4}, {0, 1, 1, 4, 5}},
      {"LF after CR LF", "a\r\n\nb", L"a\r\n\r\nb", {0, 1, 1, 3, 5, 6}, {0, 1, 1, 3, 3, 4, 5}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "ab",
       L"ab",
       {0, 0, 0, 0, 1, 2},
       {3, 4, 5}},
      {"mark then CR LF", "\xEF\xBB\xBF\r\nx", L"\r\nx", {0, 0, 0, 0, 0, 2, 3}, {3, 3, 5, 6}},
      {"two-byte UTF-8", "\xC3\xA9x", L"\u00E9x", {0, 0, 1, 2}, {0, 2, 3}},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80!", L"\xD83D\xDE00!", {0, 0, 0, 0, 2, 3}, {0, 0, 4, 5}},
      {"NUL shows as a space", std::string("a\0b", 3), L"a b", {0, 1, 2, 3}, {0, 1, 2, 3}},
  };
  for (const MapCase& test : cases) {
    SCOPED_TRACE(test.name);
    const platform::ScreenMap map = platform::MapToScreen(test.bytes);
    EXPECT_EQ(map.screen, test.screen);
    EXPECT_EQ(map.screen_of_byte, test.screen_of_byte);
    EXPECT_EQ(map.byte_of_screen, test.byte_of_screen);
  }
}

TEST(ScreenMapTest, BytesThatAreNotUtf8ShowInTheAnsiCodePageOneByteEach) {
  // A mark's bytes in a text that is not UTF-8 are characters like any other.
  const std::string bytes = "\xEF\xBB\xBFG\xFC\n";
  const platform::ScreenMap map = platform::MapToScreen(bytes);
  EXPECT_EQ(map.screen, platform::WideFromBytes("\xEF\xBB\xBFG\xFC") + L"\r\n");
  EXPECT_EQ(map.screen_of_byte, (std::vector<int>{0, 1, 2, 3, 4, 5, 7}));
  EXPECT_EQ(map.byte_of_screen, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 6}));
}

}  // namespace
