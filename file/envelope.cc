#include "file/envelope.h"

#include "platform/text.h"

namespace File {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUnknownSource = "0.0.0.0";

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
  if (!platform::EqualsIgnoreCase(message.substr(0, 10), "SET SOURCE")) {
    return Envelope{std::string(kUnknownSource), std::string(message)};
  }
  // Positions count from 1; no "=" counts as 0, so the source then starts at the first
  // character.
  std::size_t equals = platform::Find(message, "=", false);
  std::size_t line_break = platform::Find(message, kCrLf, false);
  if (line_break == 0 || equals >= line_break) return std::nullopt;
  std::string_view source = message.substr(equals, line_break - equals - 1);
  std::string_view body = message.substr(line_break - 1 + kCrLf.size());
  body = WithoutTrailingCrLf(WithoutLeadingCrLf(platform::Trim(body)));
  return Envelope{std::string(platform::Trim(source)), std::string(body)};
}

std::string TrimLineBreaks(std::string_view text) {
  return std::string(platform::Trim(WithoutTrailingCrLf(WithoutLeadingCrLf(text))));
}

}  // namespace File
