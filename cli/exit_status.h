// The exit statuses of kyt, which scripts test. The library reports nothing to its caller:
// a reading command looks at the files through the platform layer, without trace lines or
// changes of its own; a changing command ends as the library recorded the outcome of its
// change (cli/outcome.h).
//
// A command that reads (query, find, line, entry read and take, receive, status get and
// list) ends with kDone when it printed what it looked for and kNothingFound when there was
// nothing; a command that changes something ends with kDone when its change was written
// (removing what is not there is done). kUnreachable, with one line on standard error, when
// the databank, file, directory or drive could not be reached or the change was not written.
#ifndef CLI_EXIT_STATUS_H_
#define CLI_EXIT_STATUS_H_

namespace cli {

inline constexpr int kDone = 0;
inline constexpr int kNothingFound = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kUnreachable = 3;

}  // namespace cli

#endif  // CLI_EXIT_STATUS_H_
