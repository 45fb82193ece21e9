// The trace lines of the single-key databank operations, with their file numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/databank.h"
#include "data/databank_trace.h"
#include "platform/files.h"
#include "tests/data/trace_log.h"

namespace Data {
namespace {

// The trace lines below name this databank C:\Data\Team, and the tests write its bytes at the
// sandbox path c/Data/Team.
constexpr const char* kBank = kTeam;

using DatabankTraceTest = TraceTest;

// Both lines expect the same stamp, so TraceTest must keep the clock fixed. An empty message still
// gets the "| " separator and its CRLF line end.
TEST_F(DatabankTraceTest, WriterStampsEachLineWithDateAndTime) {
  WriteDatabankTrace("hello");
  WriteDatabankTrace("");
  EXPECT_EQ(sandbox_.Read(kTraceLog), "03-05-2026 14:07:09| hello\r\n03-05-2026 14:07:09| \r\n");
}

// With the switch off, none of the three operations writes a line, and the log file is never even
// created.
TEST_F(DatabankTraceTest, SwitchOffTouchesNoLog) {
  DatabankTraceOn = false;
  SetEntry(kBank, "k", "v");
  Query(kBank, "k");
  RemoveEntry(kBank, "k");
  EXPECT_FALSE(sandbox_.Exists(kTraceLog));
}

// An absent databank and a zero-byte one both give an empty trace. Not even the swap allocation
// line appears.
TEST_F(DatabankTraceTest, QueryOfAnAbsentOrEmptyDatabankWritesNothing) {
  Query(kBank, "k");
  sandbox_.Write("c/Data/Team", "");
  Query(kBank, "k");
  EXPECT_EQ(TakeTrace(), Lines{});
}

// The trace shows the name exactly as passed, in lower case with backslashes, and the key with its
// leading space. The name and key still find "k" in C:\Data\Team, and the value " v " comes back
// trimmed as "v".
TEST_F(DatabankTraceTest, QueryShowsTheNameAsPassedAndTheValueReturned) {
  sandbox_.Write("c/Data/Team", "k= v \r\n");
  EXPECT_EQ(Query("c:\\data\\team", " K"), "v");
  EXPECT_EQ(TakeTrace(), Lines{"Database c:\\data\\team serial 1 Query [ K] ==>> [v]"});
}

// The entry with an empty value is removed inside the query, using swap number 1 and databank
// number 2. The Query line, which holds number 1, is written last, after the removal's lines.
TEST_F(DatabankTraceTest, QueryOfAnEmptyValueTracesItsRemovalFirst) {
  sandbox_.Write("c/Data/Team", "k=\r\n");
  Query(kBank, "k");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 2 RemoveEntry [k]",
                             "Swap serial 1 RemoveEntry",
                             "Database C:\\Data\\Team serial 1 Query [k] ==>> []",
                         }));
}

// The last line tells the cases apart: Append for an absent key and Replace for a present one,
// even with an empty value. An empty value for an absent key gives the blank-entry line. An absent
// databank leaves the swap name's middle empty ("DSP..1.TMP") and shows numbers 0.
TEST_F(DatabankTraceTest, SetEntryLinesForEachCase) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no databank
    const char* key;
    const char* value;
    Lines lines;
  } cases[] = {
      {"append",
       "a=1\r\n",
       "k",
       "v",
       {"Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
        "Database C:\\Data\\Team serial 2 Set [k], [v]", "Swap serial 1 Set",
        " Append serial 1 Set"}},
      {"replace",
       "k=1\r\n",
       "k",
       "v",
       {"Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
        "Database C:\\Data\\Team serial 2 Set [k], [v]", "Swap serial 1 Set",
        " Replace serial 1 Set"}},
      {"empty value for a present key",
       "k=1\r\n",
       "k",
       "",
       {"Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
        "Database C:\\Data\\Team serial 2 Set [k], []", "Swap serial 1 Set",
        " Replace serial 1 Set"}},
      {"empty value for an absent key",
       "a=1\r\n",
       "k",
       "",
       {"Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
        "Database C:\\Data\\Team serial 2 Set [k], []", "Swap serial 1 Set",
        " Blank entry ==>> Property removed from databank"}},
      {"absent databank",
       nullptr,
       " k ",
       "v",
       {"Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP..1.TMP",
        "Database C:\\Data\\Team serial 0 Set [ k ], [v]", "Swap serial 0 Set",
        " Append serial 1 Set"}},
  };
  for (const Case& c : cases) {
    // The databank is removed first so that no case sees the file an earlier case left, and the
    // nullptr case really has no databank.
    sandbox_.Remove("c/Data/Team");
    if (c.before != nullptr) sandbox_.Write("c/Data/Team", c.before);
    SetEntry(kBank, c.key, c.value);
    EXPECT_EQ(TakeTrace(), c.lines) << c.name;
  }
}

// File number 1 is held by the caller, so the databank gets 3 and the swap gets 2 rather than 2
// and 1. The numbers taken are the lowest ones still free.
TEST_F(DatabankTraceTest, NumbersAreOneHigherWhileTheCallerHoldsAFile) {
  sandbox_.Write("c/Data/Team", "k=1\r\n");
  sandbox_.Write("c/held", "");
  ASSERT_TRUE(platform::Open(1, "C:\\held", platform::OpenMode::kRead));
  SetEntry(kBank, "k", "v");
  // Closing only after SetEntry keeps number 1 taken for the whole operation.
  platform::Close(1);
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP.Team.1.TMP",
                             "Database C:\\Data\\Team serial 3 Set [k], [v]",
                             "Swap serial 2 Set",
                         }));
}

// With no databank file, neither number is taken and both print as 0; the swap name again has an
// empty middle.
TEST_F(DatabankTraceTest, RemoveEntryOfAnAbsentDatabankShowsUntakenNumbersAsZero) {
  RemoveEntry(kBank, "k");
  EXPECT_EQ(TakeTrace(), (Lines{
                             "Database C:\\Data\\Team ==>> allocated swap C:\\Temp\\DSP..1.TMP",
                             "Database C:\\Data\\Team serial 0 RemoveEntry [k]",
                             "Swap serial 0 RemoveEntry",
                         }));
}

}  // namespace
}  // namespace Data
