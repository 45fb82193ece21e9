// kyt entry write, read, take, delete and kyt log: entry files and log lines. What is read
// is printed exactly, with nothing added, so that scripts get the entry's bytes, and as it
// is read, so that memory does not grow with an entry.
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/probe.h"
#include "file/entry_files.h"
#include "platform/files.h"

namespace cli {
namespace {

std::string EntryPath(const Invocation& in) { return File::EntryFilePath(LibraryPath(in.args[0])); }

// Appends with write, then tells by the file's growth whether the text arrived.
int AppendTo(const std::string& path, void (*write)(std::string_view, std::string_view),
             const std::string& text) {
  // Another take or write of ours must not change the length between the two looks.
  platform::FileGuard guard = File::GuardEntryFile(path);
  std::int64_t before = platform::FileLength(path).value_or(0);
  write(path, text);
  return ChangeEnded(platform::FileLength(path).value_or(0) > before, path);
}

int RunWrite(const Invocation& in) {
  std::string text = TextArgument(in.args[1]);
  std::string problem = TextProblem(text, true);
  if (!problem.empty()) return UsageError(problem, in.name);
  return AppendTo(EntryPath(in), File::WriteEntry, text);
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

// Printed as it is read, before it is removed, so that an entry is never lost (see
// File::TakeTopEntryTo): when the removal then fails, the exit status says that what was
// printed is not taken and stays for the next take.
int RunTake(const Invocation& in) {
  std::string path = EntryPath(in);
  File::TakeResult taken = File::TakeTopEntryTo(path, [](std::string_view piece) { Print(piece); });
  if (taken == File::TakeResult::kNotRemoved) return ChangeEnded(false, path);
  if (taken == File::TakeResult::kNone) return NothingFoundAt(path);
  return kDone;
}

int RunDelete(const Invocation& in) {
  std::string path = EntryPath(in);
  if (!DirectoryReachable(path)) return Unreachable(path);
  platform::FileGuard guard = File::GuardEntryFile(path);
  std::int64_t before = platform::FileLength(path).value_or(0);
  File::DeleteTopEntry(path);
  std::optional<std::int64_t> after = platform::FileLength(path);
  return ChangeEnded(before == 0 || (after && *after < before), path);
}

int RunLog(const Invocation& in) {
  return AppendTo(File::LogFilePath(LibraryPath(in.args[0])), File::WriteLogLine,
                  TextArgument(in.args[1]));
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
       Effect::kRead},
      {{"entry", "delete"},
       "FILE",
       "remove the top entry",
       1,
       1,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunDelete,
       Effect::kChange},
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
