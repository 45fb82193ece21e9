// The searches over a databank (last match wins, containment, line numbers) and the choice
// of a free numbered file name.
#include "data/searches.h"

#include <gtest/gtest.h>

#include <string>

#include "data/databank.h"
#include "tests/data/team_databank.h"
#include "tests/support/faulty_backend.h"

namespace Data {
namespace {

using SearchesTest = TeamDatabankTest;

// A line counts when its key contains the list key without case and its trimmed value equals the
// wanted one without case. FindSerialIndex is the number after the first strlen(list_key) bytes of
// the key, or 0 when that rest is no number or overflows int32. For example, " Member" is 7 bytes,
// so "Member12" leaves "2", giving index 2.
TEST_F(SearchesTest, FindSerialGivesTheLastLineWhoseKeyContainsTheListKey) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* list_key;
    const char* value;
    const char* found;
    std::int32_t index;
  } cases[] = {
      {"plain element", "Member1=Ann\r\nMember2=Bob\r\n", "Member", "Bob", "Member2", 2},
      {"last line wins, not the highest index", "Member5=Bob\r\nMember2=Bob\r\n", "Member", "Bob",
       "Member2", 2},
      {"value and key compared without case", "mEMBER12 = bob \r\n", "member", " BOB ", "mEMBER12",
       12},
      {"beyond a gap", "Member1=A\r\nMember3=C\r\n", "Member", "C", "Member3", 3},
      {"key merely contains the list key", "OldMember5=Bob\r\n", "Member", "bob", "OldMember5", 0},
      {"list key counted with its spaces", "Member12=Bob\r\n", " Member", "Bob", "Member12", 2},
      {"rest that is no number", "MEMBERS=Bob\r\n", "Member", "Bob", "MEMBERS", 0},
      {"number that does not fit", "Member99999999999=Bob\r\n", "Member", "Bob",
       "Member99999999999", 0},
      {"value must be equal, not contained", "Member1=Bobby\r\n", "Member", "Bob", "", 0},
      {"a line without = or without a key never matches", "Member1 Bob\r\n=Bob\r\n", "Member",
       "Bob", "", 0},
      {"no element holds it", "Member1=Ann\r\n", "Member", "Bob", "", 0},
      {"empty databank", "", "Member", "Bob", "", 0},
  };
  for (const Case& c : cases) {
    // Put replaces the whole databank, so each case sees only its own bytes.
    Put(c.bytes);
    EXPECT_EQ(FindSerial(kTeam, c.list_key, c.value), c.found) << c.name;
    EXPECT_EQ(FindSerialIndex(kTeam, c.list_key, c.value), c.index) << c.name;
  }
  // An absent databank gives an empty key and index 0, not an error.
  EXPECT_EQ(FindSerial("C:\\Data\\Absent", "Member", "Bob"), "");
  EXPECT_EQ(FindSerialIndex("C:\\Data\\Absent", "Member", "Bob"), 0);
}

// The match is case-blind containment of the trimmed text in the value, which is everything after
// the first '='. A later line without '=' neither matches nor clears an earlier match.
TEST_F(SearchesTest, FindEntrySearchesOnlyTheValues) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* text;
    const char* found;
  } cases[] = {
      {"part of a value, without case", "Name=Bob\r\n", "bo", "Name"},
      {"a key holding the text is not searched", "Bobby=Ann\r\n", "bo", ""},
      {"last match wins", "A=bob\r\nB=x\r\nC=Bobby\r\n", "BO", "C"},
      {"text trimmed", "A=a b\r\n", "  a b  ", "A"},
      {"everything after the first =", "a=b=c\r\n", "b=c", "a"},
      {"a line without = gives no key and clears nothing", "A=bob\r\nbob\r\n", "bob", "A"},
      {"no value holds it", "A=x\r\n", "bo", ""},
  };
  for (const Case& c : cases) {
    Put(c.bytes);
    EXPECT_EQ(FindEntry(kTeam, c.text), c.found) << c.name;
  }
  EXPECT_EQ(FindEntry("C:\\Data\\Absent", "bo"), "");
}

// Every line counts toward n, including empty ones and ones without '='. Such a line takes the key
// of the line before it and its trimmed text as the value. An n of 0, below 0 or past the end
// gives an empty pair.
TEST_F(SearchesTest, QueryByLineNumberCountsEveryLine) {
  Put("A = 1 \r\n\r\n  loose text  \r\nB=x=y\r\n");
  struct Case {
    std::int32_t n;
    const char* key;
    const char* value;
  } cases[] = {
      {1, "A", "1"},
      {2, "A", ""},  // a line without "=" keeps the key of the line before
                     // it
      {3, "A", "loose text"},
      {4, "B", "x=y"},
      {5, "", ""},
      {0, "", ""},
      {-1, "", ""},
  };
  for (const Case& c : cases) {
    KeyValue line = QueryByLineNumber(kTeam, c.n);
    EXPECT_EQ(line.Key, c.key) << "line " << c.n;
    EXPECT_EQ(line.Value, c.value) << "line " << c.n;
  }

  // A first line without '=' has no earlier key to take, so its key is empty.
  Put("first\r\nA=1\r\n");
  KeyValue first = QueryByLineNumber(kTeam, 1);
  EXPECT_EQ(first.Key, "");
  EXPECT_EQ(first.Value, "first");
}

TEST_F(SearchesTest, QueryByLineNumberReadsWhatCreateDatabankWrote) {
  CreateDatabank(kTeam);
  KeyValue line = QueryByLineNumber(kTeam, 1);
  EXPECT_EQ(line.Key, "INTERNAL FLAG");
  EXPECT_EQ(line.Value, "EXISTS!");
  KeyValue past = QueryByLineNumber(kTeam, 2);
  EXPECT_EQ(past.Key, "");
  EXPECT_EQ(past.Value, "");
  KeyValue absent = QueryByLineNumber("C:\\Data\\Absent", 1);
  EXPECT_EQ(absent.Key, "");
  EXPECT_EQ(absent.Value, "");
}

// Failing the first read gives all three searches the same empty result as an absent databank.
TEST_F(SearchesTest, AnUnreadableDatabankGivesEmptyResults) {
  Put("Member1=Bob\r\n");
  sandbox::FaultyBackend faults(&sandbox_.backend());
  faults.Fail(sandbox::Call::kRead, 1, true);
  EXPECT_EQ(FindSerial(kTeam, "Member", "Bob"), "");
  EXPECT_EQ(FindEntry(kTeam, "Bob"), "");
  KeyValue line = QueryByLineNumber(kTeam, 1);
  EXPECT_EQ(line.Key, "");
  EXPECT_EQ(line.Value, "");
}

// The lowest N from 1 at which no file exists is chosen. A file counts whatever its size, so the
// empty "1" blocks 1, but a directory does not block. A trailing backslash is not doubled, and no
// file is created.
TEST_F(SearchesTest, NextNumberedFileSkipsTheNumbersThatNameFiles) {
  sandbox_.Write("c/Out/1", "");
  sandbox_.Write("c/Out/2", "x");
  sandbox_.Write("c/Out/4", "x");
  EXPECT_EQ(NextNumberedFile("C:\\Out"), "C:\\Out\\3");
  EXPECT_EQ(NextNumberedFile("C:\\Out\\"), "C:\\Out\\3");
  sandbox_.MakeDirectory("c/Out/3");
  EXPECT_EQ(NextNumberedFile("C:\\Out"), "C:\\Out\\3") << "a directory is no file";
  EXPECT_EQ(NextNumberedFile("C:\\Empty"), "C:\\Empty\\1");
  EXPECT_EQ(sandbox_.List("c/Out"), (std::vector<std::string>{"1", "2", "3", "4"}))
      << "nothing is created";
}

// When the existence test itself fails, because drive Q is not available or stat is made to fail,
// the search stops at once. It returns the current number 1 even though c/Out/1 exists.
TEST_F(SearchesTest, NextNumberedFileEndsWhenTheExistenceTestFails) {
  sandbox_.Write("c/Out/1", "");
  EXPECT_EQ(NextNumberedFile("Q:\\Out"), "Q:\\Out\\1") << "drive Q is not available";
  sandbox::FaultyBackend faults(&sandbox_.backend());
  faults.Fail(sandbox::Call::kStat, 1, true);
  EXPECT_EQ(NextNumberedFile("C:\\Out"), "C:\\Out\\1");
}

}  // namespace
}  // namespace Data
