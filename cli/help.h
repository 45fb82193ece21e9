// The help texts of kyt, built from the command table and kept within 80 columns.
#ifndef CLI_HELP_H_
#define CLI_HELP_H_

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

// The columns that every help line keeps within.
inline constexpr std::size_t kHelpWidth = 80;

// "kyt [--trace] serial add DATABANK KEY VALUE INDEX": how the command is called.
std::string Synopsis(const Command& command);

// The help of kyt: how it is called, every command by group, the options, the paths and the
// exit statuses.
std::string FullHelp(const std::vector<CommandGroup>& groups);

// The help of one command: its synopsis, what it does, and its exit statuses.
std::string CommandHelp(const Command& command);

}  // namespace cli

#endif  // CLI_HELP_H_
