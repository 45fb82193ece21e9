// kyt status ...: the applications recorded in the status databank.
#include <set>

#include "cli/command.h"
#include "data/databank.h"
#include "data/entry_line.h"
#include "platform/files.h"
#include "platform/text.h"
#include "status/status.h"

namespace cli {
namespace {

constexpr std::string_view kRunningSuffix = " running";

// The names of the applications that have a running key in the status databank, in the
// order of their lines, each once.
std::vector<std::string> RegisteredNames() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  int number = platform::FreeFile();
  if (platform::Open(number, Data::DatabankPath(STATUS::StatusDatabank),
                     platform::OpenMode::kRead)) {
    while (!platform::AtEnd(number)) {
      std::optional<std::string> line = platform::ReadLine(number);
      if (!line) break;
      std::optional<Data::EntryLine> entry = Data::SplitEntry(*line);
      if (!entry || entry->key.size() <= kRunningSuffix.size()) continue;
      std::string_view name = entry->key.substr(0, entry->key.size() - kRunningSuffix.size());
      if (!Data::SameKey(entry->key.substr(name.size()), kRunningSuffix)) continue;
      if (seen.insert(platform::UpperCase(name)).second) names.emplace_back(name);
    }
  }
  platform::Close(number);
  return names;
}

int RunList(const Invocation&) {
  for (const std::string& name : RegisteredNames()) {
    PrintLine(name + "\t" + (STATUS::IsRunning(name) ? "yes" : "no") + "\t" +
              STATUS::GetLastLoginDate(name) + "\t" + STATUS::GetLastLoginTime(name) + "\t" +
              STATUS::GetApplicationPath(name) + "\t" + STATUS::GetStatusValue(name, "ID"));
  }
  return 0;
}

int RunGet(const Invocation& in) {
  PrintLine(STATUS::GetStatusValue(in.args[0], in.args[1]));
  return 0;
}

int RunSet(const Invocation& in) {
  STATUS::SetStatusValue(in.args[0], in.args[1], in.args[2]);
  return 0;
}

int RunRunning(const Invocation& in) {
  PrintLine(STATUS::IsRunning(in.args[0]) ? "yes" : "no");
  return 0;
}

// The window style argument: a whole number, 1 (normal) when it is left out.
int StyleOf(const Invocation& in) {
  return in.args.size() > 1 ? static_cast<int>(platform::TextValue(in.args[1])) : 1;
}

int RunLaunch(const Invocation& in) {
  STATUS::LaunchApplication(in.args[0], StyleOf(in));
  return 0;
}

int RunEnsure(const Invocation& in) {
  STATUS::EnsureRunning(in.args[0], StyleOf(in));
  return 0;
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
       RunList},
      {{"status", "get"},
       "NAME KEY",
       "print the application's value and a newline",
       2,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunGet},
      {{"status", "set"},
       "NAME KEY VALUE",
       "store the application's value",
       3,
       3,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunSet},
      {{"status", "running"},
       "NAME",
       "print yes or no",
       1,
       1,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunRunning},
      {{"status", "launch"},
       "NAME [STYLE]",
       "start the application at its recorded path",
       1,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunLaunch},
      {{"status", "ensure"},
       "NAME [STYLE]",
       "launch the application unless it runs",
       1,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunEnsure},
  };
}

}  // namespace cli
