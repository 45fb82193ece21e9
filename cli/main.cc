// kyt: the family's library on the command line, for scripts and administrators.
//
// Parses the command line against the command table, runs the start-up that the command
// needs, and runs it. Wrong input gets one line that says what is wrong and the usage on
// standard error, and exit status 2.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command.h"
#include "data/databank.h"
#include "file/entry_files.h"
#include "status/status.h"

namespace cli {
namespace {

std::vector<Command> AllCommands() {
  std::vector<Command> all;
  for (auto group :
       {DatabankCommands, SerialCommands, StatusCommands, EntryCommands, MessageCommands}) {
    std::vector<Command> commands = group();
    all.insert(all.end(), commands.begin(), commands.end());
  }
  return all;
}

std::string Synopsis(const Command& command) {
  std::string line = "kyt ";
  if (command.trace != Trace::kNone) line += "[--trace] ";
  for (std::string_view word : command.words) line += std::string(word) + " ";
  line += command.arguments;
  for (const Option& option : command.options) {
    line += " [" + std::string(option.name) +
            (option.takes_value ? " " + std::string(option.value_name) : "") + "]";
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string Usage(const std::vector<Command>& commands) {
  std::string usage = "usage:\n";
  for (const Command& command : commands) {
    std::string synopsis = Synopsis(command);
    synopsis.resize(std::max<std::size_t>(synopsis.size() + 2, 52), ' ');
    usage += "  " + synopsis + std::string(command.summary) + "\n";
  }
  usage +=
      "  kyt --help | kyt COMMAND --help\n"
      "A DATABANK, FILE or DIRECTORY that begins with a drive letter and \":\" goes to the\n"
      "library as given; any other is a host path, taken from the current directory.\n";
  return usage;
}

int UsageError(const std::string& problem, const std::vector<Command>& commands) {
  std::fprintf(stderr, "kyt: %s\n%s", problem.c_str(), Usage(commands).c_str());
  return kUsageError;
}

// The command whose words begin args (after any --trace), the one with most words first.
const Command* Match(const std::vector<Command>& commands, const std::vector<std::string>& args,
                     std::size_t from) {
  const Command* best = nullptr;
  for (const Command& command : commands) {
    if (from + command.words.size() > args.size()) continue;
    bool matches = true;
    for (std::size_t i = 0; i < command.words.size(); ++i) {
      matches = matches && args[from + i] == command.words[i];
    }
    if (matches && (best == nullptr || command.words.size() > best->words.size())) {
      best = &command;
    }
  }
  return best;
}

void RunStartup(Startup startup) {
  if (startup == Startup::kNone) return;
  Data::InitDatabank();
  if (startup == Startup::kDatabank) return;
  File::InitEntryFiles();
  if (startup == Startup::kEntryFiles) return;
  STATUS::InitStatus();
}

void SwitchTraceOn(Trace trace) {
  switch (trace) {
    case Trace::kNone:
      break;
    case Trace::kDatabank:
      Data::DatabankTraceOn = true;
      break;
    case Trace::kEntry:
      File::EntryTraceOn = true;
      break;
  }
}

int Main(const std::vector<std::string>& args) {
  std::vector<Command> commands = AllCommands();
  std::size_t at = 0;
  bool trace = at < args.size() && args[at] == "--trace";
  if (trace) ++at;
  if (at >= args.size()) return UsageError("no command given", commands);
  if (args[at] == "--help") {
    std::fputs(Usage(commands).c_str(), stdout);
    return 0;
  }

  const Command* command = Match(commands, args, at);
  if (command == nullptr) return UsageError("unknown command: " + args[at], commands);
  at += command->words.size();

  Invocation invocation;
  for (; at < args.size(); ++at) {
    const std::string& arg = args[at];
    if (arg == "--help") {
      std::printf("usage: %s\n  %s\n", Synopsis(*command).c_str(),
                  std::string(command->summary).c_str());
      return 0;
    }
    auto option = std::find_if(command->options.begin(), command->options.end(),
                               [&](const Option& o) { return o.name == arg; });
    if (option == command->options.end()) {
      invocation.args.push_back(arg);
    } else if (!option->takes_value) {
      invocation.options[arg] = "";
    } else if (at + 1 < args.size()) {
      invocation.options[arg] = args[++at];
    } else {
      return UsageError(arg + " needs a value", {*command});
    }
  }

  int count = static_cast<int>(invocation.args.size());
  if (trace && command->trace == Trace::kNone) {
    return UsageError("--trace does not apply to this command", {*command});
  }
  if (count < command->min_args || count > command->max_args) {
    std::string words;
    for (std::string_view word : command->words) words += std::string(word) + " ";
    return UsageError(
        words + "takes " +
            std::string(command->arguments.empty() ? "no arguments" : command->arguments) +
            ", not " + std::to_string(count) + (count == 1 ? " argument" : " arguments"),
        {*command});
  }
  RunStartup(command->startup);
  if (trace) SwitchTraceOn(command->trace);
  return command->run(invocation);
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
  return cli::Main(std::vector<std::string>(argv + 1, argv + argc));
}
