#include "io/message_exchange.h"

#include "data/databank.h"
#include "file/entry_files.h"
#include "file/envelope.h"
#include "platform/environment.h"

namespace IO {

std::string LastSource;

namespace {

constexpr std::string_view kPoInputKey = "KYTC PO Input";
constexpr std::string_view kNoAddress = "0.0.0.0";

std::string_view KindWord(std::int32_t kind) {
  switch (kind) {
    case 0:
      return "interface";
    case 1:
      return "outbox";
    default:
      return "";
  }
}

std::string ShellCommandText(std::int32_t number, std::string_view echo,
                             std::string_view argument) {
  std::string arg(argument);
  switch (number) {
    case 1:
      return "Shell: IP," + arg;
    case 2:
      return "Shell: Please synchronize";
    case 3:
      return "Shell: Send ID";
    case 4:
      return "Shell: Send ID List";
    case 5:
      return "Shell: ID," + arg;
    case 6:
      return "Shell: Remove," + arg;
    case 7:
      return "Shell: Status," + arg;
    case 8:
      return "Shell: Return, " + std::string(echo) + ": Echo reply";
    case 9:
      return "Shell: KYT Plug," + arg;
    default:
      return "";
  }
}

}  // namespace

void SendMessage(std::string_view source, std::string_view destination, std::string_view text) {
  if (source.empty()) source = kNoAddress;
  std::string path = Data::Query(Data::kLocationDatabank, kPoInputKey);
  std::string body = destination.empty() || destination == kNoAddress
                         ? "DO " + std::string(text)
                         : "SENDTO [" + std::string(destination) + "] " + std::string(text);
  File::WriteEntry(path, File::BuildEnvelope(source, body));
}

std::string ReceiveMessage(std::string_view program, std::int32_t kind) {
  std::string_view word = KindWord(kind);
  std::string key = std::string(program) + " " + std::string(word);
  std::string path = Data::Query(Data::kLocationDatabank, key);
  std::string entry;
  if (path.empty()) {
    // Registered for the next call; this one has no file to take from.
    Data::SetEntry(Data::kLocationDatabank, key,
                   platform::ProgramDirectory() + "\\Input." + std::string(word) + ".POF");
  } else {
    // An entry that could not be removed stays for the next call rather than being given
    // now and again then.
    File::TakeTopEntry(path, &entry);
  }
  // An envelope that cannot be split leaves the entry as it was read: it is removed
  // already, so giving it back is the only way not to lose it.
  File::Envelope message =
      File::ParseEnvelope(entry).value_or(File::Envelope{std::string(kNoAddress), entry});
  LastSource = message.Source;
  if (message.Body == "!") SendMessage("", LastSource, "User:!!");
  return message.Body;
}

void SendShellCommand(std::string_view echo, std::string_view source, std::int32_t number,
                      std::string_view argument) {
  SendMessage(source, kNoAddress, ShellCommandText(number, echo, argument));
}

void ResetUnitState() { LastSource.clear(); }

}  // namespace IO
