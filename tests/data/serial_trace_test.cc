// The trace lines of the serial lists and searches, and the order in which the composite
// operations write the lines of the operations that they call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/databank.h"
#include "data/searches.h"
#include "data/serial_lists.h"
#include "tests/data/trace_log.h"

namespace Data {
namespace {

using SerialTraceTest = TraceTest;

// One append traced in full: its own line comes first, then the Query probes, which stop at the
// first empty key, Member2, so Bob goes in at index 2; the Set through a swap file follows, and
// the closing Append line names the Set that it ended with.
TEST_F(SerialTraceTest, WorkedExampleOfAppendSerial) {
  Put("Member1=Ann\r\n");
  AppendSerial(kTeam, "Member", "Bob");
  // The raw log is read here instead of through TakeTrace, so the stamp and the CR LF after every
  // line are checked as the file holds them.
  EXPECT_EQ(sandbox_.Read(kTraceLog),
            "03-05-2026 14:07:09| Database C:\\Data\\Team Append serial [Member] [Bob]\r\n"
            "03-05-2026 14:07:09| Database C:\\Data\\Team serial 1 Query [Member1] ==>> [Ann]\r\n"
            "03-05-2026 14:07:09| Database C:\\Data\\Team serial 1 Query [Member2] ==>> []\r\n"
            "03-05-2026 14:07:09| Database C:\\Data\\Team ==>> allocated swap "
            "C:\\Temp\\DSP.Team.1.TMP\r\n"
            "03-05-2026 14:07:09| Database C:\\Data\\Team serial 2 Set [Member2], [Bob]\r\n"
            "03-05-2026 14:07:09| Swap serial 1 Set\r\n"
            "03-05-2026 14:07:09|  Append serial 1 Set\r\n");
  EXPECT_EQ(Team(), "Member1=Ann\r\nMember2=Bob\r\n");
}

// With Member1 empty, the removal of that line is written before the Query of Member1, which then
// reads empty, so the append takes index 1; the list key and the value keep their spaces in every
// line.
TEST_F(SerialTraceTest, AppendSerialPutsTheRemovalOfAnEmptyElementBeforeItsQueryLine) {
  Put("Member1=\r\nx=1\r\n");
  AppendSerial(kTeam, " Member", " Ann ");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team Append serial [ Member] [ Ann ]",
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 2 RemoveEntry [ Member1]",
                             "Swap serial 1 RemoveEntry",
                             "Database C:\\Data\\Team serial 1 Query [ Member1] ==>> []",
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 2 Set [ Member1], [ Ann ]",
                             "Swap serial 1 Set",
                             " Append serial 1 Set",
                         }));
}

// An empty value at index 2 removes Member2 through a swap file, and the SimpleAddSerial line,
// naming the list key as passed with its spaces, is written only after that removal's lines.
TEST_F(SerialTraceTest, SimpleAddSerialWritesItsLineAfterItsRemoval) {
  Put("Member2=old\r\n");
  SimpleAddSerial(kTeam, " Member ", "", 2);
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 2 RemoveEntry [Member2]",
                             "Swap serial 1 RemoveEntry",
                             "Database C:\\Data\\Team serial 1 SimpleAddSerial [ Member ], []",
                         }));
}

// For a list of two, the probes count the elements and FindSerial finds A for a without regard to
// case; the last value B is then read, set into Member1, and its own key Member2 removed, each
// change under a swap file of its own.
TEST_F(SerialTraceTest, RemoveSerialOfALongerList) {
  Put("Member1=A\r\nMember2=B\r\n");
  RemoveSerial(kTeam, "Member", "a");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team serial 1 Query [Member1] ==>> [A]",
                             "Database C:\\Data\\Team serial 1 Query [Member2] ==>> [B]",
                             "Database C:\\Data\\Team serial 1 Query [Member3] ==>> []",
                             "Database C:\\Data\\Team serial 1 FindSerial ==>> [Member1]",
                             "Database C:\\Data\\Team serial 1 Query [Member2] ==>> [B]",
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 2 Set [Member1], [B]",
                             "Swap serial 1 Set",
                             " Replace serial 1 Set",
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 2 RemoveEntry [Member2]",
                             "Swap serial 1 RemoveEntry",
                         }));
}

// A list of one element is emptied only after FindSerial has found that element holding the
// value, so its FindSerial line stands between the probes and the removal.
TEST_F(SerialTraceTest, RemoveSerialOfOneElement) {
  Put("Member1=A\r\n");
  // B is held by no element, so FindSerial answers empty and nothing is changed: no swap is
  // allocated.
  RemoveSerial(kTeam, "Member", "B");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team serial 1 Query [Member1] ==>> [A]",
                             "Database C:\\Data\\Team serial 1 Query [Member2] ==>> []",
                             "Database C:\\Data\\Team serial 1 FindSerial ==>> []",
                         }));
  // With a count of 1 the found element is the last one, so no Query of a last value is made and
  // its line is removed directly.
  RemoveSerial(kTeam, "Member", "A");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team serial 1 Query [Member1] ==>> [A]",
                             "Database C:\\Data\\Team serial 1 Query [Member2] ==>> []",
                             "Database C:\\Data\\Team serial 1 FindSerial ==>> [Member1]",
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 2 RemoveEntry [Member1]",
                             "Swap serial 1 RemoveEntry",
                         }));
  // The removal above left the file empty, so this call writes no line at all.
  RemoveSerial(kTeam, "Member", "A");
  EXPECT_EQ(TakeTrace(), (Lines{}))
      << "an empty file gives no Query line, and an empty list no search";
}

// Each search writes a single line and no Query probes; FindSerialIndex is traced as FindSerial,
// and FindEntry shows its text with its spaces.
TEST_F(SerialTraceTest, SearchesWriteOneLineEach) {
  CreateDatabank(kTeam);
  Put(Team().value_or("") + "Member4=Bob\r\n");
  // Index 4 is found although Member1 to Member3 are absent, so this search does not stop at the
  // first missing index as the probes do.
  EXPECT_EQ(FindSerialIndex(kTeam, "Member", "bob"), 4);
  EXPECT_EQ(FindEntry(kTeam, " bo "), "Member4");
  QueryByLineNumber(kTeam, 1);
  QueryByLineNumber(kTeam, 3);
  EXPECT_EQ(
      TakeTrace(),
      (Lines{
          "Database C:\\Data\\Team serial 1 FindSerial ==>> [Member4]",
          "Database C:\\Data\\Team serial 1 FindEntry [ bo ] ==>> [Member4]",
          "Database C:\\Data\\Team serial 1 QueryByLineNumber [1] ==>> [INTERNAL FLAG=EXISTS!]",
          "Database C:\\Data\\Team serial 1 QueryByLineNumber [3] ==>> [=]",
      }));
}

// With no databank file every traced serial shows 0; NextSerialIndex and NextNumberedFile write no
// line, while RemoveAllSerials still allocates a swap, named DSP..1.TMP.
TEST_F(SerialTraceTest, OnAnAbsentDatabankUntakenNumbersShowZero) {
  constexpr char kAbsent[] = "C:\\Data\\Absent";
  FindSerial(kAbsent, "Member", "Bob");
  FindEntry(kAbsent, "bo");
  // A line number with no line, here -1, is traced as [=].
  QueryByLineNumber(kAbsent, -1);
  NextSerialIndex(kAbsent, "Member");
  RemoveAllSerials(kAbsent, "Member");
  NextNumberedFile("C:\\Data");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Absent serial 0 FindSerial ==>> []",
                             "Database C:\\Data\\Absent serial 0 FindEntry [bo] ==>> []",
                             "Database C:\\Data\\Absent serial 0 QueryByLineNumber [-1] ==>> [=]",
                             "Database C:\\Data\\Absent ==>> allocated swap C:\\Temp\\DSP..1.TMP",
                             "Database C:\\Data\\Absent serial 0 RemoveAllSerials [Member]",
                             "Swap serial 0 RemoveAllSerials",
                         }));
}

// A left-over DSP.Team.1.TMP makes the allocation take DSP.Team.2.TMP, and the left-over file is
// neither written nor removed.
TEST_F(SerialTraceTest, RemoveAllSerialsNamesTheSwapAndTheDatabank) {
  Put("Member1=A\r\nkeep=1\r\n");
  sandbox_.Write("c/Temp/DSP.Team.1.TMP", "left over");
  RemoveAllSerials(kTeam, " Member");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.2.TMP",
                             "Database C:\\Data\\Team serial 2 RemoveAllSerials [ Member]",
                             "Swap serial 1 RemoveAllSerials",
                         }));
  // The list key's leading space still matches Member1, whose line goes while keep=1 stays.
  EXPECT_EQ(Team(), "keep=1\r\n");
  EXPECT_EQ(sandbox_.Read("c/Temp/DSP.Team.1.TMP"), "left over");
}

TEST_F(SerialTraceTest, WithTheSwitchOffNothingTouchesTheLog) {
  // This must follow SetUp, which switched the trace on, and come before every call below, since
  // each of them writes lines while the trace is on.
  DatabankTraceOn = false;
  Put("Member1=A\r\nMember2=\r\nMember3=C\r\n");
  AppendSerial(kTeam, "Member", "B");
  SimpleAddSerial(kTeam, "Member", "D", 4);
  FindSerialIndex(kTeam, "Member", "C");
  FindEntry(kTeam, "C");
  QueryByLineNumber(kTeam, 1);
  RemoveSerial(kTeam, "Member", "A");
  RemoveAllSerials(kTeam, "Member");
  NextNumberedFile("C:\\Data");
  EXPECT_FALSE(sandbox_.Exists(kTraceLog));
  // Beyond the log itself, no file of any kind appears in c/Program.
  EXPECT_EQ(sandbox_.List("c/Program"), std::vector<std::string>{});
}

}  // namespace
}  // namespace Data
