// The message envelope: the first line of a message that the programs of the family pass
// through entry files, "SET SOURCE = " and the sender's address, followed by CR LF and the
// message text. The address "0.0.0.0" stands for an unknown sender.
#ifndef FILE_ENVELOPE_H_
#define FILE_ENVELOPE_H_

#include <optional>
#include <string>
#include <string_view>

namespace File {

struct Envelope {
  std::string Source;  // the sender's address, or "0.0.0.0"
  std::string Body;    // the message text
};

// "SET SOURCE = " source CR LF text. A source that is blank once trimmed of spaces becomes
// "0.0.0.0"; any other is used unchanged, spaces included.
std::string BuildEnvelope(std::string_view source, std::string_view text);

// Splits a message. One whose first 10 characters are not "SET SOURCE" in any case has no
// envelope: Source "0.0.0.0" and the whole message as Body. Otherwise Source is the text
// between the first "=" (or the start, when there is none) and the first CR LF, trimmed of
// spaces, and Body the rest after that CR LF, trimmed of spaces and then of one leading and
// one trailing CR LF. nullopt when the message opens an envelope but holds no CR LF, or its
// first "=" stands after its first CR LF.
std::optional<Envelope> ParseEnvelope(std::string_view message);

// The text without one leading and then one trailing CR LF, then trimmed of spaces.
std::string TrimLineBreaks(std::string_view text);

}  // namespace File

#endif  // FILE_ENVELOPE_H_
