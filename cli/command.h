// The commands of `kyt`: each is a row of words, arguments and options, with the start-up
// that it needs and the function that runs it. main.cc parses the command line against the
// table and reports wrong input; the functions only act.
#ifndef CLI_COMMAND_H_
#define CLI_COMMAND_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What a command runs before it acts, as the window does at start.
enum class Startup {
  kNone,
  kDatabank,     // InitDatabank
  kEntryFiles,   // InitDatabank, InitEntryFiles
  kWindowOrder,  // InitDatabank, InitEntryFiles, InitStatus
};

// Which trace --trace turns on for the run; kNone when the command takes no --trace.
enum class Trace {
  kNone,
  kDatabank,  // DatabankTraceOn
  kEntry,     // EntryTraceOn
};

// What a command does, which decides its exit statuses (cli/exit_status.h).
enum class Effect {
  kRead,    // prints what it finds: kDone, or kNothingFound when there is nothing
  kReport,  // always prints an answer when it can look: kDone
  kChange,  // changes files: kDone when the library recorded the change as written
};

struct Option {
  std::string_view name;  // "--arg"
  bool takes_value;
  std::string_view value_name = "VALUE";  // what the usage calls the value
};

// A parsed command line: the command's words, the arguments after them, and its options.
struct Invocation {
  std::string name;  // "serial add", for messages that point to the command's help
  std::vector<std::string> args;
  std::map<std::string, std::string, std::less<>> options;  // a flag maps to ""

  bool Has(std::string_view option) const { return options.find(option) != options.end(); }
  // The option's value, or fallback when it was not given.
  std::string Value(std::string_view option, std::string_view fallback = "") const;
};

struct Command {
  std::vector<std::string_view> words;  // {"status", "get"}
  std::string_view arguments;           // "NAME KEY", for the usage
  std::string_view summary;             // one line for the help's list of commands
  int min_args;
  int max_args;
  Trace trace;
  Startup startup;
  std::vector<Option> options;
  // Acts and returns the exit status.
  int (*run)(const Invocation& invocation);
  Effect effect = Effect::kChange;
  std::string_view details = "";  // more for the command's own help, wrapped there
};

// A group of commands under one heading of the help.
struct CommandGroup {
  std::string_view title;
  std::vector<Command> commands;
};

// The commands of each group, in the order of the help.
std::vector<Command> DatabankCommands();
std::vector<Command> StatusCommands();
std::vector<Command> SerialCommands();
std::vector<Command> EntryCommands();
std::vector<Command> MessageCommands();
std::vector<Command> MaintenanceCommands();

// A DATABANK or FILE argument as the library takes it: one that begins with a drive letter
// and ":" exactly as given, any other as a host path from the current directory, in its
// Windows form.
std::string LibraryPath(std::string_view argument);

// Writes text to standard output exactly, byte for byte (on a Windows console, as the text
// that the bytes hold). Whether it arrived is OutputDelivered's to tell.
void Print(std::string_view text);

// Writes text and a newline to standard output.
void PrintLine(std::string_view text);

// Hands what was printed so far on to the system: true when all of it was written. A
// command that removes what it printed asks this first, and kyt asks it before it ends.
bool OutputDelivered();

// Says on standard error, once in a run, that the output could not be written and why,
// followed by what (", the entry stays in ... for the next take"), and gives kUnreachable.
int OutputFailed(std::string_view what = "");

// Writes "kyt: ", the line and a newline to standard error: a message to the user. A CR or
// LF in it (from a name that the user gave) shows as ^M or ^J, so that it stays one line.
void Complain(std::string_view line);

}  // namespace cli

#endif  // CLI_COMMAND_H_
