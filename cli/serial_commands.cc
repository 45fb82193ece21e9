// kyt serial ..., find-entry, remove-all, line, next-file: serial lists and the searches
// over a databank.
#include <cstdint>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/command.h"
#include "data/searches.h"
#include "data/serial_lists.h"
#include "platform/text.h"

namespace cli {
namespace {

int NotAWholeNumber(std::string_view what, const std::string& text) {
  return ArgumentError(std::string(what) +
                       " must be a whole number from -2147483648 to 2147483647, not \"" + text +
                       "\"");
}

int RunNext(const Invocation& in) {
  PrintLine(platform::DecimalText(Data::NextSerialIndex(LibraryPath(in.args[0]), in.args[1])));
  return 0;
}

int RunAppend(const Invocation& in) {
  Data::AppendSerial(LibraryPath(in.args[0]), in.args[1], in.args[2]);
  return 0;
}

int RunAdd(const Invocation& in) {
  std::optional<std::int32_t> index = WholeNumber(in.args[3]);
  if (!index) return NotAWholeNumber("INDEX", in.args[3]);
  Data::SimpleAddSerial(LibraryPath(in.args[0]), in.args[1], in.args[2], *index);
  return 0;
}

int RunRemove(const Invocation& in) {
  Data::RemoveSerial(LibraryPath(in.args[0]), in.args[1], in.args[2]);
  return 0;
}

int RunFind(const Invocation& in) {
  PrintLine(Data::FindSerial(LibraryPath(in.args[0]), in.args[1], in.args[2]));
  return 0;
}

int RunIndex(const Invocation& in) {
  PrintLine(platform::DecimalText(
      Data::FindSerialIndex(LibraryPath(in.args[0]), in.args[1], in.args[2])));
  return 0;
}

int RunFindEntry(const Invocation& in) {
  PrintLine(Data::FindEntry(LibraryPath(in.args[0]), in.args[1]));
  return 0;
}

int RunRemoveAll(const Invocation& in) {
  Data::RemoveAllSerials(LibraryPath(in.args[0]), in.args[1]);
  return 0;
}

int RunLine(const Invocation& in) {
  std::optional<std::int32_t> n = WholeNumber(in.args[1]);
  if (!n) return NotAWholeNumber("N", in.args[1]);
  Data::KeyValue line = Data::QueryByLineNumber(LibraryPath(in.args[0]), *n);
  PrintLine(line.Key + "=" + line.Value);
  return 0;
}

int RunNextFile(const Invocation& in) {
  PrintLine(Data::NextNumberedFile(LibraryPath(in.args[0])));
  return 0;
}

}  // namespace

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
       RunNext},
      {{"serial", "append"},
       "DATABANK KEY VALUE",
       "add VALUE as the list's new last element",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunAppend},
      {{"serial", "add"},
       "DATABANK KEY VALUE INDEX",
       "make VALUE element INDEX, as the last line",
       4,
       4,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunAdd},
      {{"serial", "remove"},
       "DATABANK KEY VALUE",
       "remove VALUE; the last element takes its place",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunRemove},
      {{"serial", "find"},
       "DATABANK KEY VALUE",
       "print the key found",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunFind},
      {{"serial", "index"},
       "DATABANK KEY VALUE",
       "print the index found",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunIndex},
      {{"find-entry"},
       "DATABANK TEXT",
       "print the key of the last value holding TEXT",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunFindEntry},
      {{"remove-all"},
       "DATABANK TEXT",
       "remove every entry whose key holds TEXT",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunRemoveAll},
      {{"line"},
       "DATABANK N",
       "print KEY=VALUE of line N",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunLine},
      {{"next-file"},
       "DIRECTORY",
       "print the first free numbered file name",
       1,
       1,
       Trace::kNone,
       Startup::kNone,
       {},
       RunNextFile},
  };
}

}  // namespace cli
