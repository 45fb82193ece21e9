// The message exchange: addressed messages between the programs of the family, each in an
// envelope that names its sender, moved through entry files that the location databank
// "C:\FileLoc" names. Every message goes out to the one PO input file ("KYTC PO Input");
// a program takes its incoming messages, one per call, from its interface and outbox files
// ("<program> interface", "<program> outbox"). Nothing is reported to the caller; the entry
// operations underneath record their outcome (platform/last_outcome.h).
#ifndef IO_MESSAGE_EXCHANGE_H_
#define IO_MESSAGE_EXCHANGE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pieces.h"

namespace IO {

// The sender of the message that ReceiveMessage took last; "" at start.
extern std::string LastSource;

// Appends one entry to the PO input file: the envelope of source ("0.0.0.0" when empty)
// around "DO " text when the destination is empty or exactly "0.0.0.0", else around
// "SENDTO [" destination "] " text. Without a PO input path the message is lost.
void SendMessage(std::string_view source, std::string_view destination, std::string_view text);

// Takes the next message from the program's interface file (kind 0) or outbox file (kind 1;
// any other kind has the empty kind word). When the location databank has no path for it,
// registers the default "<program directory>\Input.<kind word>.POF" and takes nothing this
// time. The top entry is removed before it is looked at; empty top entries are removed and
// passed over. A message in an envelope gives its body and sets LastSource to its sender;
// any other entry, also one whose envelope cannot be split, is given back exactly as read,
// each line followed by CR LF, with LastSource "0.0.0.0". A message of exactly "!" is
// answered with "User:!!" to its sender. "" when nothing was taken.
std::string ReceiveMessage(std::string_view program, std::int32_t kind);

// How ReceiveMessageTo ended.
enum class Receipt {
  kReceived,    // a message was taken (its body may be empty)
  kNone,        // no message was there, or no file was registered yet
  kNotRemoved,  // the top entry could not be removed; it stays for the next call
};

// The streaming core of ReceiveMessage, which does all that ReceiveMessage does but hands
// the message on in pieces as it is read, rather than holding it, so that memory does not
// grow with the message: begin(source) first, once, when the message has a body that is not
// empty, then the body's pieces to body. Only the envelope's first line is held. The top
// entry is read to look at it, then given and only then removed (File::TakeTopEntryTo), so
// with kNotRemoved the pieces given, if any, do not count as taken. delivered, when not
// empty, is asked once the whole message was given whether it reached the reader; false
// keeps it, with kNotRemoved.
Receipt ReceiveMessageTo(std::string_view program, std::int32_t kind,
                         const std::function<void(std::string_view source)>& begin,
                         const platform::PieceSink& body,
                         const std::function<bool()>& delivered = {});

// Sends shell command number 1 to 9 (any other number sends the empty command) from source
// to no particular receiver. Numbers 1, 5, 6, 7 and 9 carry the argument, 8 the echo text.
void SendShellCommand(std::string_view echo, std::string_view source, std::int32_t number,
                      std::string_view argument);

// Empties the unit's state, as at program start.
void ResetUnitState();

}  // namespace IO

#endif  // IO_MESSAGE_EXCHANGE_H_
