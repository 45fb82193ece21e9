// Reading the arguments that some commands take in a special form (a TEXT that stands for
// standard input, whole numbers, keys and values) and reporting wrong input.
#ifndef CLI_ARGUMENTS_H_
#define CLI_ARGUMENTS_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/exit_status.h"

namespace cli {

// "--" and a letter, or "-h": an option's name. Anything else, "-", "-5", "-x" and
// "--- text" included, is an argument; "--" alone ends the options.
bool IsOption(std::string_view arg);

// True for --help and its short form, -h.
bool IsHelp(std::string_view arg);

// The options that kyt reads for every command, besides the command's own.
struct CommonOptions {
  bool help = false;     // --help, -h
  bool version = false;  // --version
  bool trace = false;    // --trace
};

// Reads the command's arguments and options from args[at] on into invocation; the common
// options may stand among them, "--" ends the options (ended: it stood before the command).
// Options stand before the command's arguments or after all that it takes: from its first
// argument on, every word but "--" counts as an argument while the command takes more, so
// that a value beginning with "-" (kyt set DB K "$value") is never read as an option.
// kDone, or kUsageError after saying what is wrong.
int ReadArguments(const Command& command, const std::vector<std::string>& args, std::size_t at,
                  bool ended, Invocation* invocation, CommonOptions* common);

// The TEXT argument as the library takes it: "-" stands for all of standard input, byte for
// byte (line breaks and a closing newline included); any other text is itself. nullopt,
// after saying why on standard error, when standard input could not be read to its end.
std::optional<std::string> TextArgument(std::string_view argument);

// The argument as a 32-bit whole number: an optional "-" and decimal digits only; nullopt
// for anything else or a number out of range.
std::optional<std::int32_t> WholeNumber(std::string_view argument);

// Reports wrong input on standard error in one line that ends with where the help is
// ("kyt COMMAND --help", or "kyt --help" for an empty command), and gives kUsageError.
int UsageError(std::string_view problem, std::string_view command);

// The argument as a whole number from low to high; otherwise reports, for the argument's
// name in the usage (what), that it must be one, and gives nullopt.
std::optional<std::int32_t> NumberArgument(std::string_view argument, std::string_view what,
                                           std::int32_t low, std::int32_t high,
                                           std::string_view command);

// The problem with a databank key for "kyt ... KEY": "" when it can be stored, else what is
// wrong (empty, holds "=" or a line break).
std::string KeyProblem(std::string_view key, std::string_view what = "KEY");

// The problem with a databank value: "" when it can be stored, else that it holds a line
// break.
std::string ValueProblem(std::string_view value, std::string_view what = "VALUE");

// The problem with a name that a command makes part of a databank key, looks for in keys or
// writes into a line (a KEY to read or remove, a status NAME, a list key): "" when it holds
// neither a line break, which would end the line, nor "=", which would end the key there;
// else what is wrong. Unlike KeyProblem it lets an empty name pass.
std::string NameProblem(std::string_view name, std::string_view what);

// The first of problems that is not "", or "" when all are: the first of an argument list's
// problems.
std::string FirstProblem(std::initializer_list<std::string> problems);

// The problem with a message's address (its SOURCE or DESTINATION), which the message holds
// within one of its lines: "" when it has no CR or LF, else that it has, since what follows
// one would be read as a line of the message of its own.
std::string AddressProblem(std::string_view address, std::string_view what);

// The problem with a text that goes into an entry file: "" when none of its lines would
// read as an entry's header line (one that begins with "---"); the first line counts only
// when first_line_counts, since the library puts words in front of it otherwise.
std::string TextProblem(std::string_view text, bool first_line_counts,
                        std::string_view what = "TEXT");

}  // namespace cli

#endif  // CLI_ARGUMENTS_H_
