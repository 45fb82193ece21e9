#include "cli/arguments.h"

#include <charconv>
#include <cstdio>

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
  std::int32_t number = 0;
  const char* end = argument.data() + argument.size();
  auto [stop, error] = std::from_chars(argument.data(), end, number);
  if (argument.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

int ArgumentError(std::string_view problem) {
  std::fprintf(stderr, "kyt: %.*s\n", static_cast<int>(problem.size()), problem.data());
  return kUsageError;
}

}  // namespace cli
