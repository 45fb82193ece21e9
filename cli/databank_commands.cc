// kyt query, set, remove, create, delete: one databank key at a time.
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcome.h"
#include "cli/probe.h"
#include "data/databank.h"

namespace cli {
namespace {

// The databank's full path as the library resolves it.
std::string BankPath(const Invocation& in) { return Data::DatabankPath(LibraryPath(in.args[0])); }

int RunQuery(const Invocation& in) {
  // NameProblem lets an empty KEY through to the lookup, which set would refuse through
  // KeyProblem.
  std::string problem = NameProblem(in.args[1], "KEY");
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  // Printed as it is read, so that memory does not grow with the value.
  if (!Data::QueryTo(path, in.args[1], [](std::string_view piece) { Print(piece); })) {
    // A false result from QueryTo, whatever its cause, is reported as nothing found at the
    // resolved path.
    return NothingFoundAt(path);
  }
  // The newline is printed only after a found value. A missing key prints nothing, and an empty
  // value prints just this newline.
  Print("\n");
  return kDone;
}

int RunSet(const Invocation& in) {
  const std::string& key = in.args[1];
  const std::string& value = in.args[2];
  // The key's problem is reported before the value's, because it comes first in the list.
  std::string problem = FirstProblem({KeyProblem(key), ValueProblem(value)});
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  // Set and remove need the databank itself to be reachable. Create and delete check only its
  // directory, since the file may be absent or about to go.
  if (!Reachable(path)) return Unreachable(path);
  // Set and remove pass kDatabank swap names; create and delete leave RunChange's default.
  return RunChange(
      path, [&] { Data::SetEntry(path, key, value); }, SwapNames::kDatabank);
}

int RunRemove(const Invocation& in) {
  std::string problem = NameProblem(in.args[1], "KEY");
  if (!problem.empty()) return UsageError(problem, in.name);
  std::string path = BankPath(in);
  if (!Reachable(path)) return Unreachable(path);
  return RunChange(
      path, [&] { Data::RemoveEntry(path, in.args[1]); }, SwapNames::kDatabank);
}

int RunCreate(const Invocation& in) {
  std::string path = BankPath(in);
  if (!DirectoryReachable(path)) return Unreachable(path);
  return RunChange(path, [&] { Data::CreateDatabank(path); });
}

int RunDelete(const Invocation& in) {
  std::string path = BankPath(in);
  if (!DirectoryReachable(path)) return Unreachable(path);
  return RunChange(path, [&] { Data::DeleteDatabank(path); });
}

}  // namespace

// Each command here has equal minimum and maximum argument counts, so each takes a fixed number of
// arguments. Only query is a read; the other four are changes.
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
       RunQuery,
       Effect::kRead},
      {{"set"},
       "DATABANK KEY VALUE",
       "set the key; an empty VALUE removes it",
       3,
       3,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunSet,
       Effect::kChange,
       "KEY=VALUE becomes the key's only line and the databank's last. KEY must not be empty "
       "or hold \"=\" or a line break; VALUE must not hold a line break."},
      {{"remove"},
       "DATABANK KEY",
       "remove every line of the key",
       2,
       2,
       Trace::kDatabank,
       Startup::kDatabank,
       {},
       RunRemove,
       Effect::kChange},
      {{"create"},
       "DATABANK",
       "create the databank unless it exists",
       1,
       1,
       Trace::kNone,
       Startup::kDatabank,
       {},
       RunCreate,
       Effect::kChange},
      {{"delete"},
       "DATABANK",
       "delete the databank",
       1,
       1,
       Trace::kNone,
       Startup::kDatabank,
       {},
       RunDelete,
       Effect::kChange},
  };
}

}  // namespace cli
