#include "cli/arguments.h"

#include <cstdio>

#include "platform/text.h"

namespace cli {

std::string TextArgument(std::string_view argument) {
  if (argument != "-") return std::string(argument);
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
  return text;
}

std::optional<std::int32_t> WholeNumber(std::string_view argument) {
  std::string_view digits = argument.starts_with('-') ? argument.substr(1) : argument;
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return platform::ToInt32(platform::TextValue(argument));
}

int ArgumentError(std::string_view problem) {
  std::fprintf(stderr, "kyt: %.*s\n", static_cast<int>(problem.size()), problem.data());
  return 2;
}

}  // namespace cli
