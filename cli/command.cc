/*
 * Holds the helpers that every command shares: option lookup, path conversion, and the writing of
 * output and messages. Print and PrintLine write to standard output through the platform layer,
 * and OutputDelivered checks afterwards whether that output arrived. OutputFailed and Complain
 * write to standard error; OutputFailed reports once per run.
 */
#include "cli/command.h"

#include <cstdio>

#include "cli/exit_status.h"
#include "platform/console.h"
#include "platform/path_map.h"

namespace cli {

std::string Invocation::Value(std::string_view option, std::string_view fallback) const {
  auto it = options.find(option);
  return it == options.end() ? std::string(fallback) : it->second;
}

std::string LibraryPath(std::string_view argument) {
  bool has_drive =
      argument.size() >= 2 && argument[1] == ':' &&
      ((argument[0] >= 'A' && argument[0] <= 'Z') || (argument[0] >= 'a' && argument[0] <= 'z'));
  // Only an ASCII letter followed by ":" counts as a drive, so "C:\x" passes unchanged while "./a"
  // goes through WindowsPath.
  return has_drive ? std::string(argument) : platform::WindowsPath(argument);
}

void Print(std::string_view text) { platform::WriteStandard(stdout, text); }

void PrintLine(std::string_view text) { Print(std::string(text) + "\n"); }

bool OutputDelivered() { return platform::StandardStreamWorks(stdout); }

int OutputFailed(std::string_view what) {
  // The flag stays set for the rest of the run, so later failures return kUnreachable without a
  // second message.
  static bool said = false;
  if (!said) {
    Complain("cannot write the output: " + platform::StandardStreamProblem(stdout) +
             std::string(what));
  }
  said = true;
  return kUnreachable;
}

void Complain(std::string_view line) {
  std::string shown = "kyt: ";
  for (char c : line) {
    // A name given as "a\nb" shows as "kyt: a^Jb".
    if (c == '\r' || c == '\n') {
      shown += c == '\r' ? "^M" : "^J";
    } else {
      shown += c;
    }
  }
  platform::WriteStandard(stderr, shown + "\n");
}

}  // namespace cli
