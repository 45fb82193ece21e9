// How a command that changes files ended, as the library recorded it (platform/
// last_outcome.h): kyt never reads a file again to tell, which would cost a whole pass and
// could see another process's change instead of its own.
#ifndef CLI_OUTCOME_H_
#define CLI_OUTCOME_H_

#include <functional>
#include <string_view>

#include "cli/name_limits.h"

namespace cli {

// Clears the last outcome, runs change (one library operation) and gives ChangeEnded(path,
// swaps).
int RunChange(std::string_view path, const std::function<void()>& change,
              SwapNames swaps = SwapNames::kNone);

// kDone when the last outcome says the change was written or there was nothing to change.
// Otherwise says on standard error why the change is not in path (read-only, not reached,
// another process's lock held it off, or a name that the change needs is too long for the
// file system, the change making swaps) and gives kUnreachable.
int ChangeEnded(std::string_view path, SwapNames swaps = SwapNames::kNone);

}  // namespace cli

#endif  // CLI_OUTCOME_H_
