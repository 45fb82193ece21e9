// kyt entry write, read, take, delete and kyt log: entry files and log lines. What is read
// is printed exactly, with nothing added, so that scripts get the entry's bytes.
#include "cli/arguments.h"
#include "cli/command.h"
#include "file/entry_files.h"

namespace cli {
namespace {

int RunWrite(const Invocation& in) {
  File::WriteEntry(LibraryPath(in.args[0]), TextArgument(in.args[1]));
  return 0;
}

int RunRead(const Invocation& in) {
  Print(File::ReadTopEntry(LibraryPath(in.args[0])));
  return 0;
}

int RunTake(const Invocation& in) {
  std::string path = LibraryPath(in.args[0]);
  std::string entry = File::ReadTopEntry(path);
  if (!entry.empty()) File::DeleteTopEntry(path);
  Print(entry);
  return 0;
}

int RunDelete(const Invocation& in) {
  File::DeleteTopEntry(LibraryPath(in.args[0]));
  return 0;
}

int RunLog(const Invocation& in) {
  File::WriteLogLine(LibraryPath(in.args[0]), TextArgument(in.args[1]));
  return 0;
}

}  // namespace

std::vector<Command> EntryCommands() {
  return {
      {{"entry", "write"},
       "FILE TEXT",
       "append one entry (a TEXT of - is standard input)",
       2,
       2,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunWrite},
      {{"entry", "read"},
       "FILE",
       "print the top entry exactly, nothing added",
       1,
       1,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunRead},
      {{"entry", "take"},
       "FILE",
       "print the top entry exactly and remove it",
       1,
       1,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunTake},
      {{"entry", "delete"},
       "FILE",
       "remove the top entry",
       1,
       1,
       Trace::kEntry,
       Startup::kEntryFiles,
       {},
       RunDelete},
      {{"log"},
       "FILE TEXT",
       "append one dated log line (TEXT - as above)",
       2,
       2,
       Trace::kNone,
       Startup::kEntryFiles,
       {},
       RunLog},
  };
}

}  // namespace cli
