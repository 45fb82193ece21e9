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
  std::string body;
  Receipt receipt = ReceiveMessageTo(program, kind, nullptr, platform::AppendTo(&body));
  return receipt == Receipt::kReceived ? body : std::string();
}

Receipt ReceiveMessageTo(std::string_view program, std::int32_t kind,
                         const std::function<void(std::string_view source)>& begin,
                         const platform::PieceSink& body, const std::function<bool()>& delivered) {
  std::string_view word = KindWord(kind);
  std::string key = std::string(program) + " " + std::string(word);
  std::string path = Data::Query(Data::kLocationDatabank, key);
  LastSource = kNoAddress;
  if (path.empty()) {
    // Registered for the next call; this one has no file to take from.
    Data::SetEntry(Data::kLocationDatabank, key,
                   platform::ProgramDirectory() + "\\Input." + std::string(word) + ".POF");
    return Receipt::kNone;
  }
  // An envelope that cannot be split gives the entry as it was read: once it is taken,
  // giving it back is the only way not to lose it.
  File::EnvelopeReader message;
  bool begun = false;
  bool bang = false;  // the body so far is exactly "!"
  platform::PieceSink out = [&](std::string_view piece) {
    bang = !begun && piece == "!";
    if (!begun && begin) begin(message.Source());
    begun = true;
    if (body) body(piece);
  };
  // An entry that could not be removed stays for the next call, and what was given of it
  // does not count: kNotRemoved says so. The body's last bytes go out before the question
  // whether it arrived: Finish ends a body that the second read found shorter.
  File::TakeResult taken = File::TakeTopEntryTo(
      path, [&](std::string_view piece) { message.Give(piece, out); },
      [&](std::string_view piece) { message.Look(piece); },
      [&] {
        message.Finish(out);
        return !delivered || delivered();
      });
  if (taken != File::TakeResult::kTaken) {
    return taken == File::TakeResult::kNone ? Receipt::kNone : Receipt::kNotRemoved;
  }
  LastSource = message.Source();
  if (bang) SendMessage("", LastSource, "User:!!");
  return Receipt::kReceived;
}

void SendShellCommand(std::string_view echo, std::string_view source, std::int32_t number,
                      std::string_view argument) {
  SendMessage(source, kNoAddress, ShellCommandText(number, echo, argument));
}

void ResetUnitState() { LastSource.clear(); }

}  // namespace IO
