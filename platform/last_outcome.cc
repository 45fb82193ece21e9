#include "platform/last_outcome.h"

namespace platform {
namespace {

// One record per thread: two threads' operations must not read each other's outcome.
thread_local LastOutcome last;

bool IsReason(OutcomeKind kind) {
  return kind == OutcomeKind::kNotReached || kind == OutcomeKind::kReadOnly ||
         kind == OutcomeKind::kNotTaken;
}

}  // namespace

void ClearLastOutcome() { last = LastOutcome(); }

const LastOutcome& GetLastOutcome() { return last; }

void RecordOutcome(OutcomeKind kind, std::string_view path) {
  last.kind = kind;
  last.path = path;
}

void RecordChange(std::string_view path, bool written) {
  if (written) {
    RecordOutcome(OutcomeKind::kDone, path);
  } else if (!IsReason(last.kind)) {
    RecordOutcome(OutcomeKind::kNotWritten, path);
  }
}

}  // namespace platform
