// Several settings of one databank in one change: the bytes that the settings one after
// another leave, written once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/databank.h"
#include "tests/data/trace_log.h"
#include "tests/support/faulty_backend.h"

namespace Data {
namespace {

using Settings = std::vector<Setting>;

// Compares SetEntries with the reference of SetEntry called once per setting, both run from the
// same starting bytes.
class SetEntriesTest : public TeamDatabankTest {
 protected:
  // Puts the databank in place with bytes, or leaves it absent for nullopt.
  void Given(const std::optional<std::string>& bytes) {
    // Removing first lets a nullopt start leave no databank, whatever an earlier case or call left
    // behind.
    sandbox_.Remove(kTeamFile);
    if (bytes) Put(*bytes);
  }

  // What SetEntry leaves, setting after setting, from the same start.
  std::optional<std::string> OneAfterAnother(const std::optional<std::string>& before,
                                             const Settings& settings) {
    Given(before);
    // Settings are applied in order, so a later setting of the same key sees what an earlier one
    // wrote.
    for (const Setting& setting : settings) SetEntry(kTeam, setting.key, setting.value);
    return Team();
  }
};

TEST_F(SetEntriesTest, LeavesTheBytesOfTheSettingsOneAfterAnother) {
  // Worked cases: x=0\ny=1\n with a set twice is rewritten with CR LF endings as
  // x=0\r\ny=1\r\na=2\r\n, while x=0\n with a removed and then set only gets a=1\r\n appended; a
  // nullopt start whose only key is set and then removed ends as an empty file.
  struct Case {
    const char* name;
    std::optional<std::string> before;
    Settings settings;
    // nullopt, in before or in after, stands for no databank file.
    std::optional<std::string> after;
  } cases[] = {
      {"no databank", std::nullopt, {{"a", "1"}, {"b", "2"}}, "a=1\r\nb=2\r\n"},
      {"new keys are appended in order",
       "x=0\r\n",
       {{"a", "1"}, {"b", "2"}},
       "x=0\r\na=1\r\nb=2\r\n"},
      {"an unended last line is ended first",
       "x=0",
       {{"a", "1"}, {"b", "2"}},
       "x=0\r\na=1\r\nb=2\r\n"},
      {"keys that have lines move to the end",
       "a=old\r\nx=0\r\nb=old\r\nb=older\r\n",
       {{"a", "1"}, {"b", "2"}},
       "x=0\r\na=1\r\nb=2\r\n"},
      {"a new key and a key that has a line",
       "b=old\r\nx=0\r\n",
       {{"a", "1"}, {"b", "2"}},
       "x=0\r\na=1\r\nb=2\r\n"},
      {"keys match without regard to case and end spaces",
       " A =old\r\nx=0\r\n",
       {{"a", "1"}, {"B ", "2"}},
       "x=0\r\na=1\r\nB =2\r\n"},
      {"lines without = go with a rewrite",
       "note\r\na=old\r\n",
       {{"a", "1"}, {"b", "2"}},
       "a=1\r\nb=2\r\n"},
      {"an empty value removes its key",
       "a=old\r\nb=old\r\nx=0\r\n",
       {{"a", ""}, {"b", "2"}},
       "x=0\r\nb=2\r\n"},
      {"removals alone", "a=old\r\nx=0\r\n", {{"a", ""}, {"b", ""}}, "x=0\r\n"},
      {"removals of absent keys", "x=0\r\n", {{"a", ""}, {"b", ""}}, "x=0\r\n"},
      {"removals create no databank", std::nullopt, {{"a", ""}}, std::nullopt},
      {"the last setting of a key counts",
       "x=0\r\n",
       {{"a", "1"}, {"b", "2"}, {"A", "3"}},
       "x=0\r\nb=2\r\nA=3\r\n"},
      {"a key set and then removed",
       "a=old\r\nx=0\r\n",
       {{"a", "1"}, {"b", "2"}, {"a", ""}},
       "x=0\r\nb=2\r\n"},
      {"a key set twice rewrites, as its second setting does",
       "x=0\ny=1\n",
       {{"a", "1"}, {"a", "2"}},
       "x=0\r\ny=1\r\na=2\r\n"},
      {"a key set and then removed rewrites",
       "x=0\ny=1\n",
       {{"a", "1"}, {"b", "2"}, {"a", ""}},
       "x=0\r\ny=1\r\nb=2\r\n"},
      {"a key set and then removed leaves a databank made for it",
       std::nullopt,
       {{"a", "1"}, {"a", ""}},
       ""},
      {"a key removed and then set appends", "x=0\n", {{"a", ""}, {"a", "1"}}, "x=0\na=1\r\n"},
      {"refused settings are passed over",
       "x=0\r\n",
       {{"a=b", "1"}, {"b", "2"}, {"c", "two\r\nlines"}, {"", "3"}},
       "x=0\r\nb=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is first checked against SetEntry one by one, so a wrong expectation fails here
    // instead of being blamed on SetEntries.
    ASSERT_EQ(OneAfterAnother(c.before, c.settings), c.after) << "the case's own expectation";
    // The same start again, since the reference run changed the databank.
    Given(c.before);
    SetEntries(kTeam, c.settings);
    EXPECT_EQ(Team(), c.after);
  }
}

// Traced: x=0 with a=1 and x removed gives a=1 and true; then a=2 is stored but the two-line value
// is refused, giving a=2 and false; a key that is only = is refused, changing nothing and giving
// false.
TEST_F(SetEntriesTest, TellsWhetherEveryChangeWasMade) {
  Given("x=0\r\n");
  EXPECT_TRUE(SetEntries(kTeam, Settings{{"a", "1"}, {"x", ""}}));
  EXPECT_FALSE(SetEntries(kTeam, Settings{{"a", "2"}, {"b", "two\r\nlines"}}));
  EXPECT_EQ(Team(), "a=2\r\n") << "the storable setting is made all the same";
  EXPECT_FALSE(SetEntries(kTeam, Settings{{"=", "1"}}));
  EXPECT_EQ(Team(), "a=2\r\n");
}

// Counts the backend calls of one SetEntries of three keys: one lock, one file opened for writing,
// and either one replace of the databank by a swap file or one append.
TEST_F(SetEntriesTest, WritesTheDatabankOnceUnderOneGuard) {
  struct Case {
    const char* name;
    std::string before;
    int replaces;  // else the new lines are appended, in one write
  } cases[] = {
      {"keys that have lines", "a=old\r\nb=old\r\nx=0\r\n", 1},
      {"new keys", "x=0\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Given(c.before);
    // Made after Given, so only the calls of SetEntries are counted.
    sandbox::FaultyBackend counted(&sandbox_.backend());
    EXPECT_TRUE(SetEntries(kTeam, Settings{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(counted.Count(sandbox::Call::kOpenLock), 1);
    EXPECT_EQ(counted.Count(sandbox::Call::kOpenWrite), 1) << "one swap file, or one append";
    EXPECT_EQ(counted.Count(sandbox::Call::kReplace), c.replaces);
    // New keys alone need no rewrite, so their three lines go in one append.
    if (c.replaces == 0) {
      EXPECT_EQ(counted.Count(sandbox::Call::kAppend), 1);
    }
  }
}

// With the replace failing, the databank keeps its bytes and SetEntries reports false.
TEST_F(SetEntriesTest, AFailedReplaceLeavesTheDatabankAsItWas) {
  Given("a=old\r\nx=0\r\n");
  sandbox::FaultyBackend faults(&sandbox_.backend());
  faults.Fail(sandbox::Call::kReplace, 1);
  EXPECT_FALSE(SetEntries(kTeam, Settings{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(Team(), "a=old\r\nx=0\r\n") << "none of the settings, not the first of them";
}

using SetEntriesTraceTest = TraceTest;

// With the trace on, SetEntries must write the very lines and bytes that the same settings write
// as separate SetEntry calls.
TEST_F(SetEntriesTraceTest, WithTheTraceOnEachSettingIsTracedAsASetEntry) {
  const Settings settings = {{"a", "1"}, {"x", "2"}, {"b", ""}};
  Put("x=0\r\nb=old\r\n");
  for (const Setting& setting : settings) SetEntry(kTeam, setting.key, setting.value);
  const std::optional<std::string> bytes = Team();
  const Lines trace = TakeTrace();
  // Keeps the comparison below from passing on two empty traces.
  ASSERT_FALSE(trace.empty());

  // The same start again; TakeTrace above has emptied the log.
  Put("x=0\r\nb=old\r\n");
  SetEntries(kTeam, settings);
  EXPECT_EQ(Team(), bytes);
  EXPECT_EQ(TakeTrace(), trace);
}

}  // namespace
}  // namespace Data
