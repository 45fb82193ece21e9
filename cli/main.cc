// kyt: the family's library on the command line, for scripts and administrators.
//
// Parses the command line against the command table, runs the start-up that the command
// needs, and runs it. Wrong input gets one line on standard error that says what is wrong
// and where the help is, and exit status 2.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/help.h"
#include "cli/probe.h"
#include "data/databank.h"
#include "data/databank_trace.h"
#include "file/entry_files.h"
#include "platform/console.h"
#include "platform/file_guard.h"
#include "platform/files.h"
#include "status/status.h"

namespace cli {
namespace {

std::vector<CommandGroup> AllGroups() {
  return {
      {"Databanks", DatabankCommands()},     {"Serial lists and searches", SerialCommands()},
      {"Status registry", StatusCommands()}, {"Entry files", EntryCommands()},
      {"Messages", MessageCommands()},       {"Maintenance", MaintenanceCommands()},
  };
}

// A change whose lock cannot exist goes on without it, as the family's programs always
// have, and the user hears of it. One that another process's lock held off is not made: the
// command that asked for it says so from the library's record of its outcome.
void SayLockProblem(std::string_view path, platform::LockProblem why) {
  if (why == platform::LockProblem::kNoLock) {
    Complain(std::string(path) + ": the file's lock could not be taken; went on without it");
  }
}

std::string NameOf(const std::vector<std::string_view>& words) {
  std::string name;
  for (std::string_view word : words) name += (name.empty() ? "" : " ") + std::string(word);
  return name;
}

// The commands whose words begin with the words of args from `from` on (the arguments up
// to the first option or "--"): one command for a whole call ("serial add ..."),
// the commands of a group for its first word alone ("serial").
std::vector<const Command*> Matching(const std::vector<CommandGroup>& groups,
                                     const std::vector<std::string>& args, std::size_t from) {
  std::vector<std::string_view> given;
  for (std::size_t i = from; i < args.size() && !IsOption(args[i]) && args[i] != "--"; ++i) {
    given.push_back(args[i]);
  }
  std::vector<const Command*> found;
  for (const CommandGroup& group : groups) {
    for (const Command& command : group.commands) {
      std::size_t common = std::min(given.size(), command.words.size());
      if (common == 0 ||
          !std::equal(given.begin(), given.begin() + common, command.words.begin())) {
        continue;
      }
      if (common == command.words.size()) return {&command};
      if (common == given.size()) found.push_back(&command);
    }
  }
  return found;
}

int PrintVersion() {
  PrintLine(std::string("kyt (Pathwarden) ") + PATHWARDEN_VERSION);
  return kDone;
}

// Says that the words from args[at] on name no command: a group's word with the word after
// it ("serial bogus"), which that group's help lists the choices for, or the first word.
int UnknownCommand(const std::vector<CommandGroup>& groups, const std::vector<std::string>& args,
                   std::size_t at) {
  const std::string& first = args[at];
  bool group = false;
  for (const CommandGroup& one : groups) {
    for (const Command& command : one.commands) {
      group = group || (command.words.size() > 1 && command.words.front() == first);
    }
  }
  if (group && at + 1 < args.size() && !IsOption(args[at + 1]) && args[at + 1] != "--") {
    return UsageError("unknown command: " + first + " " + args[at + 1], first);
  }
  return UsageError("unknown command: " + first, "");
}

int PrintHelpOf(const std::vector<const Command*>& commands) {
  std::string help;
  for (const Command* command : commands) {
    help += (help.empty() ? "" : "\n") + CommandHelp(*command);
  }
  Print(help);
  return kDone;
}

void RunStartup(Startup startup) {
  if (startup == Startup::kNone) return;
  Data::InitDatabank();
  if (startup == Startup::kDatabank) return;
  File::InitEntryFiles();
  if (startup == Startup::kEntryFiles) return;
  STATUS::InitStatus();
}

// The trace log that --trace writes for the command, "" for none.
std::string TraceLog(Trace trace) {
  switch (trace) {
    case Trace::kNone:
      break;
    case Trace::kDatabank:
      Data::DatabankTraceOn = true;
      return Data::DatabankTraceLog();
    case Trace::kEntry:
      File::EntryTraceOn = true;
      return File::LogFilePath(File::kEntryTraceLog);
  }
  return "";
}

// Says on standard error when the trace log could not be written. A log that did not grow
// may only have had no line due, so kyt opens it for appending to tell; a log that this
// probe made is removed again.
void CheckTrace(const std::string& log, std::optional<std::int64_t> before) {
  std::optional<std::int64_t> after = platform::FileLength(log);
  if (after && (!before || *after > *before)) return;
  int number = platform::FreeFile();
  bool writable = platform::Open(number, log, platform::OpenMode::kAppend);
  platform::Close(number);
  if (writable && !before) platform::DeleteFile(log);
  if (writable) return;
  Complain("cannot write the trace to " + Shown(log));
}

int Main(const std::vector<std::string>& args) {
  platform::SetLockNotice(SayLockProblem);
  std::vector<CommandGroup> groups = AllGroups();
  CommonOptions common;
  bool ended = false;
  std::size_t at = 0;
  for (; at < args.size() && !ended && (IsOption(args[at]) || args[at] == "--"); ++at) {
    const std::string& arg = args[at];
    if (arg == "--version") return PrintVersion();
    if (arg == "--trace") {
      common.trace = true;
    } else if (IsHelp(arg)) {
      common.help = true;
    } else if (arg == "--") {
      ended = true;
    } else {
      return UsageError("unknown option " + arg, "");
    }
  }
  bool asks_help = !ended && at < args.size() && args[at] == "help";
  if (asks_help) ++at;
  if (at >= args.size()) {
    if (!common.help && !asks_help) return UsageError("no command given", "");
    Print(FullHelp(groups));
    return kDone;
  }

  std::vector<const Command*> matching = Matching(groups, args, at);
  if (matching.empty()) return UnknownCommand(groups, args, at);
  if (asks_help) return PrintHelpOf(matching);
  const Command& command = *matching.front();
  std::string name = NameOf(command.words);
  if (matching.size() > 1) {
    // A group's word alone: its help and the version are asked for as after any command.
    for (std::size_t i = at + 1; i < args.size() && args[i] != "--"; ++i) {
      if (args[i] == "--version") return PrintVersion();
      common.help = common.help || IsHelp(args[i]);
    }
    if (common.help) return PrintHelpOf(matching);
    std::string choices;
    for (const Command* one : matching) {
      choices += (choices.empty() ? "" : ", ") + std::string(one->words.back());
    }
    return UsageError(args[at] + " needs one of: " + choices, args[at]);
  }
  at += command.words.size();

  Invocation invocation;
  invocation.name = name;
  if (int status = ReadArguments(command, args, at, ended, &invocation, &common); status != kDone) {
    return status;
  }
  if (common.version) return PrintVersion();
  if (common.help) return PrintHelpOf({&command});

  int count = static_cast<int>(invocation.args.size());
  if (common.trace && command.trace == Trace::kNone) {
    return UsageError("--trace does not apply to " + name, name);
  }
  if (count < command.min_args || count > command.max_args) {
    return UsageError(
        name + " takes " +
            std::string(command.arguments.empty() ? "no arguments" : command.arguments) + ", not " +
            std::to_string(count) + (count == 1 ? " argument" : " arguments"),
        name);
  }
  RunStartup(command.startup);
  std::string log = common.trace ? TraceLog(command.trace) : "";
  std::optional<std::int64_t> before = platform::FileLength(log);
  int status = command.run(invocation);
  if (!log.empty()) CheckTrace(log, before);
  return status;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
  platform::GuardStandardStreams();
  platform::UseBinaryStandardStreams();
  int status = cli::Main(platform::ProgramArguments(argc, argv));
  // A failed write is a failed command: scripts act on what kyt prints.
  return cli::OutputDelivered() ? status : cli::OutputFailed();
}
