// Serial lists: how the list is read (gaps, empty elements), how it grows and shrinks, and
// that RemoveAllSerials keeps the databank whole whatever step fails.
#include "data/serial_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "data/databank.h"
#include "tests/data/team_databank.h"
#include "tests/support/faulty_backend.h"

namespace Data {
namespace {

// The swap files that the databank operations allocate live under C:\Temp, so an empty c/Temp
// means none was left behind.
class SerialListsTest : public TeamDatabankTest {
 protected:
  // The system directory holds no swap file that an operation left behind.
  void ExpectNoSwapLeft() { EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}); }
};

// Each index from 1 is probed as list key + index, and the first absent or empty element ends the
// count. A probe that meets an empty element, or one of spaces only, removes that line. For
// example, "Member1=   " is removed and 1 is returned, though Member2 exists. Keys must equal the
// list key + index without case, so OldMember1 and Member10 do not supply index 1.
TEST_F(SerialListsTest, NextSerialIndexStopsAtTheFirstEmptyElement) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no databank
    const char* list_key;
    std::int32_t next;
    const char* after;  // the databank afterwards; nullptr: as before
  } cases[] = {
      {"three elements", "Member1=A\r\nMember2=B\r\nMember3=C\r\n", "Member", 4, nullptr},
      {"gap", "Member1=A\r\nMember3=C\r\n", "Member", 2, nullptr},
      {"lines in any order, keys in any case", "MEMBER2=B\r\nx=1\r\nmember1=A\r\n", "Member", 3,
       nullptr},
      {"empty element is removed by its probe", "Member1=A\r\nMember2=\r\nMember3=C\r\n", "Member",
       2, "Member1=A\r\nMember3=C\r\n"},
      {"element of spaces only", "Member1=   \r\nMember2=B\r\n", "Member", 1, "Member2=B\r\n"},
      {"list key with a closing space", "Member 1=A\r\nMember1=B\r\n", "Member ", 2, nullptr},
      {"other keys do not count", "OldMember1=A\r\nMember10=B\r\n", "Member", 1, nullptr},
      {"empty databank", "", "Member", 1, nullptr},
      {"absent databank", nullptr, "Member", 1, nullptr},
  };
  // Each case ends with DeleteDatabank, so the absent case really starts with no file.
  for (const Case& c : cases) {
    if (c.bytes != nullptr) Put(c.bytes);
    EXPECT_EQ(NextSerialIndex(kTeam, c.list_key), c.next) << c.name;
    std::optional<std::string> after;
    // An unset optional stands for "no databank file", which Team() also reports for an absent
    // file.
    if (c.bytes != nullptr) after = c.after != nullptr ? c.after : c.bytes;
    EXPECT_EQ(Team(), after) << c.name;
    DeleteDatabank(kTeam);
  }
  ExpectNoSwapLeft();
}

// The new element takes the index NextSerialIndex gives and goes at the end as a new line. Once 2
// is filled, 3 already exists, so the next append takes 4.
TEST_F(SerialListsTest, AppendSerialFillsTheFirstFreeIndex) {
  Put("Member1=A\r\nMember3=C\r\n");
  AppendSerial(kTeam, "Member", "D");
  EXPECT_EQ(Team(), "Member1=A\r\nMember3=C\r\nMember2=D\r\n");
  AppendSerial(kTeam, "Member", "E");
  EXPECT_EQ(Team(), "Member1=A\r\nMember3=C\r\nMember2=D\r\nMember4=E\r\n")
      << "the element beyond the gap is part of the list once the gap is filled";

  // An empty value writes nothing, even though index 5 is free.
  AppendSerial(kTeam, "Member", "");
  EXPECT_EQ(Team(), "Member1=A\r\nMember3=C\r\nMember2=D\r\nMember4=E\r\n")
      << "an empty value adds no element";
}

// An empty value leaves an absent databank absent; a real value creates it with the single element
// at index 1.
TEST_F(SerialListsTest, AppendSerialCreatesAnAbsentDatabankOnlyForAValue) {
  AppendSerial(kTeam, "Member", "");
  EXPECT_EQ(Team(), std::nullopt);
  AppendSerial(kTeam, "Member", "Ann");
  EXPECT_EQ(Team(), "Member1=Ann\r\n");
  ExpectNoSwapLeft();
}

// Every line whose key is list key + index, matched without case, is removed ("Member3=C" and
// "member3=old" alike). One line with the trimmed list key and the untouched value is appended,
// even when the value is empty. The index is used as given, so 5 leaves a gap after 1.
TEST_F(SerialListsTest, SimpleAddSerialWritesTheElementAsTheLastLine) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no databank
    const char* list_key;
    const char* value;
    std::int32_t index;
    const char* after;
  } cases[] = {
      {"empty value still written", "Member3=C\r\nMember1=A\r\nmember3=old\r\n", "Member", "", 3,
       "Member1=A\r\nMember3=\r\n"},
      {"list key trimmed, value as passed", "Member1=A\r\n", " Member ", " B ", 2,
       "Member1=A\r\nMember2= B \r\n"},
      {"index beyond the list leaves a gap", "Member1=A\r\n", "Member", "E", 5,
       "Member1=A\r\nMember5=E\r\n"},
      {"lines without = are kept", "note\r\nMember1=A\r\n", "Member", "Z", 1,
       "note\r\nMember1=Z\r\n"},
      {"absent databank is created", nullptr, "Member", "Ann", 1, "Member1=Ann\r\n"},
  };
  for (const Case& c : cases) {
    if (c.bytes != nullptr) Put(c.bytes);
    SimpleAddSerial(kTeam, c.list_key, c.value, c.index);
    EXPECT_EQ(Team(), c.after) << c.name;
    DeleteDatabank(kTeam);
  }
  ExpectNoSwapLeft();
}

// The last line holding the value is its slot. The last element before the first gap moves its
// value into that slot, rewritten as the final line, and its own line goes. For example, removing
// A from 1=A, 2=B, 3=C drops Member3 and rewrites Member1=C after Member2=B. With 1, 2 and 4, the
// list ends at 2, so B moves to 1 and Member4 stays.
TEST_F(SerialListsTest, RemoveSerialMovesTheLastValueIntoTheGap) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* value;
    const char* after;
  } cases[] = {
      {"first of three", "Member1=A\r\nMember2=B\r\nMember3=C\r\n", "a",
       "Member2=B\r\nMember1=C\r\n"},
      {"middle, value trimmed and case-blind", "Member1=A\r\nMember2=Bob\r\nMember3=C\r\n",
       "  BOB ", "Member1=A\r\nMember2=C\r\n"},
      {"the last element itself", "Member1=A\r\nMember2=B\r\nMember3=C\r\n", "C",
       "Member1=A\r\nMember2=B\r\n"},
      {"two holding the value: the last line wins", "Member3=X\r\nMember1=X\r\nMember2=Y\r\n", "x",
       "Member2=Y\r\nMember1=X\r\n"},
      {"one element holding the value", "x=1\r\nMember1=Ann\r\n", "ann", "x=1\r\n"},
      {"elements beyond the gap stay", "Member1=A\r\nMember2=B\r\nMember4=D\r\n", "A",
       "Member4=D\r\nMember1=B\r\n"},
  };
  for (const Case& c : cases) {
    Put(c.bytes);
    RemoveSerial(kTeam, "Member", c.value);
    EXPECT_EQ(Team(), c.after) << c.name;
  }
  ExpectNoSwapLeft();
}

// Only an element of the list that holds the value goes; when the value's key lies
// elsewhere, or nothing holds it, the databank is left exactly as it was.
TEST_F(SerialListsTest, RemoveSerialChangesNothingUnlessAnElementHoldsTheValue) {
  // Each case's winning line is no element of the list. Member4 lies past the gap after 2, and
  // "Members" is a later line that wins over Member2. "Member01" has a leading zero, and
  // OldMember5 and OldMember1 only contain the list key. In every such case, nothing is rewritten.
  struct Case {
    const char* name;
    const char* bytes;
    const char* value;
  } cases[] = {
      {"one element holding another value", "Member1=Ann\r\n", "Bob"},
      {"no line holds the value", "Member1=A\r\nMember2=B\r\n", "Z"},
      {"found beyond a gap", "Member1=A\r\nMember2=B\r\nMember4=D\r\n", "D"},
      {"found in a key that merely contains the list key", "Member1=A\r\nOldMember5=Bob\r\n",
       "bob"},
      {"a list element holds it, but a later line wins",
       "Member1=A\r\nMember2=Bob\r\nMembers=Bob\r\n", "Bob"},
      {"leading zero is no element", "Member1=A\r\nMember01=Z\r\n", "Z"},
      {"empty list", "OldMember1=A\r\n", "A"},
  };
  for (const Case& c : cases) {
    Put(c.bytes);
    RemoveSerial(kTeam, "Member", c.value);
    EXPECT_EQ(Team(), c.bytes) << c.name;
  }
  // Removing from an absent databank must not create it.
  RemoveSerial("C:\\Data\\Absent", "Member", "A");
  EXPECT_FALSE(sandbox_.Exists("c/Data/Absent"));
  ExpectNoSwapLeft();
}

// RemoveSerial is several databank operations in a row: whichever of them fails, no value
// but the one to remove may be lost.
TEST_F(SerialListsTest, RemoveSerialLosesNoOtherValueWhenAStepFails) {
  const char* before = "Member1=Ann\r\nMember2=Bob\r\nMember3=Cy\r\n";
  // Each kind of call is failed once at each of its first eight uses, covering every step of the
  // several databank operations.
  const sandbox::Call kinds[] = {sandbox::Call::kOpenRead,  sandbox::Call::kRead,
                                 sandbox::Call::kOpenWrite, sandbox::Call::kAppend,
                                 sandbox::Call::kClose,     sandbox::Call::kReplace};
  for (sandbox::Call kind : kinds) {
    for (int n = 1; n <= 8; ++n) {
      Put(before);
      {
        // The block limits the faults to the RemoveSerial call, so reading the result back runs
        // without them.
        sandbox::FaultyBackend faults(&sandbox_.backend());
        faults.Fail(kind, n);
        RemoveSerial(kTeam, "Member", "ann");
      }
      // value_or("") makes an absent databank count as losing both values.
      std::string team = Team().value_or("");
      // Only the survival of Bob and Cy is checked, under any key. Whether Ann is gone depends on
      // which step failed.
      for (const char* kept : {"=Bob\r\n", "=Cy\r\n"}) {
        EXPECT_NE(team.find(kept), std::string::npos)
            << "failing " << sandbox::CallName(kind) << " #" << n << " lost " << kept << team;
      }
    }
  }
}

TEST_F(SerialListsTest, RemoveAllSerialsRemovesEveryKeyThatContainsTheText) {
  // Keys containing "member" without case go: Member1, OldMember5 and MEMBERS. "Membe" is too
  // short, "x=member" holds it only in its value, and the empty line and "Member note" have no '='
  // and stay.
  Put("Member1=A\r\nx=member\r\nOldMember5=Bob\r\n\r\nMEMBERS=3\r\nMember note\r\nMembe=1\r\n");
  RemoveAllSerials(kTeam, " member ");
  EXPECT_EQ(Team(), "x=member\r\n\r\nMember note\r\nMembe=1\r\n")
      << "keys holding the text go; values and lines without = do not count";
  ExpectNoSwapLeft();

  // Removing the only entry leaves a zero-byte file, which Team() reports as "" rather than
  // nullopt.
  Put("Member1=A\r\n");
  RemoveAllSerials(kTeam, "Member");
  EXPECT_EQ(Team(), "") << "the last entry gone leaves an empty file, not an absent one";
}

TEST_F(SerialListsTest, RemoveAllSerialsOnAnAbsentDatabankCreatesNothing) {
  RemoveAllSerials(kTeam, "Member");
  // Nothing is created for an absent databank, neither the databank nor a swap file.
  EXPECT_FALSE(sandbox_.Exists(kTeamFile));
  ExpectNoSwapLeft();
}

// Each step of the rewrite fails in turn: the databank keeps its content byte for byte and
// no swap file is left behind.
TEST_F(SerialListsTest, RemoveAllSerialsNeverLosesContent) {
  const std::string original = "Member1=A\r\nkeep=1\r\nMember2=B\r\nnote\r\n";
  struct Step {
    sandbox::Call call;
    int nth;
  } steps[] = {
      {sandbox::Call::kOpenWrite, 1}, {sandbox::Call::kAppend, 1}, {sandbox::Call::kClose, 1},
      {sandbox::Call::kOpenRead, 1},  {sandbox::Call::kRead, 1},   {sandbox::Call::kReplace, 1},
  };
  // The first use of each call in the rewrite fails in turn.
  for (const Step& step : steps) {
    Put(original);
    {
      sandbox::FaultyBackend faults(&sandbox_.backend());
      faults.Fail(step.call, step.nth);
      RemoveAllSerials(kTeam, "Member");
      // The check that the failed call was really made keeps the case from passing without any
      // fault being hit.
      EXPECT_GE(faults.Count(step.call), step.nth) << sandbox::CallName(step.call);
    }
    // After any failure the databank must hold its original bytes exactly, and the next line
    // checks that no swap is left.
    EXPECT_EQ(Team(), original) << "failed " << sandbox::CallName(step.call);
    ExpectNoSwapLeft();
  }
  // The same bytes from the last loop pass, rewritten without faults, lose both Member lines and
  // keep the rest in order.
  RemoveAllSerials(kTeam, "Member");
  EXPECT_EQ(Team(), "keep=1\r\nnote\r\n") << "without a failure the same call succeeds";
}

}  // namespace
}  // namespace Data
