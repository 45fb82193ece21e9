// kyt query, set, remove, create, delete: one databank key at a time.
#include "cli/command.h"
#include "data/databank.h"

namespace cli {
namespace {

int RunQuery(const Invocation& in) {
  PrintLine(Data::Query(LibraryPath(in.args[0]), in.args[1]));
  return 0;
}

int RunSet(const Invocation& in) {
  Data::SetEntry(LibraryPath(in.args[0]), in.args[1], in.args[2]);
  return 0;
}

int RunRemove(const Invocation& in) {
  Data::RemoveEntry(LibraryPath(in.args[0]), in.args[1]);
  return 0;
}

int RunCreate(const Invocation& in) {
  Data::CreateDatabank(LibraryPath(in.args[0]));
  return 0;
}

int RunDelete(const Invocation& in) {
  Data::DeleteDatabank(LibraryPath(in.args[0]));
  return 0;
}

}  // namespace

std::vector<Command> DatabankCommands() {
  return {
      {{"query"},
       "DATABANK KEY",
       "print the key's value and a newline",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunQuery},
      {{"set"},
       "DATABANK KEY VALUE",
       "set the key; an empty VALUE removes it",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunSet},
      {{"remove"},
       "DATABANK KEY",
       "remove every line of the key",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunRemove},
      {{"create"},
       "DATABANK",
       "create the databank unless it exists",
       1,
       1,
       Trace::kNone,
       Startup::kDatabank,
       {},
       RunCreate},
      {{"delete"},
       "DATABANK",
       "delete the databank",
       1,
       1,
       Trace::kNone,
       Startup::kDatabank,
       {},
       RunDelete},
  };
}

}  // namespace cli
