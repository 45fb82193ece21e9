// kyt send, receive and shell: messages through the PO input file and a program's interface
// and outbox files, after the start-up that the window runs.
#include <functional>
#include <string>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcome.h"
#include "cli/probe.h"
#include "data/databank.h"
#include "file/entry_files.h"
#include "io/message_exchange.h"
#include "platform/last_outcome.h"

namespace cli {
namespace {

constexpr std::string_view kPostOfficeKey = "KYTC PO Input";

// Sends with send, which the library records the outcome of. Without a PO input file the
// message would be lost, so that is said first, in its own words.
int Post(const std::function<void()>& send) {
  std::string location = Data::DatabankPath(Data::kLocationDatabank);
  std::string post_office = FirstValue(location, kPostOfficeKey).value_or("");
  if (post_office.empty()) {
    Complain(location + " names no PO input file (key " + std::string(kPostOfficeKey) + ")");
    return kUnreachable;
  }
  return RunChange(File::EntryFilePath(post_office), send);
}

int RunSend(const Invocation& in) {
  std::optional<std::string> text = TextArgument(in.args[2]);
  if (!text) return kUnreachable;
  std::string problem =
      FirstProblem({AddressProblem(in.args[0], "SOURCE"), AddressProblem(in.args[1], "DESTINATION"),
                    TextProblem(*text, false)});
  if (!problem.empty()) return UsageError(problem, in.name);
  return Post([&] { IO::SendMessage(in.args[0], in.args[1], *text); });
}

// Printed as it is read, so that memory does not grow with the message, and removed only
// once the output took all of it (see File::TakeTopEntryTo): when the output or the removal
// fails, the exit status says that what was printed is not taken and stays for the next
// call.
int RunReceive(const Invocation& in) {
  std::string problem = NameProblem(in.args[0], "NAME");
  if (!problem.empty()) return UsageError(problem, in.name);
  std::optional<std::int32_t> kind = NumberArgument(in.args[1], "KIND", 0, 1, in.name);
  if (!kind) return kUsageError;
  platform::ClearLastOutcome();
  bool printed = false;
  IO::Receipt receipt = IO::ReceiveMessageTo(
      in.args[0], *kind,
      [&](std::string_view source) {
        if (in.Has("--source")) PrintLine(source);
        printed = true;
      },
      [](std::string_view piece) { Print(piece); }, OutputDelivered);
  if (receipt == IO::Receipt::kReceived && printed) return kDone;
  const platform::LastOutcome& outcome = platform::GetLastOutcome();
  if (receipt == IO::Receipt::kNotRemoved) {
    if (!OutputDelivered())
      return OutputFailed("; the message stays in " + Shown(outcome.path) +
                          " for the next receive");
    return ChangeEnded(outcome.path, SwapNames::kEntry);
  }
  // No message in the file that the record names; without one, a first call registered
  // the file, or the message had no body.
  if (outcome.kind == platform::OutcomeKind::kNothingFound) return NothingFoundAt(outcome.path);
  return kNothingFound;
}

int RunShell(const Invocation& in) {
  std::optional<std::int32_t> number = NumberArgument(in.args[0], "NUMBER", 1, 9, in.name);
  if (!number) return kUsageError;
  std::string problem = FirstProblem({TextProblem(in.Value("--arg"), false, "A"),
                                      TextProblem(in.Value("--echo"), false, "E"),
                                      AddressProblem(in.Value("--source"), "S")});
  if (!problem.empty()) return UsageError(problem, in.name);
  return Post([&] {
    IO::SendShellCommand(in.Value("--echo"), in.Value("--source"), *number, in.Value("--arg"));
  });
}

}  // namespace

std::vector<Command> MessageCommands() {
  return {
      {{"send"},
       "SOURCE DESTINATION TEXT",
       "send TEXT through the PO input file",
       3,
       3,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunSend,
       Effect::kChange,
       "The PO input file is the one that C:\\FileLoc names under \"KYTC PO Input\". A TEXT "
       "of - is standard input. SOURCE and DESTINATION hold no line break (CR or LF), and no "
       "line after the first of TEXT may begin with \"---\": readers take such a line for "
       "the header of the next entry."},
      {{"receive"},
       "NAME KIND",
       "print the next message exactly",
       2,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {{"--source", false, ""}},
       RunReceive,
       Effect::kRead,
       "KIND is 0 for the program's interface file, 1 for its outbox file. --source prints "
       "the sender's address on a line of its own first. NAME holds no \"=\" or line break. "
       "The message is removed only once all of it was written to standard output, as an "
       "entry take's is; otherwise it stays and the exit status is 3."},
      {{"shell"},
       "NUMBER",
       "send shell command NUMBER (1 to 9)",
       1,
       1,
       Trace::kNone,
       Startup::kWindowOrder,
       {{"--arg", true, "A"}, {"--echo", true, "E"}, {"--source", true, "S"}},
       RunShell,
       Effect::kChange,
       "--arg goes with numbers 1, 5, 6, 7 and 9, --echo with 8; --source is the sender and "
       "holds no line break (CR or LF). No line after the first of the others may begin "
       "with \"---\"."},
  };
}

}  // namespace cli
