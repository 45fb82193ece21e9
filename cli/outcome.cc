#include "cli/outcome.h"

#include <string>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/probe.h"
#include "platform/last_outcome.h"

namespace cli {
namespace {

using platform::OutcomeKind;

// What the record says of the file at path that it names: "it" for path itself.
std::string Subject(const platform::LastOutcome& outcome, std::string_view path) {
  return outcome.path == path ? "it" : Shown(outcome.path);
}

// Why the change is not in path, as ": why", or "" when neither the record nor the length of
// a name says.
std::string Reason(const platform::LastOutcome& outcome, std::string_view path, SwapNames swaps) {
  std::string why;
  switch (outcome.kind) {
    case OutcomeKind::kReadOnly:
      why = Subject(outcome, path) + " is read-only";
      break;
    case OutcomeKind::kNotReached:
      why = Subject(outcome, path) + " could not be reached";
      break;
    case OutcomeKind::kNotRead:
      why = Subject(outcome, path) + " could not be read";
      break;
    default:
      break;
  }
  std::string cause = platform::CauseText(outcome.cause);
  if (!cause.empty()) why += (why.empty() ? "" : ": ") + cause;
  return why.empty() ? NameLimitPassed(path, swaps) : ": " + why;
}

}  // namespace

int RunChange(std::string_view path, const std::function<void()>& change, SwapNames swaps) {
  platform::ClearLastOutcome();
  change();
  return ChangeEnded(path, swaps);
}

int ChangeEnded(std::string_view path, SwapNames swaps) {
  const platform::LastOutcome& outcome = platform::GetLastOutcome();
  switch (outcome.kind) {
    case OutcomeKind::kDone:
    case OutcomeKind::kNothingFound:
      return kDone;
    case OutcomeKind::kNotTaken:
      Complain("another process holds the lock of " + outcome.path + "; nothing was changed");
      return kUnreachable;
    case OutcomeKind::kNotDurable:
      Complain(Shown(outcome.path) + " was written, but is not known to be durable" +
               Reason(outcome, outcome.path, SwapNames::kNone));
      return kUnreachable;
    default:
      Complain("the change did not take effect in " + Shown(path) + Reason(outcome, path, swaps));
      return kUnreachable;
  }
}

}  // namespace cli
