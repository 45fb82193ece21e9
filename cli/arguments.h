// Reading the arguments that some commands take in a special form: a TEXT that stands for
// standard input, and whole numbers.
#ifndef CLI_ARGUMENTS_H_
#define CLI_ARGUMENTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The exit status of wrong input on the command line.
inline constexpr int kUsageError = 2;

// The TEXT argument as the library takes it: "-" stands for all of standard input, byte for
// byte (line breaks and a closing newline included); any other text is itself.
std::string TextArgument(std::string_view argument);

// The argument as a 32-bit whole number: an optional "-" and decimal digits only; nullopt
// for anything else or a number out of range.
std::optional<std::int32_t> WholeNumber(std::string_view argument);

// Reports a wrong argument on standard error and gives the exit status of wrong input.
int ArgumentError(std::string_view problem);

}  // namespace cli

#endif  // CLI_ARGUMENTS_H_
