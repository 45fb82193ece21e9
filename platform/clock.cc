/*
 * Turns the backend's LocalTime readings into fixed-width date and time texts and pattern-driven
 * strings, and keeps one process-wide 64-bit Mersenne Twister behind Random. Now always asks
 * CurrentBackend, so every text and SecondsSinceMidnight follows whatever backend is installed;
 * Randomize reseeds the same generator that Random draws from.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

namespace platform {
namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TwoDigits(int number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", number);
  return buf;
}

std::string FourDigits(int number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", number);
  return buf;
}

std::mt19937_64& Generator() {
  // Default-constructed, so without a call to Randomize every run yields the same sequence.
  static std::mt19937_64 generator;
  return generator;
}

}  // namespace

LocalTime Now() { return CurrentBackend().Now(); }

std::string DateText(const LocalTime& time) {
  return TwoDigits(time.month) + "-" + TwoDigits(time.day) + "-" + FourDigits(time.year);
}

std::string TimeText(const LocalTime& time) {
  return TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

std::string FormatTime(const LocalTime& time, std::string_view pattern) {
  std::string result;
  bool after_hours = false;  // MM means minutes when it follows HH
  std::size_t at = 0;
  while (at < pattern.size()) {
    std::string_view rest = pattern.substr(at);
    if (rest.substr(0, 4) == "YYYY") {
      result += FourDigits(time.year);
      at += 4;
    } else if (rest.substr(0, 3) == "MMM") {
      // Shifts months 1 to 12 onto indexes 0 to 11: March (3) gives 14 % 12 = 2, "Mar"; month 0
      // would wrap to 11, "Dec".
      result += kMonthNames[(time.month + 11) % 12];
      at += 3;
    } else if (rest.substr(0, 2) == "MM") {
      result += TwoDigits(after_hours ? time.minute : time.month);
      at += 2;
    } else if (rest.substr(0, 2) == "DD") {
      result += TwoDigits(time.day);
      at += 2;
    } else if (rest.substr(0, 2) == "HH") {
      result += TwoDigits(time.hour);
      after_hours = true;
      at += 2;
      // Skips the reset below, as literal characters also do, so the flag survives separators: in
      // "HH:MM" the ':' keeps it and MM yields minutes.
      continue;
    } else if (rest.substr(0, 2) == "SS") {
      result += TwoDigits(time.second);
      at += 2;
    } else {
      result += pattern[at++];
      continue;
    }
    // Any other field clears the flag, so in "HH SS MM" the MM is the month again.
    after_hours = false;
  }
  return result;
}

std::string StampedLine(std::string_view text) {
  std::string date = DateText(Now());
  std::string time = TimeText(Now());
  return date + " " + time + "| " + std::string(text);
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double SecondsSinceMidnight() {
  LocalTime time = Now();
  return time.hour * 3600.0 + time.minute * 60.0 + time.second + time.millisecond / 1000.0;
}

void Randomize(double seed) {
  std::uint64_t bits;
  // Seeds from the double's bit pattern, so 1.5 and 1.25 start different sequences instead of both
  // truncating to 1.
  std::memcpy(&bits, &seed, sizeof bits);
  Generator().seed(bits);
}

double Random() {
  // 53 random bits scaled into [0, 1): never 1 itself.
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

}  // namespace platform
