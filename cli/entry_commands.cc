// kyt entry write, read, take, delete and kyt log: entry files and log lines. What is read
// is printed exactly, with nothing added, so that scripts get the entry's bytes, and as it
// is read, so that memory does not grow with an entry.
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcome.h"
#include "cli/probe.h"
#include "file/entry_files.h"
#include "platform/files.h"
#include "platform/last_outcome.h"

namespace cli {
namespace {

std::string EntryPath(const Invocation& in) { return File::EntryFilePath(LibraryPath(in.args[0])); }

int RunWrite(const Invocation& in) {
  std::optional<std::string> text = TextArgument(in.args[1]);
  if (!text) return kUnreachable;
  std::string problem = TextProblem(*text, true);
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = EntryPath(in);
  return RunChange(path, [&] { File::WriteEntry(path, *text); });
}

// Printed as it is read, so that memory does not grow with the entry.
int RunRead(const Invocation& in) {
  std::string path = EntryPath(in);
  bool printed = false;
  bool read = File::ReadTopEntryTo(path, [&](std::string_view piece) {
    Print(piece);
    printed = true;
  });
  if (!printed) return NothingFoundAt(path);
  // Part of the entry went out: the rest could not be read.
  return read ? kDone : Unreachable(path);
}

// Printed as it is read, and removed only once the output took all of it, so that an entry
// is never lost (see File::TakeTopEntryTo): when the output or the removal fails, the exit
// status says that what was printed is not taken and stays for the next take.
int RunTake(const Invocation& in) {
  std::string path = EntryPath(in);
  platform::ClearLastOutcome();
  File::TakeResult taken = File::TakeTopEntryTo(
      path, [](std::string_view piece) { Print(piece); }, {}, OutputDelivered);
  if (taken == File::TakeResult::kNotRemoved) {
    if (!OutputDelivered())
      return OutputFailed("; the entry stays in " + Shown(path) + " for the next take");
    return ChangeEnded(path, SwapNames::kEntry);
  }
  if (taken == File::TakeResult::kNone) return NothingFoundAt(path);
  return kDone;
}

// Removing from a file that is not there is done, as rm -f is, and makes no file.
int RunDelete(const Invocation& in) {
  std::string path = EntryPath(in);
  if (!DirectoryReachable(path)) return Unreachable(path);
  if (!platform::FileExists(path)) return kDone;
  return RunChange(
      path, [&] { File::DeleteTopEntry(path); }, SwapNames::kEntry);
}

int RunLog(const Invocation& in) {
  std::string path = File::LogFilePath(LibraryPath(in.args[0]));
  std::optional<std::string> text = TextArgument(in.args[1]);
  if (!text) return kUnreachable;
  return RunChange(path, [&] { File::WriteLogLine(path, *text); });
}

}  // namespace

std::vector<Command> EntryCommands() {
  return {
      {{"entry", "write"},
       "FILE TEXT",
       "append one entry holding TEXT",
       2,
       2,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunWrite,
       Effect::kChange,
       "A TEXT of - is standard input. No line of TEXT may begin with \"---\": readers take "
       "such a line for the header of the next entry."},
      {{"entry", "read"},
       "FILE",
       "print the top entry exactly, nothing added",
       1,
       1,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunRead,
       Effect::kRead},
      {{"entry", "take"},
       "FILE",
       "print the top entry exactly and remove it",
       1,
       1,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunTake,
       Effect::kRead,
       "The entry is removed only once all of it was written to standard output: when the "
       "output fails (a full disk, a closed output, a pipe whose reader has gone), or the "
       "removal does, it stays for the next take and the exit status is 3."},
      {{"entry", "delete"},
       "FILE",
       "remove the top entry",
       1,
       1,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunDelete,
       Effect::kChange,
       "A FILE that does not exist is left so."},
      {{"log"},
       "FILE TEXT",
       "append one dated log line",
       2,
       2,
       Trace::kNone,
       Startup::kEntryFiles,
       {},
       RunLog,
       Effect::kChange,
       "A TEXT of - is standard input."},
  };
}

}  // namespace cli
