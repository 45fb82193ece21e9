// kyt send, receive and shell: messages through the PO input file and a program's interface
// and outbox files, after the start-up that the window runs.
#include <cstdio>
#include <string>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/probe.h"
#include "data/databank.h"
#include "file/entry_files.h"
#include "io/message_exchange.h"
#include "platform/files.h"

namespace cli {
namespace {

constexpr std::string_view kPostOfficeKey = "KYTC PO Input";
// The words of the location databank's keys for a program's message files, by kind.
constexpr std::string_view kKindWords[] = {"interface", "outbox"};

// Sends with send, then tells by the PO input file's growth whether the message arrived.
template <typename Send>
int PostAndCheck(Send send) {
  std::string location = Data::DatabankPath(Data::kLocationDatabank);
  std::string post_office = FirstValue(location, kPostOfficeKey).value_or("");
  if (post_office.empty()) {
    Complain(location + " names no PO input file (key " + std::string(kPostOfficeKey) + ")");
    return kUnreachable;
  }
  std::string path = File::EntryFilePath(post_office);
  std::int64_t before = platform::FileLength(path).value_or(0);
  send();
  return ChangeEnded(platform::FileLength(path).value_or(0) > before, path);
}

int RunSend(const Invocation& in) {
  std::string text = TextArgument(in.args[2]);
  std::string problem = AddressProblem(in.args[0], "SOURCE");
  if (problem.empty()) problem = AddressProblem(in.args[1], "DESTINATION");
  if (problem.empty()) problem = TextProblem(text, false);
  if (!problem.empty()) return UsageError(problem, in.name);
  return PostAndCheck([&] { IO::SendMessage(in.args[0], in.args[1], text); });
}

// Printed as it is read, so that memory does not grow with the message, and before the
// message is removed (see File::TakeTopEntryTo): when the removal then fails, the exit
// status says that what was printed is not taken and stays for the next call.
int RunReceive(const Invocation& in) {
  std::optional<std::int32_t> kind = NumberArgument(in.args[1], "KIND", 0, 1, in.name);
  if (!kind) return kUsageError;
  bool printed = false;
  IO::Receipt receipt = IO::ReceiveMessageTo(
      in.args[0], *kind,
      [&](std::string_view source) {
        if (in.Has("--source")) PrintLine(source);
        printed = true;
      },
      [](std::string_view piece) { Print(piece); });
  if (receipt == IO::Receipt::kReceived && printed) return kDone;
  std::string key = in.args[0] + " " + std::string(kKindWords[*kind]);
  std::string file = FirstValue(Data::DatabankPath(Data::kLocationDatabank), key).value_or("");
  if (receipt == IO::Receipt::kNotRemoved) return ChangeEnded(false, File::EntryFilePath(file));
  return file.empty() ? kNothingFound : NothingFoundAt(File::EntryFilePath(file));
}

int RunShell(const Invocation& in) {
  std::optional<std::int32_t> number = NumberArgument(in.args[0], "NUMBER", 1, 9, in.name);
  if (!number) return kUsageError;
  std::string problem = TextProblem(in.Value("--arg"), false, "A");
  if (problem.empty()) problem = TextProblem(in.Value("--echo"), false, "E");
  if (problem.empty()) problem = AddressProblem(in.Value("--source"), "S");
  if (!problem.empty()) return UsageError(problem, in.name);
  return PostAndCheck([&] {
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
       "the sender's address on a line of its own first."},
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
