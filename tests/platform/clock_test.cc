/*
 * Checks the clock's date and time texts, its pattern formatting, the stamp and seconds taken from
 * the backend's time, and the seeded random sequence.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/sandbox.h"

namespace platform {
namespace {

TEST(ClockTest, DateAndTimeTexts) {
  LocalTime time{2003, 3, 5, 14, 7, 9, 0};
  // DateText puts the month first, while the DD-MM-YYYY pattern below puts the day first.
  EXPECT_EQ(DateText(time), "03-05-2003");
  EXPECT_EQ(TimeText(time), "14:07:09");
  EXPECT_EQ(TimeText(LocalTime{2003, 12, 31, 0, 0, 0, 0}), "00:00:00");
}

// MM right after HH: is minutes; elsewhere, as in DD-MM-YYYY, it is the month number.
TEST(ClockTest, PatternsUseEnglishShortMonthNamesAndMinutesAfterHours) {
  struct Case {
    LocalTime time;
    const char* pattern;
    const char* text;
  } cases[] = {
      {{2003, 3, 5, 14, 7, 9, 0}, "DDMMMYYYY", "05Mar2003"},
      {{2026, 12, 31, 23, 59, 58, 0}, "DDMMMYYYY", "31Dec2026"},
      {{2026, 1, 1, 0, 0, 0, 0}, "DDMMMYYYY", "01Jan2026"},
      {{2003, 3, 5, 14, 7, 9, 0}, "HH:MM:SS", "14:07:09"},
      {{2003, 3, 5, 14, 7, 9, 0}, "DD-MM-YYYY", "05-03-2003"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTime(c.time, c.pattern), c.text) << c.pattern;
}

TEST(ClockTest, StampedLineAndSecondsComeFromTheBackendClock) {
  sandbox::Sandbox box;
  box.backend().now = LocalTime{2026, 12, 12, 1, 2, 3, 500};
  EXPECT_EQ(StampedLine("text"), "12-12-2026 01:02:03| text");
  // 1 h 2 min 3 s 500 ms is 3600 + 120 + 3 + 0.5 = 3723.5 seconds, so the last LocalTime field is
  // milliseconds.
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 3723.5);
}

// The same seed repeats the same sequence; every value lies in [0, 1), more than 90 of 100 values
// differ, and a seed one higher changes the first value.
TEST(ClockTest, RandomIsReproducibleFromItsSeedAndBelowOne) {
  Randomize(3723.5);
  std::vector<double> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random());
  Randomize(3723.5);
  std::set<double> distinct;
  for (int i = 0; i < 100; ++i) {
    double r = Random();
    EXPECT_EQ(r, first[i]);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    distinct.insert(r);
  }
  EXPECT_GT(distinct.size(), 90u);
  Randomize(3724.5);
  EXPECT_NE(Random(), first[0]);
}

}  // namespace
}  // namespace platform
