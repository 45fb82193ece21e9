// Runs the real kyt binary as a subprocess inside a sandbox, as a user or a script would:
// the binary is copied into the sandbox's program directory C:\Program, and it sees only the
// sandbox's environment.
#ifndef TESTS_SUPPORT_KYT_RUNNER_H_
#define TESTS_SUPPORT_KYT_RUNNER_H_

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sandbox.h"

namespace sandbox {

struct KytResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // the exit status; 128 plus the signal number when a signal ended it
};

// Runs C:\Program\kyt with args and input on its standard input. Its environment holds
// exactly the sandbox backend's variables (KYT_DRIVE_C, KYT and what the test set) and
// HOME=<root>/home; its current directory is <root>/work.
KytResult RunKyt(Sandbox& box, const std::vector<std::string>& args, std::string_view input = "");

}  // namespace sandbox

#endif  // TESTS_SUPPORT_KYT_RUNNER_H_
