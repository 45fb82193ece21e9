/*
 * Reads a command's words against its option table, and checks argument values before any command
 * acts. ReadArguments walks the words once, putting each into invocation->args or
 * invocation->options, or setting a common flag. The checks (KeyProblem, ValueProblem,
 * NameProblem, AddressProblem, TextProblem) each give "" or a message, so that FirstProblem can
 * pick the earliest one. Callers hand that message to UsageError, which sends it through Complain
 * and gives kUsageError; NumberArgument does all of this in one step for numbers.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "data/entry_line.h"
#include "platform/console.h"

namespace cli {

bool IsOption(std::string_view arg) {
  // The third character must be a letter: "--5" and "--- text" have a digit or "-" there, so they
  // stay arguments.
  return arg == "-h" || (arg.size() > 2 && arg.starts_with("--") &&
                         std::isalpha(static_cast<unsigned char>(arg[2])));
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

int ReadArguments(const Command& command, const std::vector<std::string>& args, std::size_t at,
                  bool ended, Invocation* invocation, CommonOptions* common) {
  for (; at < args.size(); ++at) {
    const std::string& arg = args[at];
    std::size_t taken = invocation->args.size();
    // True once the first argument is taken and more may follow. For example, with max_args 3 in
    // "set DB K --x", two are taken when "--x" comes, so it becomes the value; after the third,
    // "--trace" is read as an option again.
    bool within = taken > 0 && taken < static_cast<std::size_t>(command.max_args);
    if (ended || (arg != "--" && (within || !IsOption(arg)))) {
      invocation->args.push_back(arg);
      continue;
    }
    // The common options are tested before this lookup is used, so a command's own option of the
    // same name is never reached.
    auto option = std::find_if(command.options.begin(), command.options.end(),
                               [&](const Option& o) { return o.name == arg; });
    if (arg == "--") {
      ended = true;
    } else if (IsHelp(arg)) {
      common->help = true;
    } else if (arg == "--version") {
      common->version = true;
    } else if (arg == "--trace") {
      common->trace = true;
    } else if (option == command.options.end()) {
      return UsageError("unknown option " + arg + " (put -- before an argument like it)",
                        invocation->name);
    } else if (!option->takes_value) {
      // A repeated option overwrites its earlier entry, so the last one wins.
      invocation->options[arg] = "";
    } else if (at + 1 < args.size()) {
      // The next word is the value whatever it looks like, even "--x"; ++at keeps the loop from
      // reading it again.
      invocation->options[arg] = args[++at];
    } else {
      return UsageError(arg + " needs a value", invocation->name);
    }
  }
  return kDone;
}

std::optional<std::string> TextArgument(std::string_view argument) {
  if (argument != "-") return std::string(argument);
  std::string text;
  if (platform::ReadStandardInput(&text)) return text;
  Complain("cannot read standard input: " + platform::StandardStreamProblem(stdin));
  return std::nullopt;
}

std::optional<std::int32_t> WholeNumber(std::string_view argument) {
  std::int32_t number = 0;
  const char* end = argument.data() + argument.size();
  // from_chars accepts a leading "-" but not "+" or spaces, and reports result_out_of_range for
  // numbers beyond 32 bits.
  auto [stop, error] = std::from_chars(argument.data(), end, number);
  // stop != end rejects trailing characters: "12a" stops at "a" and gives nullopt.
  if (argument.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

int UsageError(std::string_view problem, std::string_view command) {
  // For command "set" the hint reads "kyt set --help".
  std::string help = command.empty() ? "kyt --help" : "kyt " + std::string(command) + " --help";
  Complain(std::string(problem) + " (see '" + help + "')");
  return kUsageError;
}

std::optional<std::int32_t> NumberArgument(std::string_view argument, std::string_view what,
                                           std::int32_t low, std::int32_t high,
                                           std::string_view command) {
  std::optional<std::int32_t> number = WholeNumber(argument);
  // Both bounds are inclusive; a number outside them gets the same message as text that is not a
  // number.
  if (number && *number >= low && *number <= high) return number;
  UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not \"" + std::string(argument) + "\"",
             command);
  return std::nullopt;
}

std::string KeyProblem(std::string_view key, std::string_view what) {
  if (Data::StorableKey(key)) return "";
  return std::string(what) + " must not be empty or hold \"=\" or a line break";
}

std::string ValueProblem(std::string_view value, std::string_view what) {
  if (Data::StorableValue(value)) return "";
  return std::string(what) + " must not hold a line break";
}

std::string FirstProblem(std::initializer_list<std::string> problems) {
  for (const std::string& problem : problems) {
    if (!problem.empty()) return problem;
  }
  return "";
}

std::string NameProblem(std::string_view name, std::string_view what) {
  // Unlike KeyProblem, an empty name passes; only "=" and line breaks are refused.
  if (name.find('=') == std::string_view::npos && Data::StorableValue(name)) return "";
  return std::string(what) + " must not hold \"=\" or a line break (CR or LF)";
}

std::string AddressProblem(std::string_view address, std::string_view what) {
  if (Data::StorableValue(address)) return "";
  return std::string(what) +
         " must not hold a line break (CR or LF): what follows it would be read as a line of "
         "the message";
}

std::string TextProblem(std::string_view text, bool first_line_counts, std::string_view what) {
  // Lines end at LF, with or without CR before it, as every reader of entry files reads them.
  std::size_t start = 0;
  bool first = true;
  // Using <= lets the loop reach a last line that starts just after a closing LF, which is empty.
  while (start <= text.size()) {
    // substr(start) begins at the line's first byte. A CR before an LF stays at the end of the
    // line before it, so it never hides "---". In "a\n---b" with first_line_counts false, "a" is
    // skipped and "---b" is found.
    if ((first_line_counts || !first) && text.substr(start).starts_with("---")) {
      return std::string(what) +
             " must not hold a line that begins with \"---\": readers take it for the start "
             "of a new entry";
    }
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
    first = false;
  }
  return "";
}

}  // namespace cli
