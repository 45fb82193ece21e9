// Runs the real kyt program inside a sandbox, as an administrator would by hand: the
// binary lies in the sandbox's program directory (C:\Program), the current directory is
// the sandbox's work directory, and the environment holds only the sandbox's settings
// (its drive mapping, KYT, a HOME inside the sandbox and a PATH).
#ifndef TESTS_SUPPORT_KYT_RUNNER_H_
#define TESTS_SUPPORT_KYT_RUNNER_H_

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sandbox.h"

namespace sandbox {

struct KytResult {
  int status = -1;  // the exit status; -1 when kyt did not exit normally
  std::string out;
  std::string err;
};

// Runs kyt with args, feeding input on its standard input, and waits for it to end.
KytResult RunKyt(Sandbox& box, const std::vector<std::string>& args, std::string_view input = "");

}  // namespace sandbox

#endif  // TESTS_SUPPORT_KYT_RUNNER_H_
