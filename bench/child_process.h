// Runs a program to its end in a child process of its own and measures it as a whole: the
// wall clock from its start to its end, the processor time that the kernel counted for it
// and the most memory that it held at once.
#ifndef BENCH_CHILD_PROCESS_H_
#define BENCH_CHILD_PROCESS_H_

#include <string>
#include <vector>

#include "bench/took.h"

namespace bench {

struct Launch {
  std::string program;                   // the executable's host path
  std::vector<std::string> environment;  // "NAME=value", all that the program sees
  std::string directory;                 // its current directory
  std::string error_log;                 // where its standard error goes
};

// Starts launch.program with args (after the program's name), its standard input and output
// on /dev/null, and waits for it. Took::failure says how it ended, with its standard error,
// unless it exited with 0.
//
// Under Gauge::kTime the child is started by posix_spawn and its times come from wait4.
// Under Gauge::kPeak ptrace stops it as it exits to read its own high-water mark (VmHWM):
// the process's ru_maxrss would not do, since at exec the kernel counts into it the memory
// that the process held before, which for a posix_spawn (vfork) child is all of the parent's.
Took RunChild(const Launch& launch, const std::vector<std::string>& args, Gauge gauge);

}  // namespace bench

#endif  // BENCH_CHILD_PROCESS_H_
