// kyt status ...: the applications recorded in the status databank.
#include <cstdio>
#include <set>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcome.h"
#include "cli/probe.h"
#include "data/databank.h"
#include "data/entry_line.h"
#include "platform/text.h"
#include "status/status.h"

namespace cli {
namespace {

// The suffixes of the keys that the registry itself writes for an application.
constexpr std::string_view kSuffixes[] = {" running", " last login date (DDMMMYYYY)",
                                          " last login time (HH:MM:SS)", " path"};
constexpr std::string_view kLocalId = "Local ID";

std::string StatusPath() { return Data::DatabankPath(STATUS::StatusDatabank); }

// The application name of a key that ends in one of the registry's suffixes; "" otherwise.
std::string_view RegisteredName(std::string_view key) {
  for (std::string_view suffix : kSuffixes) {
    if (key.size() > suffix.size() &&
        Data::SameKey(key.substr(key.size() - suffix.size()), suffix)) {
      return platform::Trim(key.substr(0, key.size() - suffix.size()));
    }
  }
  return "";
}

// The longest of the known names that key begins with, followed by a space; "" for none.
std::string_view KnownNameOf(std::string_view key, const std::vector<std::string>& known) {
  std::string_view best;
  for (const std::string& name : known) {
    bool begins = key.size() > name.size() && key[name.size()] == ' ' &&
                  platform::EqualsIgnoreCase(key.substr(0, name.size()), name);
    if (begins && name.size() > best.size()) best = name;
  }
  return best;
}

// The names of the applications that have any key in the status databank at path, in the
// order of their first lines, each once; nullopt when it cannot be read. A free value's key
// is the name, a space and the value's own key, so its name is the longest name known from
// the registry's own keys that it begins with, else everything before its last space.
// "Local ID" belongs to no application. The databank is read twice, for the known names and
// then for the order, so that only names are held, never the databank.
std::optional<std::vector<std::string>> ApplicationNames(std::string_view path) {
  std::vector<std::string> known;
  std::set<std::string> seen;
  bool read = ForEachKey(path, [&](std::string_view key) {
    std::string_view name = RegisteredName(key);
    // The first spelling of a name is the one that KnownNameOf would pick among its others.
    if (!name.empty() && seen.insert(platform::UpperCase(name)).second) known.emplace_back(name);
    return true;
  });
  std::vector<std::string> names;
  seen.clear();
  read = read && ForEachKey(path, [&](std::string_view key) {
           if (Data::SameKey(key, kLocalId)) return true;
           std::string_view name = RegisteredName(key);
           if (name.empty()) name = KnownNameOf(key, known);
           std::size_t space = key.rfind(' ');
           if (name.empty() && space != std::string_view::npos) {
             name = platform::Trim(key.substr(0, space));
           }
           if (!name.empty() && seen.insert(platform::UpperCase(name)).second)
             names.emplace_back(name);
           return true;
         });
  if (!read) return std::nullopt;
  return names;
}

int RunList(const Invocation&) {
  std::string path = StatusPath();
  std::optional<std::vector<std::string>> names = ApplicationNames(path);
  if (!names) return Unreachable(path);
  if (names->empty()) return NothingFoundAt(path);
  for (const std::string& name : *names) {
    Print(name + "\t" + (STATUS::IsRunning(name) ? "yes" : "no") + "\t" +
          STATUS::GetLastLoginDate(name) + "\t" + STATUS::GetLastLoginTime(name) + "\t" +
          STATUS::GetApplicationPath(name) + "\t");
    // The identification string is free text, printed as it is read.
    STATUS::GetStatusValueTo(name, "ID", [](std::string_view piece) { Print(piece); });
    Print("\n");
  }
  return kDone;
}

int RunGet(const Invocation& in) {
  std::string problem =
      FirstProblem({NameProblem(in.args[0], "NAME"), NameProblem(in.args[1], "KEY")});
  if (!problem.empty()) return UsageError(problem, in.name);
  // Printed as it is read, so that memory does not grow with the value.
  if (!STATUS::GetStatusValueTo(in.args[0], in.args[1],
                                [](std::string_view piece) { Print(piece); })) {
    return NothingFoundAt(StatusPath());
  }
  Print("\n");
  return kDone;
}

int RunSet(const Invocation& in) {
  const std::string& name = in.args[0];
  const std::string& value_key = in.args[1];
  std::string problem =
      FirstProblem({KeyProblem(name, "NAME"), KeyProblem(value_key), ValueProblem(in.args[2])});
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = StatusPath();
  if (!Reachable(path)) return Unreachable(path);
  return RunChange(
      path, [&] { STATUS::SetStatusValue(name, value_key, in.args[2]); }, SwapNames::kDatabank);
}

int RunRunning(const Invocation& in) {
  std::string problem = NameProblem(in.args[0], "NAME");
  if (!problem.empty()) return UsageError(problem, in.name);
  if (!Reachable(StatusPath())) return Unreachable(StatusPath());
  PrintLine(STATUS::IsRunning(in.args[0]) ? "yes" : "no");
  return kDone;
}

// The arguments of launch and ensure: the window style, a whole number from 0 to 6, 1
// (normal) when it is left out; nullopt, after saying what is wrong, for a wrong one or for a
// NAME that would break a line.
std::optional<std::int32_t> LaunchStyle(const Invocation& in) {
  std::string problem = NameProblem(in.args[0], "NAME");
  if (!problem.empty()) {
    UsageError(problem, in.name);
    return std::nullopt;
  }
  if (in.args.size() < 2) return 1;
  return NumberArgument(in.args[1], "STYLE", 0, 6, in.name);
}

// Launches the application and says in one line why nothing started: the library reports
// nothing, so kyt calls the core that tells how the launch ended.
int Launch(const std::string& name, std::int32_t style) {
  STATUS::LaunchOutcome outcome = STATUS::Launch(name, style);
  const char* what = "";
  std::string distrusted;
  switch (outcome.result) {
    case STATUS::LaunchResult::kStarted:
      return kDone;
    case STATUS::LaunchResult::kNoPath:
      Complain(name + " has no program to start (no path recorded)");
      return kUnreachable;
    case STATUS::LaunchResult::kNoProgram:
      Complain(name + " has no program to start at " + outcome.path);
      return kUnreachable;
    case STATUS::LaunchResult::kNotStarted:
      Complain(name + " could not be started from " + outcome.path);
      return kUnreachable;
    case STATUS::LaunchResult::kDatabankDistrusted:
      what = "the status databank";
      distrusted = STATUS::StatusDatabank;
      break;
    case STATUS::LaunchResult::kProgramDistrusted:
      what = "the program";
      distrusted = outcome.path;
      break;
  }
  Complain(name + " not started: " + what + " " + distrusted +
           " is not to be trusted: " + outcome.reason);
  return kUnreachable;
}

int RunLaunch(const Invocation& in) {
  std::optional<std::int32_t> style = LaunchStyle(in);
  if (!style) return kUsageError;
  return Launch(in.args[0], *style);
}

int RunEnsure(const Invocation& in) {
  std::optional<std::int32_t> style = LaunchStyle(in);
  if (!style) return kUsageError;
  if (STATUS::IsRunning(in.args[0])) return kDone;
  return Launch(in.args[0], *style);
}

}  // namespace

std::vector<Command> StatusCommands() {
  return {
      {{"status", "list"},
       "",
       "one line per application: name, running, date, time, path, ID",
       0,
       0,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunList,
       Effect::kRead,
       "Every application that has any key in the status databank, with tabs between the "
       "fields."},
      {{"status", "get"},
       "NAME KEY",
       "print the application's value and a newline",
       2,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunGet,
       Effect::kRead},
      {{"status", "set"},
       "NAME KEY VALUE",
       "store the application's value",
       3,
       3,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunSet,
       Effect::kChange,
       "The key is NAME, a space and KEY; an empty VALUE removes it. NAME, KEY and VALUE are "
       "held to the rules of kyt set."},
      {{"status", "running"},
       "NAME",
       "print yes or no",
       1,
       1,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunRunning,
       Effect::kReport},
      {{"status", "launch"},
       "NAME [STYLE]",
       "start the application at its recorded path",
       1,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunLaunch,
       Effect::kChange,
       "STYLE is a window style from 0 to 6, 1 (normal) when left out; it matters only on "
       "Windows. Exit status 3 when the recorded path names no program, or when another user "
       "could have written the status databank or the program: on Linux each of them and "
       "every folder above it up to / must belong to you or root and be writable by nobody "
       "else (a sticky folder may be), unless KYT_TRUST_GROUP=1 trusts the members of your "
       "groups as well."},
      {{"status", "ensure"},
       "NAME [STYLE]",
       "launch the application unless it runs",
       1,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunEnsure,
       Effect::kChange,
       "STYLE as for kyt status launch."},
  };
}

}  // namespace cli
