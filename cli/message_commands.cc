// kyt send, receive and shell: messages through the PO input file and a program's interface
// and outbox files, after the start-up that the window runs.
#include "cli/arguments.h"
#include "cli/command.h"
#include "io/message_exchange.h"

namespace cli {
namespace {

int RunSend(const Invocation& in) {
  IO::SendMessage(in.args[0], in.args[1], TextArgument(in.args[2]));
  return 0;
}

int RunReceive(const Invocation& in) {
  std::optional<std::int32_t> kind = WholeNumber(in.args[1]);
  if (!kind) return ArgumentError("KIND must be a whole number (0 interface, 1 outbox)");
  std::string message = IO::ReceiveMessage(in.args[0], *kind);
  if (in.Has("--source")) PrintLine(IO::LastSource);
  Print(message);
  return 0;
}

int RunShell(const Invocation& in) {
  std::optional<std::int32_t> number = WholeNumber(in.args[0]);
  if (!number) return ArgumentError("NUMBER must be a whole number");
  IO::SendShellCommand(in.Value("--echo"), in.Value("--source"), *number, in.Value("--arg"));
  return 0;
}

}  // namespace

std::vector<Command> MessageCommands() {
  return {
      {{"send"},
       "SOURCE DESTINATION TEXT",
       "send TEXT through the PO input (TEXT - as above)",
       3,
       3,
       Trace::kNone,
       Startup::kWindowOrder,
       {},
       RunSend},
      {{"receive"},
       "NAME KIND",
       "print the next message exactly; --source: its sender first",
       2,
       2,
       Trace::kNone,
       Startup::kWindowOrder,
       {{"--source", false, ""}},
       RunReceive},
      {{"shell"},
       "NUMBER",
       "send shell command NUMBER (1 to 9)",
       1,
       1,
       Trace::kNone,
       Startup::kWindowOrder,
       {{"--arg", true, "A"}, {"--echo", true, "E"}, {"--source", true, "S"}},
       RunShell},
  };
}

}  // namespace cli
