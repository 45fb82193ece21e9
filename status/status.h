// The status registry: the family's shared record of its applications, kept in one
// databank (the status databank) whose path the location databank "C:\FileLoc" holds under
// "STATUS". An application's keys are its name followed by a fixed suffix (" running",
// " path", ...) or by a space and a free value key. Reads and writes go through the
// databank operations; nothing is reported to the caller.
#ifndef STATUS_STATUS_H_
#define STATUS_STATUS_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/pieces.h"

namespace STATUS {

// The full path of the status databank, as InitStatus found or made it.
extern std::string StatusDatabank;

// Finds the status databank under "STATUS" in the location databank; when the key is
// missing, takes BaseDir "\STATUS" and records it there. Runs after InitDatabank.
void InitStatus();

// A value key and the value that RegisterLogin records under it.
struct StatusValue {
  std::string_view value_key;
  std::string_view value;
};

// Records that the application runs, the date ("DDMMMYYYY") and time ("HH:MM:SS") of its
// start, and the path of the calling program's executable, in that order, then each of
// values as SetStatusValue records it: the bytes of those settings one after another, in one
// write of the status databank, which no other program sees half done.
void RegisterLogin(std::string_view name, std::span<const StatusValue> values = {});

// Records that the application no longer runs; nothing else changes.
void RegisterLogout(std::string_view name);

// Stores value under the key name " " value_key; an empty value removes the key.
void SetStatusValue(std::string_view name, std::string_view value_key, std::string_view value);

// The value under the key name " " value_key, or "".
std::string GetStatusValue(std::string_view name, std::string_view value_key);

// The streaming core of GetStatusValue: hands the value to give in pieces as it is read
// (Data::QueryTo). Returns whether a value was given.
bool GetStatusValueTo(std::string_view name, std::string_view value_key,
                      const platform::PieceSink& give);

// What GetStatusValue gives, read with Data::Peek: a key with an empty value stays, so the
// status databank is not written.
std::string PeekStatusValue(std::string_view name, std::string_view value_key);

// The value of "Local ID", or "".
std::string GetLocalID();

// True when the application's running key holds "YES" in any case, spaces around it.
bool IsRunning(std::string_view name);

// Why the status databank may not name programs for this process to start, "" when it may:
// it must be a file that no other user could have written (platform::DistrustReason).
std::string LaunchRefusal();

// How a launch ended.
enum class LaunchResult {
  kStarted,
  kNoPath,              // the status databank records no path for the application
  kNoProgram,           // no plain file is at the recorded path
  kDatabankDistrusted,  // another user could have written the status databank
  kProgramDistrusted,   // another user could have written the program
  kNotStarted,          // the system did not start the program
};

struct LaunchOutcome {
  LaunchResult result = LaunchResult::kNoPath;
  // The recorded path (kNoProgram), or the program file that was judged and started.
  std::string path;
  std::string reason;  // why it is distrusted, for the two kinds of distrust
};

// Starts the program at the application's recorded path with the window style, and says how
// that ended. The path is read only from a status databank that no other user could have
// written, judged on the open file that is then read (Data::QueryTrusted), and the program
// (the file that platform::ProgramFile finds for the path) is started only when no other
// user could have written it either (platform::DistrustReason).
LaunchOutcome Launch(std::string_view name, int style);

// Launch without its outcome: an empty or wrong path starts nothing, nor does an untrusted
// status databank or program.
void LaunchApplication(std::string_view name, int style);

// Launches the application unless IsRunning says it runs.
void EnsureRunning(std::string_view name, int style);

// The stored date, time and path of the application's last start, or "".
std::string GetLastLoginDate(std::string_view name);
std::string GetLastLoginTime(std::string_view name);
std::string GetApplicationPath(std::string_view name);

// Empties the unit's state, as at program start.
void ResetUnitState();

}  // namespace STATUS

#endif  // STATUS_STATUS_H_
