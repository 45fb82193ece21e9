// kyt serial ..., find-entry, remove-all, line, next-file: serial lists and the searches
// over a databank.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcome.h"
#include "cli/probe.h"
#include "data/databank.h"
#include "data/searches.h"
#include "data/serial_lists.h"
#include "platform/files.h"
#include "platform/text.h"

namespace cli {
namespace {

// The full range of a 32-bit signed INDEX for serial add; line keeps kHighest as its top but
// starts N at 1.
constexpr std::int32_t kLowest = INT32_MIN;
constexpr std::int32_t kHighest = INT32_MAX;

// The first argument names the databank; LibraryPath and then DatabankPath turn it into the full
// Windows path that every command here reads or changes.
std::string BankPath(const Invocation& in) { return Data::DatabankPath(LibraryPath(in.args[0])); }

// The first of the problems with a list key and a value to store, "" when there is none.
std::string ListProblem(const std::string& key, const std::string& value) {
  // A value to store goes through KeyProblem, so a key that would not read back as itself is
  // refused before anything is written.
  return FirstProblem({KeyProblem(key), ValueProblem(value)});
}

// The first of the problems with a list key and a value to look for, "" when there is none.
std::string SoughtProblem(const std::string& key, const std::string& value) {
  // A key that is only looked for or removed goes through NameProblem, labelled KEY, instead of
  // KeyProblem.
  return FirstProblem({NameProblem(key, "KEY"), ValueProblem(value)});
}

// Reachability is checked first, so an unreadable databank exits with kUnreachable instead of
// printing an index worked out from nothing.
int RunNext(const Invocation& in) {
  std::string problem = NameProblem(in.args[1], "KEY");
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  if (!Reachable(path)) return Unreachable(path);
  PrintLine(platform::DecimalText(Data::NextSerialIndex(path, in.args[1])));
  return kDone;
}

// Checks run in order: arguments, then reachability, then RunChange. RunChange clears the last
// outcome, appends, and reports through ChangeEnded with kDatabank swaps, so a too-long swap name
// can be told apart from a read-only file.
int RunAppend(const Invocation& in) {
  std::string problem = ListProblem(in.args[1], in.args[2]);
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  if (!Reachable(path)) return Unreachable(path);
  return RunChange(
      path, [&] { Data::AppendSerial(path, in.args[1], in.args[2]); }, SwapNames::kDatabank);
}

// NumberArgument says what is wrong itself before giving nullopt, which is why only kUsageError is
// returned here.
int RunAdd(const Invocation& in) {
  std::string problem = ListProblem(in.args[1], in.args[2]);
  if (!problem.empty()) return UsageError(problem, in.name);
  std::optional<std::int32_t> index =
      NumberArgument(in.args[3], "INDEX", kLowest, kHighest, in.name);
  if (!index) return kUsageError;
  std::string path = BankPath(in);
  if (!Reachable(path)) return Unreachable(path);
  return RunChange(
      path, [&] { Data::SimpleAddSerial(path, in.args[1], in.args[2], *index); },
      SwapNames::kDatabank);
}

// The key and value are only sought, so SoughtProblem applies, not ListProblem.
int RunRemove(const Invocation& in) {
  std::string problem = SoughtProblem(in.args[1], in.args[2]);
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  if (!Reachable(path)) return Unreachable(path);
  return RunChange(
      path, [&] { Data::RemoveSerial(path, in.args[1], in.args[2]); }, SwapNames::kDatabank);
}

// Prints a search's answer; an empty one is nothing found.
int PrintFound(const std::string& found, std::string_view path) {
  if (found.empty()) return NothingFoundAt(path);
  PrintLine(found);
  return kDone;
}

// No reachability check comes before the search; an empty result is sorted out afterwards by
// PrintFound.
int RunFind(const Invocation& in) {
  std::string problem = SoughtProblem(in.args[1], in.args[2]);
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  return PrintFound(Data::FindSerial(path, in.args[1], in.args[2]), path);
}

int RunIndex(const Invocation& in) {
  std::string problem = SoughtProblem(in.args[1], in.args[2]);
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  std::int32_t index = Data::FindSerialIndex(path, in.args[1], in.args[2]);
  // An index of 0 stands for no match and becomes the empty answer; any other index, say 7, prints
  // as "7".
  return PrintFound(index == 0 ? "" : platform::DecimalText(index), path);
}

// TEXT is held to ValueProblem, with TEXT as the label.
int RunFindEntry(const Invocation& in) {
  std::string problem = ValueProblem(in.args[1], "TEXT");
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  return PrintFound(Data::FindEntry(path, in.args[1]), path);
}

int RunRemoveAll(const Invocation& in) {
  // Trimming first catches text of spaces alone: "  " trims to "", which every key holds. This
  // check comes before NameProblem so the message says why the text is refused.
  if (platform::Trim(in.args[1]).empty())
    return UsageError("TEXT must not be empty: it would remove every entry", in.name);
  std::string problem = NameProblem(in.args[1], "TEXT");
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  if (!Reachable(path)) return Unreachable(path);
  return RunChange(
      path, [&] { Data::RemoveAllSerials(path, in.args[1]); }, SwapNames::kDatabank);
}

// N must be 1 or more, up to kHighest.
int RunLine(const Invocation& in) {
  std::optional<std::int32_t> n = NumberArgument(in.args[1], "N", 1, kHighest, in.name);
  if (!n) return kUsageError;
  std::string path = BankPath(in);
  Data::KeyValue line = Data::QueryByLineNumber(path, *n);
  // A line whose key and value both come back empty is taken as no line N, and NothingFoundAt
  // decides the exit status.
  if (line.Key.empty() && line.Value.empty()) return NothingFoundAt(path);
  PrintLine(line.Key + "=" + line.Value);
  return kDone;
}

// The argument names a directory, not a databank, so only the directory's existence is checked,
// not Reachable.
int RunNextFile(const Invocation& in) {
  std::string directory = LibraryPath(in.args[0]);
  if (!platform::DirectoryExists(directory)) return Unreachable(directory);
  PrintLine(Data::NextNumberedFile(directory));
  return kDone;
}

}  // namespace

// In each entry the two numbers are the least and most argument counts. They match what the Run
// function indexes in in.args: serial add takes 4 and RunAdd reads in.args[3]. Read commands carry
// Effect::kRead, changes Effect::kChange, and next and next-file Effect::kReport.
std::vector<Command> SerialCommands() {
  return {
      {{"serial", "next"},
       "DATABANK KEY",
       "print the list's first free index",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunNext,
       Effect::kReport},
      {{"serial", "append"},
       "DATABANK KEY VALUE",
       "add VALUE as the list's new last element",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunAppend,
       Effect::kChange,
       "KEY and VALUE are held to the rules of kyt set."},
      {{"serial", "add"},
       "DATABANK KEY VALUE INDEX",
       "make VALUE element INDEX, as the last line",
       4,
       4,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunAdd,
       Effect::kChange,
       "INDEX is a whole number. KEY and VALUE are held to the rules of kyt set."},
      {{"serial", "remove"},
       "DATABANK KEY VALUE",
       "remove VALUE; the last element takes its place",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunRemove,
       Effect::kChange},
      {{"serial", "find"},
       "DATABANK KEY VALUE",
       "print the key found",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunFind,
       Effect::kRead},
      {{"serial", "index"},
       "DATABANK KEY VALUE",
       "print the index found",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunIndex,
       Effect::kRead},
      {{"find-entry"},
       "DATABANK TEXT",
       "print the key of the last value holding TEXT",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunFindEntry,
       Effect::kRead},
      {{"remove-all"},
       "DATABANK TEXT",
       "remove every entry whose key holds TEXT",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunRemoveAll,
       Effect::kChange,
       "TEXT must not be empty: every key holds the empty text."},
      {{"line"},
       "DATABANK N",
       "print KEY=VALUE of line N",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunLine,
       Effect::kRead,
       "N counts every line from 1."},
      {{"next-file"},
       "DIRECTORY",
       "print the first free numbered file name",
       1,
       1,
       Trace::kNone,
       Startup::kNone,
       {},
       RunNextFile,
       Effect::kReport},
  };
}

}  // namespace cli
