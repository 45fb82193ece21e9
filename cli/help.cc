/*
 * Builds kyt's help texts from the command table. Wrap breaks prose at spaces into lines of at
 * most kHelpWidth columns, CallOf renders a command's words, arguments and bracketed options, and
 * ExitStatuses picks the status text for the command's Effect. FullHelp lists each group's
 * commands with their summaries aligned at kSummaryColumn, then appends the fixed options text.
 * CommandHelp gives one command's synopsis, its summary and details as one capitalised paragraph,
 * a trace note and its exit statuses.
 */
#include "cli/help.h"

#include <string_view>

namespace cli {
namespace {

// Where the summaries of the command list begin.
constexpr std::size_t kSummaryColumn = 39;

// text broken at spaces into lines of at most kHelpWidth columns, the first beginning at
// column first (what stands before it is the caller's), the others indented by indent.
std::string Wrap(std::string_view text, std::size_t first, std::size_t indent) {
  std::string out;
  // column counts the caller's text too, so the first line's limit allows for what already stands
  // before it.
  std::size_t column = first;
  bool line_empty = true;
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? "" : text.substr(space + 1);
    // Runs of spaces yield empty words, which are skipped, so several spaces collapse into one.
    if (word.empty()) continue;
    // A word that would pass the width starts a new line unless the line is empty, so a word
    // longer than the width stands alone and overflows. With first 39 and column 75, a 10-byte
    // word gives 75+1+10=86 > 80 and goes to the next line at column 39.
    if (!line_empty && column + 1 + word.size() > kHelpWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_empty = false;
  }
  return out + "\n";
}

// The command's words and arguments, as the list of commands shows them.
std::string CallOf(const Command& command) {
  std::string call;
  // Each word gets a trailing space; with no arguments and no options that space is left at the
  // end, and the loop below trims it.
  for (std::string_view word : command.words) call += std::string(word) + " ";
  call += command.arguments;
  for (const Option& option : command.options) {
    call += " [" + std::string(option.name) +
            (option.takes_value ? " " + std::string(option.value_name) : "") + "]";
  }
  while (!call.empty() && call.back() == ' ') call.pop_back();
  return call;
}

std::string_view ExitStatuses(Effect effect) {
  switch (effect) {
    case Effect::kRead:
      return "Exit status: 0 it printed what it found, 1 nothing found, 2 wrong input, 3 "
             "the databank or file could not be reached or the output could not be written.";
    case Effect::kReport:
      return "Exit status: 0 it printed the answer, 2 wrong input, 3 the databank or "
             "directory could not be reached or the output could not be written.";
    case Effect::kChange:
      // kChange leaves the switch and takes the change text below.
      break;
  }
  return "Exit status: 0 done, 2 wrong input, 3 the databank or file could not be reached "
         "or the change did not take effect.";
}

constexpr std::string_view kOptions =
    "Options:\n"
    "  --trace    write the library's trace beside the kyt executable:\n"
    "             Database_IO.log for databank and serial commands, CFP_use.log for\n"
    "             entry commands\n"
    "  --help, -h print this help, or after a COMMAND that command's help\n"
    "  --version  print the version\n"
    "  --         end the options: every later argument is taken as it is\n"
    "\n"
    "Options stand before a command's arguments or after all that it takes. From\n"
    "its first argument on, every word but -- is an argument while the command takes\n"
    "more, even one that begins with -: kyt set DB K --help stores the value --help.\n"
    "\n"
    "A DATABANK, FILE or DIRECTORY that begins with a drive letter and \":\" goes to\n"
    "the library as given; any other is a host path from the current directory.\n"
    "The TEXT of entry write, log and send is read from standard input when it is -.\n"
    "Keys, names and values match without regard to the case of the ASCII letters\n"
    "A to Z; other letters match only as they are written.\n"
    "\n"
    "Exit status:\n"
    "  0  done; a read printed what it found\n"
    "  1  nothing found: no value, no such line, no entry, no message\n"
    "  2  wrong input; one line on standard error says what is wrong\n"
    "  3  the databank, file or drive could not be reached, the change did not take\n"
    "     effect, or the output could not be written; one line on standard error\n"
    "     says which\n";

}  // namespace

std::string Synopsis(const Command& command) {
  return std::string("kyt ") + (command.trace != Trace::kNone ? "[--trace] " : "") +
         CallOf(command);
}

std::string FullHelp(const std::vector<CommandGroup>& groups) {
  std::string help =
      "usage: kyt [--trace] COMMAND [ARGUMENT...] [--] [ARGUMENT...]\n"
      "       kyt help [COMMAND] | kyt COMMAND --help | kyt --version\n"
      "Gives scripts the files that the KYT family shares: databanks, the status\n"
      "registry, entry files and messages.\n";
  for (const CommandGroup& group : groups) {
    help += "\n" + std::string(group.title) + ":\n";
    for (const Command& command : group.commands) {
      std::string call = "  " + CallOf(command);
      // A call of 38 bytes or more leaves fewer than two spaces before the summary column, so the
      // summary moves to the next line. For example, a 40-byte call gets "\n" and 39 spaces; a
      // 20-byte call is padded with 19 spaces to column 39.
      if (call.size() + 2 > kSummaryColumn) {
        call += "\n";
        call.resize(call.size() + kSummaryColumn, ' ');
      } else {
        call.resize(kSummaryColumn, ' ');
      }
      help += call + Wrap(command.summary, kSummaryColumn, kSummaryColumn);
    }
  }
  return help + "\n" + std::string(kOptions);
}

std::string CommandHelp(const Command& command) {
  std::string help = "usage: " + Synopsis(command) + "\n";
  // The appended "." means text is never empty, so text[0] exists even for an empty summary.
  std::string text = std::string(command.summary) + ".";
  // Only an ASCII lowercase letter is raised; any other first byte stays as it is.
  text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
  if (!command.details.empty()) text += " " + std::string(command.details);
  help += Wrap(text, 0, 0);
  if (command.trace == Trace::kDatabank) {
    help += Wrap("--trace writes the databank trace, Database_IO.log, beside kyt.", 0, 0);
  } else if (command.trace == Trace::kEntry) {
    help += Wrap("--trace writes the entry-file trace, CFP_use.log, beside kyt.", 0, 0);
  }
  // Each part goes through Wrap, so every paragraph ends with its own newline.
  return help + Wrap(ExitStatuses(command.effect), 0, 0);
}

}  // namespace cli
