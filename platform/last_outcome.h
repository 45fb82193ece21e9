// The outcome of the last library operation that changes a file, kept for the calling
// thread as the run-time keeps its error object. The library's operations report nothing to
// their callers; a program that must tell its user whether a change was written clears the
// record, calls the operation, and reads the record afterwards instead of the file.
//
// Each operation records where it decides: the platform layer's write paths record why a
// write could not be made (read-only, not reached, lock not taken), and the operations that
// change files record, once they end, whether their change was written.
#ifndef PLATFORM_LAST_OUTCOME_H_
#define PLATFORM_LAST_OUTCOME_H_

#include <string>
#include <string_view>

namespace platform {

enum class OutcomeKind {
  kNone,          // nothing recorded since the record was cleared
  kDone,          // the change was written
  kNothingFound,  // there was nothing to change: nothing was written, nor needed to be
  kNotWritten,    // the change was not written, for no reason that a step could name
  kNotReached,    // the file, its folder or its drive could not be reached
  kReadOnly,      // the file may not be changed
  kNotTaken,      // another process held the file's lock for the whole wait
  kNotRead,       // the file could not be read to its end: what was read is not all of it
  kNotDurable,    // the change was written, but the system could not make it durable
};

// What the system gave as the reason of a failed call, where it names one.
enum class Cause {
  kNone,
  kDiskFull,            // no space left on the device
  kQuota,               // the user's disk quota is used up
  kTooLarge,            // the file would grow past a size limit
  kIoError,             // the device failed to read or write
  kReadOnlyFileSystem,  // the file system takes no writes
};

struct LastOutcome {
  OutcomeKind kind = OutcomeKind::kNone;
  std::string path;            // the file concerned, as the operation named it
  Cause cause = Cause::kNone;  // why, where the system said so
};

// Empties the calling thread's record: kNone, no path.
void ClearLastOutcome();

// The calling thread's record as the last operation left it.
const LastOutcome& GetLastOutcome();

// Records kind and path for the calling thread, replacing what was recorded. A cause noted
// before (NoteCause) stays with a failure, and goes with kDone and kNothingFound.
void RecordOutcome(OutcomeKind kind, std::string_view path);

// Records how an operation's change of path ended: kDone when it was written, unless a step
// recorded that what it wrote is not durable (kNotDurable), which stays. When it was not
// written, a reason that one of the operation's steps recorded (kNotReached, kReadOnly,
// kNotTaken, kNotRead) stays; any other record becomes kNotWritten for path.
void RecordChange(std::string_view path, bool written);

// Notes for the calling thread's record why a call of the system failed: the backend calls
// this where the system names a reason, and the record keeps it with the failure that the
// operation records.
void NoteCause(Cause cause);

// What a cause says to a user, as a phrase ("the disk is full"); "" for kNone.
const char* CauseText(Cause cause);

// Keeps the calling thread's record as it was over its own lifetime: for writes that are no
// part of an operation's outcome, such as a trace line.
class KeepLastOutcome {
 public:
  KeepLastOutcome() : saved_(GetLastOutcome()) {}
  ~KeepLastOutcome() { RecordOutcome(saved_.kind, saved_.path); }
  KeepLastOutcome(const KeepLastOutcome&) = delete;
  KeepLastOutcome& operator=(const KeepLastOutcome&) = delete;

 private:
  LastOutcome saved_;
};

}  // namespace platform

#endif  // PLATFORM_LAST_OUTCOME_H_
