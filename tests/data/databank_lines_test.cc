// A databank's lines by head and rest: a line without "=" longer than the reader's buffer
// comes as a head of at most one buffer and the rest in pieces, never whole, while a line
// whose first "=" stands past the first buffer still comes with its whole key in its head.
// The operations over such lines give what they give for short ones.
#include "data/databank_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/databank.h"
#include "data/searches.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/data/team_databank.h"

namespace Data {
namespace {

using DatabankLinesTest = TeamDatabankTest;

constexpr std::size_t kBuffer = 64 * 1024;

// Lines around the reader's buffer: without "=" (short, filling the buffer with their line
// ending or without it, a byte past it, several buffers long) and with a "=" at or around
// the edge of the first buffer.
struct LongLine {
  const char* name;
  std::string text;
};

std::vector<LongLine> LinesAroundTheBuffer() {
  const std::string a(kBuffer, 'a');
  return {
      {"short, no =", "plain text"},
      {"no =, fills the buffer with its CR LF", a.substr(2)},
      {"no =, its CR at the buffer's edge", a.substr(1)},
      {"no =, exactly the buffer", a},
      {"no =, a byte past the buffer", a + "b"},
      {"no =, several buffers", a + a + a + " tail "},
      {"= as the first buffer's last byte", a.substr(1) + "=v"},
      {"= as the second buffer's first byte", a + "=v"},
      {"= well into the second buffer", a + "key=v" + a},
  };
}

TEST_F(DatabankLinesTest, HeadsOfLinesWithoutEqualsStayWithinTheBuffer) {
  for (const LongLine& line : LinesAroundTheBuffer()) {
    for (const char* after : {"\r\nk=v\r\n", "\n", ""}) {
      SCOPED_TRACE(std::string(line.name) + ", then " + (*after ? "more" : "the end"));
      Put(line.text + after);
      struct Seen {
        std::string head;
        std::string rest;
        bool ended = false;
      };
      std::vector<Seen> seen;
      int number = platform::FreeFile();
      ASSERT_TRUE(VisitLineHeads(
          number, kTeam,
          [&](std::string_view head, bool ends_line) {
            seen.push_back({std::string(head), "", ends_line});
            return true;
          },
          [&](std::string_view piece, bool ends_line) {
            EXPECT_FALSE(seen.empty() || seen.back().ended) << "a rest piece after its head";
            if (seen.empty()) return false;
            seen.back().rest += piece;
            seen.back().ended = ends_line;
            return true;
          }));
      EXPECT_TRUE(platform::Close(number));

      std::size_t lines = std::string(after) == "\r\nk=v\r\n" ? 2 : 1;
      ASSERT_EQ(seen.size(), lines);
      const Seen& first = seen.front();
      EXPECT_TRUE(first.ended);
      EXPECT_EQ(first.head + first.rest, line.text) << "head and rest join to the line";
      std::size_t equals = line.text.find('=');
      if (equals == std::string::npos) {
        EXPECT_EQ(first.head.find('='), std::string::npos);
        EXPECT_LE(first.head.size(), kBuffer) << "the line is not held";
      } else {
        EXPECT_GT(first.head.size(), equals) << "the head holds the key and its =";
      }
      if (lines == 2) {
        EXPECT_EQ(seen.back().head, "k=v");
        EXPECT_EQ(seen.back().rest, "");
      }
    }
  }
}

// The readers and the rewrites treat a long line without "=" as a short one: no entry,
// left out by SetEntry, copied by RemoveEntry, counted and given whole by
// QueryByLineNumber. A long key is matched whole.
TEST_F(DatabankLinesTest, OperationsOverLongLinesAsOverShortOnes) {
  for (const LongLine& line : LinesAroundTheBuffer()) {
    SCOPED_TRACE(line.name);
    std::size_t equals = line.text.find('=');
    const std::string bytes = "k=v\r\n" + line.text + "\r\nlast=end";
    Put(bytes);
    EXPECT_EQ(Query(kTeam, "last"), "end");
    if (equals != std::string::npos) {
      EXPECT_EQ(Query(kTeam, line.text.substr(0, equals)), line.text.substr(equals + 1));
    }
    KeyValue second = QueryByLineNumber(kTeam, 2);
    KeyValue third = QueryByLineNumber(kTeam, 3);
    EXPECT_EQ(third.Key, "last");
    EXPECT_EQ(third.Value, "end");
    if (equals == std::string::npos) {
      EXPECT_EQ(second.Key, "k") << "the line before gave it";
      EXPECT_EQ(second.Value, platform::Trim(line.text));
      EXPECT_EQ(FindEntry(kTeam, "a"), "") << "no key to give";
    } else {
      EXPECT_EQ(second.Key, line.text.substr(0, equals));
      EXPECT_EQ(second.Value, line.text.substr(equals + 1));
    }

    RemoveEntry(kTeam, "last");
    EXPECT_EQ(Team(), "k=v\r\n" + line.text + "\r\n");
    Put(bytes);
    SetEntry(kTeam, "k", "w");
    EXPECT_EQ(Team(),
              (equals == std::string::npos ? "" : line.text + "\r\n") + "last=end\r\nk=w\r\n");
  }
}

}  // namespace
}  // namespace Data
