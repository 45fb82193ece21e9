/*
 * Keeps one outcome record per thread, which the steps of an operation fill in as they go.
 * RecordOutcome replaces the kind and path, and NoteCause attaches the system's reason.
 * RecordChange settles how a change ended without overwriting a more specific reason that a step
 * already left.
 */
#include "platform/last_outcome.h"

namespace platform {
namespace {

// One record per thread: two threads' operations must not read each other's outcome.
thread_local LastOutcome last;

bool IsReason(OutcomeKind kind) {
  return kind == OutcomeKind::kNotReached || kind == OutcomeKind::kReadOnly ||
         kind == OutcomeKind::kNotTaken || kind == OutcomeKind::kNotRead;
}

}  // namespace

void ClearLastOutcome() { last = LastOutcome(); }

const LastOutcome& GetLastOutcome() { return last; }

void RecordOutcome(OutcomeKind kind, std::string_view path) {
  last.kind = kind;
  last.path = path;
  // A success drops any cause noted earlier, so a failure's reason cannot stick to a record that
  // says the change was written or needed no writing.
  if (kind == OutcomeKind::kDone || kind == OutcomeKind::kNothingFound) last.cause = Cause::kNone;
}

void RecordChange(std::string_view path, bool written) {
  if (written) {
    // A kNotDurable left by a step outranks kDone, so a change that was written but not made
    // durable is still reported as such.
    if (last.kind != OutcomeKind::kNotDurable) RecordOutcome(OutcomeKind::kDone, path);
  } else if (!IsReason(last.kind)) {
    RecordOutcome(OutcomeKind::kNotWritten, path);
  }
}

void NoteCause(Cause cause) { last.cause = cause; }

const char* CauseText(Cause cause) {
  switch (cause) {
    case Cause::kDiskFull:
      return "the disk is full";
    case Cause::kQuota:
      return "the disk quota is used up";
    case Cause::kTooLarge:
      return "the file would grow past its size limit";
    case Cause::kIoError:
      return "the device reported an input/output error";
    case Cause::kReadOnlyFileSystem:
      return "the file system is mounted read-only";
    case Cause::kNone:
      break;
  }
  return "";
}

}  // namespace platform
