// Values compared in pieces: equality after trimming and case-blind search, across the
// boundaries between pieces, alone and as the searches meet them at the edge of the
// reader's 64 KiB buffer.
#include "data/piece_match.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/searches.h"
#include "data/serial_lists.h"
#include "tests/data/team_databank.h"

namespace Data {
namespace {

TEST(PieceMatchTest, TrimmedEqualsAcrossPieces) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    const char* wanted;
    bool equal;
  } cases[] = {
      {"one piece", {"Bob"}, "Bob", true},
      {"case-blind across pieces", {"bo", "B"}, "BOB", true},
      {"leading spaces in pieces of their own", {" ", "  ", " Bob"}, "Bob", true},
      {"trailing spaces over several pieces", {"Bob ", "  ", " "}, "Bob", true},
      {"inner spaces that straddle pieces", {"Bob ", " Ann"}, "Bob  Ann", true},
      {"one inner space too few", {"Bob ", "Ann"}, "Bob  Ann", false},
      {"text after trailing spaces", {"Bob", "  ", "x"}, "Bob", false},
      {"longer in a later piece", {"Bob", "by"}, "Bob", false},
      {"shorter", {"Bo"}, "Bob", false},
      {"spaces alone equal nothing", {"  ", " "}, "", true},
      {"no pieces equal nothing", {}, "", true},
      {"text is not nothing", {"x"}, "", false},
  };
  for (const Case& c : cases) {
    TrimmedEquals value(c.wanted);
    for (const std::string& piece : c.pieces) value.Add(piece);
    EXPECT_EQ(value.matched(), c.equal) << c.name;
  }
}

TEST(PieceMatchTest, PieceSearchAcrossPieces) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    const char* part;
    bool found;
  } cases[] = {
      {"within one piece", {"xx", "aNeedle"}, "needle", true},
      {"straddling two pieces", {"xxNee", "DLExx"}, "needle", true},
      {"over pieces shorter than the part", {"xN", "e", "e", "d", "lex"}, "needle", true},
      {"at the very end", {"xxxxxxxx", "needl", "e"}, "needle", true},
      {"pieces that only almost hold it", {"Needl", "x", "eedle"}, "needle", false},
      {"a one-byte part", {"ab", "c"}, "C", true},
      {"an empty part is in any text", {}, "", true},
      {"absent", {"abc", "def"}, "cdx", false},
  };
  for (const Case& c : cases) {
    PieceSearch search(c.part);
    for (const std::string& piece : c.pieces) search.Add(piece);
    EXPECT_EQ(search.matched(), c.found) << c.name;
  }
}

using PieceBoundaryTest = TeamDatabankTest;

constexpr std::size_t kBuffer = 64 * 1024;

constexpr std::string_view kFirstKey = "Member1=";

// The filler of Straddling's first line.
const std::string& Filler() {
  static const std::string filler(kBuffer - 3 - kFirstKey.size(), 'a');
  return filler;
}

// A databank whose first line, "Member1=" and filler, has tail begin 3 bytes before the end
// of the reader's buffer, so that tail straddles the first two pieces of the line; a short
// line follows.
std::string Straddling(const std::string& tail) {
  return std::string(kFirstKey) + Filler() + tail + "\r\nOther=t\r\n";
}

TEST_F(PieceBoundaryTest, FindEntryAcrossTheReadersBuffer) {
  struct Case {
    const char* name;
    const char* tail;
    const char* text;
    const char* found;
  } cases[] = {
      {"text that straddles the edge", "Needle", "Needle", "Member1"},
      {"case-blind across it", "NeEdLe", "needle", "Member1"},
      {"text that begins well before it", "Needle", "aaaaNee", "Member1"},
      {"text that the line holds only in part", "Needl", "Needle", ""},
  };
  for (const Case& c : cases) {
    Put(Straddling(c.tail));
    EXPECT_EQ(FindEntry(kTeam, c.text), c.found) << c.name;
  }
}

TEST_F(PieceBoundaryTest, SerialValuesAcrossTheReadersBuffer) {
  struct Case {
    const char* name;
    const char* tail;
    const char* wanted_end;  // what the wanted value holds after the filler
    const char* found;
  } cases[] = {
      {"trailing spaces across the edge", "Bob      ", "Bob", "Member1"},
      {"value that straddles it, case-blind", "NeEdLe", "needle", "Member1"},
      {"text after spaces past it", "Bob    x", "Bob", ""},
      {"one byte more past it", "Bobb", "Bob", ""},
      {"one byte fewer", "Bo", "Bob", ""},
  };
  for (const Case& c : cases) {
    const std::string bytes = Straddling(c.tail);
    const std::string wanted = Filler() + c.wanted_end;
    Put(bytes);
    EXPECT_EQ(FindSerial(kTeam, "Member", wanted), c.found) << c.name;
    // The one-pass scan behind serial remove finds the same: the only element goes.
    RemoveSerial(kTeam, "Member", wanted);
    EXPECT_EQ(Team(), *c.found ? "Other=t\r\n" : bytes) << c.name;
  }
}

TEST_F(PieceBoundaryTest, LineAfterALineLongerThanTheBuffer) {
  Put(Straddling("Needle  "));
  KeyValue second = QueryByLineNumber(kTeam, 2);
  EXPECT_EQ(second.Key, "Other");
  EXPECT_EQ(second.Value, "t");
  KeyValue first = QueryByLineNumber(kTeam, 1);
  EXPECT_EQ(first.Key, "Member1");
  EXPECT_EQ(first.Value, Filler() + "Needle");
}

}  // namespace
}  // namespace Data
