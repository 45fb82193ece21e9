// The clock, the system's date and time texts, and the pseudo-random generator.
#ifndef PLATFORM_CLOCK_H_
#define PLATFORM_CLOCK_H_

#include <string>
#include <string_view>

#include "platform/backend.h"

namespace platform {

// The current local time.
LocalTime Now();

// The date text: two-digit month, two-digit day and four-digit year joined by hyphens
// (12-31-2026).
std::string DateText(const LocalTime& time);

// The time text: 24-hour hour, minutes and seconds, two digits each, joined by colons.
std::string TimeText(const LocalTime& time);

// The time formatted by a pattern of the fields DD (day), MMM (short English month name),
// MM (month, or minutes right after HH and a separator), YYYY, HH, SS; other characters
// stand as they are. "DDMMMYYYY" gives 05Mar2003 and "HH:MM:SS" gives 14:07:09.
std::string FormatTime(const LocalTime& time, std::string_view pattern);

// A log line: the date text, a space, the time text, "| " and text. Reads the clock twice,
// the date first.
std::string StampedLine(std::string_view text);

// Lets the calling thread wait for ms milliseconds.
void Pause(int ms);

// The seconds since midnight, with their fraction.
double SecondsSinceMidnight();

// Starts the pseudo-random sequence anew from seed.
void Randomize(double seed);

// The next pseudo-random number, from 0 up to but not including 1.
double Random();

}  // namespace platform

#endif  // PLATFORM_CLOCK_H_
