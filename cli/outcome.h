// How a command that changes files ended, as the library recorded it (platform/
// last_outcome.h): kyt never reads a file again to tell, which would cost a whole pass and
// could see another process's change instead of its own.
#ifndef CLI_OUTCOME_H_
#define CLI_OUTCOME_H_

#include <functional>
#include <string_view>

namespace cli {

// Clears the last outcome, runs change (one library operation) and gives ChangeEnded(path).
int RunChange(std::string_view path, const std::function<void()>& change);

// kDone when the last outcome says the change was written or there was nothing to change.
// Otherwise says on standard error why the change is not in path (read-only, not reached,
// or another process's lock held it off) and gives kUnreachable.
int ChangeEnded(std::string_view path);

}  // namespace cli

#endif  // CLI_OUTCOME_H_
