// Runs the real kyt binary as a subprocess inside a sandbox, as a script or an administrator
// would run it, and captures what it wrote and how it ended.
#ifndef TESTS_SUPPORT_KYT_RUNNER_H_
#define TESTS_SUPPORT_KYT_RUNNER_H_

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

// Runs kyt with args after copying it into the sandbox's program directory (C:\Program, so
// that its trace log is C:\Program\Database_IO.log). The environment holds the sandbox's
// variables (KYT_DRIVE_C, KYT and whatever the test set) and HOME=<root>/home, nothing else;
// the current directory is the sandbox's. Standard input holds input, or nothing.
KytRun RunKyt(Sandbox& box, const std::vector<std::string>& args,
              const std::optional<std::string>& input = std::nullopt);

}  // namespace sandbox

#endif  // TESTS_SUPPORT_KYT_RUNNER_H_
