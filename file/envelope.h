// The message envelope: the first line of a message that the programs of the family pass
// through entry files, "SET SOURCE = " and the sender's address, followed by CR LF and the
// message text. The address "0.0.0.0" stands for an unknown sender.
#ifndef FILE_ENVELOPE_H_
#define FILE_ENVELOPE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/pieces.h"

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

// ParseEnvelope for a message that comes in pieces and is read twice, so that only the
// envelope's first line is held, never the body: Look gets every piece of the message
// first; then Give gets them all again, in the same order, and hands on the body, or the
// whole message where ParseEnvelope would give no envelope, trimmed as ParseEnvelope trims
// it. The body's last bytes go out as the second read reaches the length of the first, or
// with Finish, which ends a second read that fell short; once out, Finish does nothing.
class EnvelopeReader {
 public:
  EnvelopeReader();
  EnvelopeReader(const EnvelopeReader&) = delete;
  EnvelopeReader& operator=(const EnvelopeReader&) = delete;

  void Look(std::string_view piece);
  // The sender as ParseEnvelope gives it, "0.0.0.0" where it gives none (no envelope, or one
  // that cannot be split). Known once every piece was looked at.
  std::string Source() const;
  void Give(std::string_view piece, const platform::PieceSink& out);
  void Finish(const platform::PieceSink& out);

 private:
  // True when ParseEnvelope would split the message looked at.
  bool Splits() const;
  // Takes the body trimmed of spaces, and hands it on without one leading and one trailing
  // CR LF.
  void PutTrimmed(std::string_view piece);

  std::size_t looked_ = 0;       // bytes looked at
  bool no_envelope_ = false;     // the message does not open with "SET SOURCE"
  std::string first_line_;       // the first line and its CR LF while it may be an envelope's
  std::size_t line_end_ = 0;     // the first line's length with its CR LF; 0 until known
  bool equals_after_ = false;    // a "=" follows the first line
  std::size_t given_ = 0;        // bytes of the first line passed in the second read
  std::size_t given_total_ = 0;  // bytes given in the second read
  std::optional<bool> splits_;   // Splits, once the second read began
  const platform::PieceSink* out_ = nullptr;  // where the body goes during Give and Finish
  platform::TrimmedPieces trimmed_;
  bool leading_done_ = false;  // the leading CR LF is passed, or known to be absent
  std::string held_;           // the body's last bytes, which may be its trailing CR LF, or
                               // a CR that may open the leading one
};

// The text without one leading and then one trailing CR LF, then trimmed of spaces.
std::string TrimLineBreaks(std::string_view text);

}  // namespace File

#endif  // FILE_ENVELOPE_H_
