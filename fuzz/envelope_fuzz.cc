// ParseEnvelope over arbitrary messages, checked against a plain model of the envelope
// line, and the round trip through BuildEnvelope of an arbitrary source and text. Also
// TrimLineBreaks, which shares the envelope's rules for line breaks, and the reader that
// splits an envelope in pieces, which must give what ParseEnvelope gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file/envelope.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string_view Spaceless(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view WithoutEdgeBreaks(std::string_view text) {
  if (text.starts_with(kCrLf)) text.remove_prefix(2);
  if (text.ends_with(kCrLf)) text.remove_suffix(2);
  return text;
}

bool OpensEnvelope(std::string_view message) {
  std::string head(message.substr(0, 10));
  for (char& c : head) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return head == "SET SOURCE";
}

// What ParseEnvelope must give; nullopt where it must fail.
std::optional<File::Envelope> Model(std::string_view message) {
  if (!OpensEnvelope(message)) return File::Envelope{"0.0.0.0", std::string(message)};
  std::size_t line_break = message.find(kCrLf);
  std::size_t equals = message.find('=');
  if (line_break == std::string_view::npos) return std::nullopt;
  if (equals != std::string_view::npos && equals > line_break) return std::nullopt;
  std::size_t start = equals == std::string_view::npos ? 0 : equals + 1;
  std::string_view source = Spaceless(message.substr(start, line_break - start));
  std::string_view body = WithoutEdgeBreaks(Spaceless(message.substr(line_break + 2)));
  return File::Envelope{std::string(source), std::string(body)};
}

bool Same(const std::optional<File::Envelope>& a, const std::optional<File::Envelope>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->Source == b->Source && a->Body == b->Body);
}

// What the reader of pieces gives for the message, cut into pieces whose lengths come
// from its own bytes; *source receives the sender that it found.
std::string ByPieces(std::string_view message, std::string* source) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < message.size();) {
    std::size_t length = 1 + static_cast<unsigned char>(message[at]) % 5;
    pieces.push_back(message.substr(at, length));
    at += length;
  }
  File::EnvelopeReader reader;
  for (std::string_view piece : pieces) reader.Look(piece);
  *source = reader.Source();
  std::string out;
  platform::PieceSink sink = [&](std::string_view piece) { out += piece; };
  for (std::string_view piece : pieces) reader.Give(piece, sink);
  reader.Finish(sink);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string message(reinterpret_cast<const char*>(data), size);
  fuzz::Check(Same(File::ParseEnvelope(message), Model(message)), "ParseEnvelope");

  // In pieces, the message gives what ParseEnvelope gives, or itself where that fails.
  std::optional<File::Envelope> parsed = File::ParseEnvelope(message);
  std::string pieces_source;
  std::string pieces_body = ByPieces(message, &pieces_source);
  fuzz::Check(pieces_source == (parsed ? parsed->Source : "0.0.0.0") &&
                  pieces_body == (parsed ? parsed->Body : message),
              "EnvelopeReader");

  std::string_view trimmed = message;
  if (trimmed.starts_with(kCrLf)) trimmed.remove_prefix(2);
  if (trimmed.ends_with(kCrLf)) trimmed.remove_suffix(2);
  fuzz::Check(File::TrimLineBreaks(message) == Spaceless(trimmed), "TrimLineBreaks");

  // A source without CR LF comes back trimmed ("0.0.0.0" when blank), whatever the text.
  FuzzedDataProvider input(data, size);
  std::string source = input.ConsumeRandomLengthString(64);
  std::string text = input.ConsumeRemainingBytesAsString();
  if (source.find(kCrLf) != std::string::npos) return 0;
  std::optional<File::Envelope> back = File::ParseEnvelope(File::BuildEnvelope(source, text));
  std::string_view expected_source = Spaceless(source);
  if (expected_source.empty()) expected_source = "0.0.0.0";
  fuzz::Check(back.has_value() && back->Source == expected_source &&
                  back->Body == WithoutEdgeBreaks(Spaceless(text)),
              "BuildEnvelope round trip");
  return 0;
}
