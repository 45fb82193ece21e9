/*
 * Checks the text helpers against literal expectations: trimming spaces, trimming a text fed in
 * pieces, ASCII-only case folding, one-based search, cutting a middle part, number formatting,
 * reading a leading number, and rounding to a 32-bit integer. The pieces test has no fixed
 * answers; it uses Trim of the whole text as its oracle.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/pieces.h"

namespace platform {
namespace {

TEST(TextTest, TrimRemovesSpacesOnlyAtBothEnds) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  // Only the space character is trimmed, so tabs at either end stay.
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

// However the text is cut into pieces, what goes out joins to Trim of the whole, and no
// piece that goes out is empty.
TEST(TextTest, TrimmedPiecesGiveWhatTrimGivesTheWhole) {
  for (std::string text : {"  a b  ", "a", "   ", "", " a  b ", "ab    cd", "\ta \t "}) {
    // Every cut <= second splits the text into three pieces, any of which may be empty. For
    // example, "  a b  " cut at 1 and 6 gives " ", " a b " and " ", which must still join to "a
    // b". Spaces at the end of a piece must therefore be held back until a later non-space
    // arrives.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      for (std::size_t second = cut; second <= text.size(); ++second) {
        std::string out;
        TrimmedPieces trimmed([&](std::string_view piece) {
          // Neither empty inputs nor held-back spaces may reach the callback as an empty piece.
          EXPECT_FALSE(piece.empty());
          out += piece;
        });
        trimmed.Add(std::string_view(text).substr(0, cut));
        trimmed.Add(std::string_view(text).substr(cut, second - cut));
        trimmed.Add(std::string_view(text).substr(second));
        EXPECT_EQ(out, Trim(text)) << "[" << text << "] cut at " << cut << " and " << second;
      }
    }
  }
}

TEST(TextTest, UpperCaseFoldsAsciiOnlySoUtf8PassesIntact) {
  EXPECT_EQ(UpperCase("abc xyz 09"), "ABC XYZ 09");
  // Only a to z change; the multi-byte UTF-8 sequences pass through byte for byte.
  EXPECT_EQ(UpperCase("gr\xC3\xBC\xC3\x9F"), "GR\xC3\xBC\xC3\x9F");
  EXPECT_TRUE(EqualsIgnoreCase("Foo Bar", "FOO bar"));
  EXPECT_FALSE(EqualsIgnoreCase("Foo Bar", "Foo  Bar"));
}

TEST(TextTest, FindCountsFromOneAndFindsTheEmptyTextAtOne) {
  struct Case {
    const char* text;
    const char* part;
    bool ignore_case;
    std::size_t position;
  } cases[] = {
      {"abcabc", "c", false, 3}, {"abcabc", "C", false, 0}, {"abcabc", "C", true, 3},
      {"abc", "", false, 1},     {"", "", true, 1},         {"ab", "abc", true, 0},
  };
  for (const Case& c : cases) {
    // Positions count from 1 and 0 means not found. An empty part is found at 1, even in empty
    // text, and a part longer than the text gives 0.
    EXPECT_EQ(Find(c.text, c.part, c.ignore_case), c.position) << c.text << " / " << c.part;
  }
}

TEST(TextTest, MiddleCutsAtTheEndAndRefusesNegativeLengths) {
  // The start counts from 1, so 2 with length 3 takes b, c, d. A length past the end stops at the
  // end, and a start past the end gives "".
  EXPECT_EQ(Middle("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Middle("abcdef", 5, 10), "ef");
  EXPECT_EQ(Middle("abcdef", 9, 1), "");
  // A negative length or a start of 0 gives no value rather than an empty text.
  EXPECT_EQ(Middle("abcdef", 1, -1), std::nullopt);
  EXPECT_EQ(Middle("abcdef", 0, 1), std::nullopt);
}

TEST(TextTest, NumbersAsText) {
  // NumberText puts a space in the sign's place for zero and positive numbers; DecimalText does
  // not. HexText writes upper-case digits with no prefix.
  EXPECT_EQ(NumberText(1), " 1");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-7), "-7");
  EXPECT_EQ(DecimalText(12), "12");
  EXPECT_EQ(DecimalText(-3), "-3");
  EXPECT_EQ(HexText(10), "A");
  EXPECT_EQ(HexText(4095), "FFF");
  EXPECT_EQ(HexText(16), "10");
}

TEST(TextTest, TextValueReadsTheNumberTheTextBeginsWith) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},    {" 12abc", 12}, {"ber5", 0}, {"", 0},  {"-4", -4},
      {"2.5x", 2.5}, {"1e3", 1000},  {"7e", 7},   {".", 0}, {"+", 0},
  };
  // Only the number the text begins with counts: leading spaces are skipped, "7e" reads as 7, and
  // text not starting with digits reads as 0.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextValue(c.text), c.value) << c.text;
}

TEST(TextTest, ToInt32RoundsToNearestEvenAndFailsOutOfRange) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(ToInt32(2.5), 2);
  EXPECT_EQ(ToInt32(3.5), 4);
  EXPECT_EQ(ToInt32(-1.4), -1);
  EXPECT_EQ(ToInt32(2147483647.0), 2147483647);
  // One past the int32 maximum or below its minimum gives no value.
  EXPECT_EQ(ToInt32(2147483648.0), std::nullopt);
  EXPECT_EQ(ToInt32(-2147483649.0), std::nullopt);
}

}  // namespace
}  // namespace platform
