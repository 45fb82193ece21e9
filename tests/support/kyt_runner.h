// Runs the real kyt binary as a subprocess inside a sandbox, as a script or an administrator
// would run it, and captures what it wrote and how it ended.
#ifndef TESTS_SUPPORT_KYT_RUNNER_H_
#define TESTS_SUPPORT_KYT_RUNNER_H_

#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace sandbox {

struct KytRun {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // the exit status; 128 + the signal's number when a signal ended it
};

// Where kyt runs, below the sandbox's root: its work directory, except on Windows. There the
// sandbox lies on the real drive C, which the sandbox's own drive C moves elsewhere, so a
// host path outside drive C's directory has no drive letter to show; kyt runs in C:\work.
#ifdef _WIN32
inline constexpr const char* kKytDirectory = "c/work";
#else
inline constexpr const char* kKytDirectory = "work";
#endif

// The name below the sandbox's root of a file relative to kyt's directory.
inline std::string InKytDirectory(const std::string& relative) {
  return std::string(kKytDirectory) + "/" + relative;
}

// Who a command runs as: the user, the group and the further groups that the child takes
// before kyt starts, as another local user's process would. Only root can take them.
struct Account {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  std::vector<std::uint32_t> groups;
};

// The users that the tests which act as others run as: Ann and Bob share the team's group;
// Eve is in no group of theirs.
inline constexpr std::uint32_t kTeam = 41000;
inline const Account kAnn{41001, kTeam, {kTeam}};
inline const Account kBob{41002, kTeam, {kTeam}};
inline const Account kEve{41003, 41003, {41003}};

// Runs kyt with args after copying it into the sandbox's program directory (C:\Program, so
// that its trace log is C:\Program\Database_IO.log). The environment holds the sandbox's
// variables (KYT_DRIVE_C, KYT and whatever the test set) and HOME=<root>/home, nothing else;
// the current directory is kKytDirectory. Standard input holds input, or nothing.
KytRun RunKyt(Sandbox& box, const std::vector<std::string>& args,
              const std::optional<std::string>& input = std::nullopt);

#ifndef _WIN32
// Takes the account in a child process: the further groups first, then the group, then the
// user, after which nothing can be taken back. False when any step is refused.
bool Become(const Account& account);

// RunKyt as the account.
KytRun RunKytAs(Sandbox& box, const Account& account, const std::vector<std::string>& args);

// RunKyt with kyt's address space limited to limit bytes (RLIMIT_AS, set in the child before
// kyt starts), so that a kyt that holds more fails, and with its standard output left in
// the file out below the sandbox's root rather than read: it may be too large to read whole.
// The run's out stays empty.
KytRun RunKytLimited(Sandbox& box, const std::vector<std::string>& args, std::uint64_t limit,
                     const std::string& out);

// Where kyt's standard output goes in RunKytUnder.
enum class Output {
  kFile,      // a file, whose bytes become the run's out
  kFull,      // /dev/full: every write fails with ENOSPC, as on a full disk
  kClosed,    // no descriptor at all
  kGonePipe,  // a pipe whose reader closed its end before kyt started
  kCutPipe,   // a pipe whose reader takes kCutAfter bytes and then closes it, as head -c does
};
inline constexpr std::size_t kCutAfter = 10;

// What RunKytUnder sets up for kyt besides the sandbox.
struct Conditions {
  Output output = Output::kFile;
  bool stdin_closed = false;
  bool stderr_closed = false;
  bool sigpipe_ignored = false;  // as systemd starts its services
  // RLIMIT_FSIZE, with SIGXFSZ ignored, so that a write past it fails with EFBIG.
  std::optional<std::uint64_t> file_size_limit;
};

// RunKyt under conditions. The run's out is what the reader took from a cut pipe, the file's
// bytes for kFile, and empty otherwise.
KytRun RunKytUnder(Sandbox& box, const std::vector<std::string>& args,
                   const Conditions& conditions);

// RunKyt, but kyt is killed (SIGKILL) after the time given unless it has ended by then, as a
// crash or an impatient administrator ends a process at any point of its work. The status is
// then 128 + 9.
KytRun RunKytKilledAfter(Sandbox& box, const std::vector<std::string>& args,
                         std::chrono::microseconds after);
#endif

// How long a kyt command of the runners may take before it is killed (its status then is
// 128 + 9, SIGKILL's number): the lock wait that the sandbox gives it (KYT_LOCK_WAIT_MS, else
// kyt's own 30 s) and kKytSlackSeconds more for all else, which a loaded machine, the
// sanitizers or Wine stretch. So a kyt that ignores its wait fails its test within seconds
// of the wait rather than holding it until the test's own time limit.
inline constexpr int kKytSlackSeconds = 10;
inline constexpr int kKilledStatus = 128 + 9;
inline int KytSeconds(Sandbox& box) {
  int wait_ms = 30000;
  auto& environment = box.backend().environment;
  if (auto set = environment.find("KYT_LOCK_WAIT_MS"); set != environment.end()) {
    std::from_chars(set->second.data(), set->second.data() + set->second.size(), wait_ms);
  }
  return wait_ms / 1000 + 1 + kKytSlackSeconds;
}

// What a process of RunKytSideBySide runs next, given the process's number, the round (from
// 0) and what its last command printed; an empty command line ends the process.
using NextCommand =
    std::function<std::vector<std::string>(int process, int round, const std::string& last_output)>;

struct SideBySide {
  std::vector<std::string> outputs;  // per process, what all its commands printed
  int failures = 0;    // commands that ended with a status other than 0 (done), 1 (nothing found)
  std::string failed;  // a FailureLine for each of them
};

// One line on a failed command: its words, its exit status and what it said on standard
// error.
inline std::string FailureLine(const std::vector<std::string>& args, int status,
                               const std::string& err) {
  std::string line = "kyt";
  for (const std::string& arg : args) line += " " + arg;
  return line + " -> " + std::to_string(status) + ": " + err + (err.ends_with('\n') ? "" : "\n");
}

// Runs processes processes at once, each running kyt commands one after the other as next
// gives them, as several programs of the family use the same files at the same time. Where
// accounts names one for a process (by its number), that process runs as it (POSIX only).
SideBySide RunKytSideBySide(Sandbox& box, int processes, const NextCommand& next,
                            const std::vector<std::optional<Account>>& accounts = {});

}  // namespace sandbox

#endif  // TESTS_SUPPORT_KYT_RUNNER_H_
