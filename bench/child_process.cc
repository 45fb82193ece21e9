#include "bench/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace bench {
namespace {

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) * 1e-6; }

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t Wait(pid_t pid, int* status, rusage* usage) {
  pid_t ended;
  while ((ended = ::wait4(pid, status, 0, usage)) < 0 && errno == EINTR) {
  }
  return ended;
}

// Starts the child by posix_spawn; -1 when it could not start.
pid_t Spawn(const Launch& launch, char** argv, char** envp) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, launch.error_log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
  pid_t pid = -1;
  if (::posix_spawn(&pid, launch.program.c_str(), &actions, nullptr, argv, envp) != 0) pid = -1;
  ::posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Starts the child by fork with the same streams and directory, traced, so that it stops
// at its exec. Only system calls after the fork, on what was built before it.
pid_t ForkTraced(const Launch& launch, char** argv, char** envp) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int in = ::open("/dev/null", O_RDONLY);
  int out = ::open("/dev/null", O_WRONLY);
  int err = ::open(launch.error_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in >= 0 && out >= 0 && err >= 0 && ::dup2(in, 0) >= 0 && ::dup2(out, 1) >= 0 &&
      ::dup2(err, 2) >= 0 && ::chdir(launch.directory.c_str()) == 0 &&
      ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
    ::execve(launch.program.c_str(), argv, envp);
  }
  static constexpr char kRefused[] = "the traced start was refused (ptrace or exec)\n";
  if (err >= 0) (void)!::write(err, kRefused, sizeof kRefused - 1);
  ::_exit(127);
}

// The high-water mark of the resident memory of a stopped process, in MB.
double PeakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;  // in kB
  }
  return 0;
}

// Waits for a child of ForkTraced to end: it stops once at its exec and, asked to then,
// once more as it exits, where its memory is still there to be read. Any other stop is a
// signal, passed on.
void FollowTraced(pid_t pid, int* status, rusage* usage, Took* took) {
  bool exec_stop = true;
  while (Wait(pid, status, usage) == pid && WIFSTOPPED(*status)) {
    int signal = WSTOPSIG(*status) == SIGTRAP ? 0 : WSTOPSIG(*status);
    if (exec_stop) {
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      exec_stop = false;
    } else if (*status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      took->peak_mb = PeakMegabytes(pid);
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(std::intptr_t(signal)));
  }
}

}  // namespace

Took RunChild(const Launch& launch, const std::vector<std::string>& args, Gauge gauge) {
  std::vector<std::string> words = {launch.program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<std::string> environment = launch.environment;
  std::vector<char*> argv = Pointers(words);
  std::vector<char*> envp = Pointers(environment);

  Took took;
  int status = 0;
  rusage usage{};
  auto start = std::chrono::steady_clock::now();
  if (gauge == Gauge::kTime) {
    pid_t pid = Spawn(launch, argv.data(), envp.data());
    if (pid < 0 || Wait(pid, &status, &usage) != pid) status = W_EXITCODE(127, 0);
  } else {
    pid_t pid = ForkTraced(launch, argv.data(), envp.data());
    if (pid < 0) status = W_EXITCODE(127, 0);
    if (pid > 0) FollowTraced(pid, &status, &usage, &took);
  }
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  took.wall = wall.count();
  took.processor = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string ended = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                          : "ended by signal " + std::to_string(WTERMSIG(status));
    took.failure = words[0];
    for (const std::string& arg : args) took.failure += " " + arg;
    took.failure += " " + ended + ": " + Contents(launch.error_log);
  }
  return took;
}

}  // namespace bench
