/*
 * Wraps message text in a first line naming its sender and takes that line off again, either from
 * a whole message or from one read twice in pieces. BuildEnvelope writes the line and
 * ParseEnvelope splits a whole message. EnvelopeReader reaches the same split while streaming:
 * every Look must come before the first Give, because Give decides once, from what Look found,
 * whether to pass pieces on unchanged or to drop the first line. Only the first line is kept in
 * memory; the body goes through trimmed_ into PutTrimmed, which holds back its last bytes so that
 * one leading and one trailing CR LF can be dropped.
 */
#include "file/envelope.h"

#include <algorithm>

#include "platform/text.h"

namespace File {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUnknownSource = "0.0.0.0";
constexpr std::string_view kOpener = "SET SOURCE";

std::string_view WithoutLeadingCrLf(std::string_view text) {
  if (text.starts_with(kCrLf)) text.remove_prefix(kCrLf.size());
  return text;
}

std::string_view WithoutTrailingCrLf(std::string_view text) {
  if (text.ends_with(kCrLf)) text.remove_suffix(kCrLf.size());
  return text;
}

}  // namespace

std::string BuildEnvelope(std::string_view source, std::string_view text) {
  if (platform::Trim(source).empty()) source = kUnknownSource;
  return "SET SOURCE = " + std::string(source) + std::string(kCrLf) + std::string(text);
}

std::optional<Envelope> ParseEnvelope(std::string_view message) {
  if (!platform::EqualsIgnoreCase(message.substr(0, kOpener.size()), kOpener)) {
    return Envelope{std::string(kUnknownSource), std::string(message)};
  }
  // Positions count from 1; no "=" counts as 0, so the source then starts at the first
  // character.
  std::size_t equals = platform::Find(message, "=", false);
  std::size_t line_break = platform::Find(message, kCrLf, false);
  // No CR LF, or a first "=" that stands past the CR LF, means no envelope can be split.
  if (line_break == 0 || equals >= line_break) return std::nullopt;
  std::string_view source = message.substr(equals, line_break - equals - 1);
  std::string_view body = message.substr(line_break - 1 + kCrLf.size());
  body = WithoutTrailingCrLf(WithoutLeadingCrLf(platform::Trim(body)));
  return Envelope{std::string(platform::Trim(source)), std::string(body)};
}

EnvelopeReader::EnvelopeReader()
    : trimmed_([this](std::string_view piece) { PutTrimmed(piece); }) {}

void EnvelopeReader::Look(std::string_view piece) {
  looked_ += piece.size();
  if (no_envelope_) return;
  if (line_end_ != 0) {
    equals_after_ = equals_after_ || piece.find('=') != std::string_view::npos;
    return;
  }
  // Starting one byte back finds a CR LF whose CR ended the previous piece.
  std::size_t searched = first_line_.empty() ? 0 : first_line_.size() - 1;
  first_line_.append(piece);
  std::size_t end = first_line_.find(kCrLf, searched);
  std::string_view head = std::string_view(first_line_).substr(0, std::min(end, kOpener.size()));
  // "SET SOURCE" holds no line break, so a first line shorter than it opens no envelope.
  if (head.size() == kOpener.size() ? !platform::EqualsIgnoreCase(head, kOpener)
                                    : end != std::string::npos) {
    no_envelope_ = true;
    std::string().swap(first_line_);
    return;
  }
  if (end == std::string::npos) return;
  line_end_ = end + kCrLf.size();
  // The bytes of this piece past the line end count now; later pieces are checked in the early
  // return above.
  equals_after_ = first_line_.find('=', line_end_) != std::string::npos;
  // Only the first line is kept, which is all that Splits and Source read.
  first_line_.resize(line_end_);
}

bool EnvelopeReader::Splits() const {
  // looked_ under the opener's length covers a message too short to have set no_envelope_;
  // line_end_ 0 is an opener with no CR LF, where ParseEnvelope gives nullopt.
  if (no_envelope_ || looked_ < kOpener.size() || line_end_ == 0) return false;
  // A "=" only after the first line stands after its CR LF: the envelope cannot be split.
  return first_line_.find('=') != std::string::npos || !equals_after_;
}

std::string EnvelopeReader::Source() const {
  if (!Splits()) return std::string(kUnknownSource);
  std::string_view line = std::string_view(first_line_).substr(0, line_end_ - kCrLf.size());
  std::size_t equals = line.find('=');
  if (equals != std::string_view::npos) line.remove_prefix(equals + 1);
  return std::string(platform::Trim(line));
}

void EnvelopeReader::Give(std::string_view piece, const platform::PieceSink& out) {
  given_total_ += piece.size();
  // Decided once: the first line may be long, and the pieces many.
  if (!splits_) splits_ = Splits();
  if (!*splits_) {
    if (!piece.empty()) out(piece);
    return;
  }
  // given_ counts how much of the first line the second read has dropped, so a first line spread
  // over several pieces is skipped across them.
  std::size_t skipped = std::min(line_end_ - given_, piece.size());
  given_ += skipped;
  piece.remove_prefix(skipped);
  // PutTrimmed writes through out_, which points at out only while trimmed_.Add runs.
  out_ = &out;
  trimmed_.Add(piece);
  out_ = nullptr;
  // The whole message has passed: its last bytes need not wait for Finish.
  if (given_total_ >= looked_) Finish(out);
}

void EnvelopeReader::Finish(const platform::PieceSink& out) {
  // Exactly CR LF left is the body's trailing line break and is dropped; anything else is the
  // body's end.
  if (held_.empty() || held_ == kCrLf) return;
  out(held_);
  held_.clear();
}

void EnvelopeReader::PutTrimmed(std::string_view piece) {
  while (!leading_done_ && !piece.empty()) {
    // A first CR is held until the next byte shows whether it opens the leading CR LF, and that
    // byte may come in a later piece.
    if (held_.empty() && piece.front() == '\r') {
      held_ = "\r";
      piece.remove_prefix(1);
      continue;
    }
    if (!held_.empty() && piece.front() == '\n') {
      held_.clear();
      piece.remove_prefix(1);
    }
    // A CR that no LF followed stays in held_ and goes out as body.
    leading_done_ = true;
  }
  if (piece.empty()) return;
  // The last two bytes wait: they may be the trailing CR LF.
  if (piece.size() >= kCrLf.size()) {
    if (!held_.empty()) (*out_)(held_);
    if (piece.size() > kCrLf.size()) (*out_)(piece.substr(0, piece.size() - kCrLf.size()));
    held_.assign(piece.substr(piece.size() - kCrLf.size()));
    return;
  }
  held_.append(piece);
  // With "ab" held and "c" taken, "a" goes out and "bc" stays held.
  if (held_.size() > kCrLf.size()) {
    (*out_)(std::string_view(held_).substr(0, held_.size() - kCrLf.size()));
    held_.erase(0, held_.size() - kCrLf.size());
  }
}

std::string TrimLineBreaks(std::string_view text) {
  return std::string(platform::Trim(WithoutTrailingCrLf(WithoutLeadingCrLf(text))));
}

}  // namespace File
