#include "tests/support/kyt_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// The kyt binary inside the sandbox, the environment it runs in, and how long it may take
// (KytSeconds).
struct Launch {
  std::string program;
  std::vector<std::string> environment;
  std::string directory;
  int seconds = 0;
};

Launch Prepare(Sandbox& box) {
  Launch launch;
  launch.program = box.Host("c/Program/kyt");
  if (!box.Exists("c/Program/kyt")) fs::copy_file(KYT_BINARY, launch.program);
  box.MakeDirectory("home");
  launch.environment = {"HOME=" + box.Host("home")};
  for (const auto& [name, value] : box.backend().environment) {
    launch.environment.push_back(name + "=" + value);
  }
  box.MakeDirectory(kKytDirectory);
  launch.directory = box.Host(kKytDirectory);
  launch.seconds = KytSeconds(box);
  return launch;
}

// How one kyt command runs besides its arguments: its standard streams, its account, its
// limits. Files are below the sandbox's root, as host paths.
struct Child {
  std::string in;
  std::string out;  // for Output::kFile
  std::string err;
  std::optional<Account> account;
  std::optional<std::uint64_t> address_space;
  Conditions conditions;
  std::string* taken = nullptr;  // what the reader of a cut pipe took
};

// In the child: puts the standard streams in place as child says, with pipe_fds the pipe of
// a gone or cut one. False when a step failed.
bool SetStreams(const Child& child, const int pipe_fds[2]) {
  const Conditions& conditions = child.conditions;
  int in = ::open(child.in.c_str(), O_RDONLY);
  int err = ::open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int out = -1;
  switch (conditions.output) {
    case Output::kFile:
      out = ::open(child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
    case Output::kFull:
      out = ::open("/dev/full", O_WRONLY);
      break;
    case Output::kClosed:
      out = ::open("/dev/null", O_WRONLY);  // closed below, once it served as a stand-in
      break;
    case Output::kGonePipe:
    case Output::kCutPipe:
      out = pipe_fds[1];
      ::close(pipe_fds[0]);
      break;
  }
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
      ::dup2(err, 2) < 0) {
    return false;
  }
  for (int fd : {in, out, err}) {
    if (fd > 2) ::close(fd);
  }
  if (conditions.stdin_closed) ::close(0);
  if (conditions.output == Output::kClosed) ::close(1);
  if (conditions.stderr_closed) ::close(2);
  return true;
}

// In the child: the signals and limits that child asks for. False when a step failed.
bool SetLimits(const Child& child) {
  if (child.conditions.sigpipe_ignored) ::signal(SIGPIPE, SIG_IGN);
  if (child.conditions.file_size_limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit size = {};
    size.rlim_cur = size.rlim_max = *child.conditions.file_size_limit;
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return false;
  }
  if (child.address_space) {
    struct rlimit space = {};
    space.rlim_cur = space.rlim_max = *child.address_space;
    if (::setrlimit(RLIMIT_AS, &space) != 0) return false;
  }
  return true;
}

// Waits for pid to end, for seconds at most, after which it is killed; its exit status, or
// 128 + the signal's number. Where the system has no process descriptors to wait on with a
// limit, the wait has none.
int Reap(pid_t pid, int seconds) {
  int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ended >= 0) {
    struct pollfd end = {ended, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&end, 1, seconds * 1000)) < 0 && errno == EINTR) {
    }
    if (ready == 0) ::kill(pid, SIGKILL);
    ::close(ended);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the first count bytes that the pipe's writer sends, waiting seconds at most for each
// piece.
std::string TakeFromPipe(int fd, std::size_t count, int seconds) {
  std::string taken;
  char buffer[64];
  while (taken.size() < count) {
    struct pollfd readable = {fd, POLLIN, 0};
    if (::poll(&readable, 1, seconds * 1000) <= 0) break;
    ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, count - taken.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    taken.append(buffer, got);
  }
  return taken;
}

// Starts one kyt command as child says, its output on pipe_fds[1] for a gone or cut pipe;
// the child's process id, or -1 when none could be started.
pid_t Start(const Launch& launch, const std::vector<std::string>& args, const Child& child,
            const int pipe_fds[2]) {
  // Everything the child needs is built before the fork: after it, only system calls.
  std::string program = launch.program;
  std::vector<char*> argv = {program.data()};
  std::vector<std::string> arguments = args;
  for (std::string& arg : arguments) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = launch.environment;
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!SetStreams(child, pipe_fds) || ::chdir(launch.directory.c_str()) != 0 ||
        (child.account && !Become(*child.account)) || !SetLimits(child)) {
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Runs one kyt command as child says; its exit status, or 128 + the signal's number.
int Run(const Launch& launch, const std::vector<std::string>& args, const Child& child) {
  Output output = child.conditions.output;
  bool piped = output == Output::kGonePipe || output == Output::kCutPipe;
  int pipe_fds[2] = {-1, -1};
  if (piped && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = Start(launch, args, child, pipe_fds);
  if (piped) {
    ::close(pipe_fds[1]);
    // The reader of a cut pipe takes its bytes and goes.
    if (pid > 0 && output == Output::kCutPipe && child.taken != nullptr) {
      *child.taken = TakeFromPipe(pipe_fds[0], kCutAfter, launch.seconds);
    }
    ::close(pipe_fds[0]);
  }
  return pid < 0 ? -1 : Reap(pid, launch.seconds);
}

}  // namespace

namespace {

KytRun RunOnce(Sandbox& box, const std::vector<std::string>& args,
               const std::optional<std::string>& input, Child child) {
  Launch launch = Prepare(box);
  box.Write("kyt.stdin", input.value_or(""));
  child.in = box.Host("kyt.stdin");
  child.out = box.Host("kyt.stdout");
  child.err = box.Host("kyt.stderr");
  KytRun run;
  child.taken = &run.out;
  run.status = Run(launch, args, child);
  if (child.conditions.output == Output::kFile) run.out = box.Read("kyt.stdout").value_or("");
  run.err = box.Read("kyt.stderr").value_or("");
  for (const std::string& path : {child.in, child.out, child.err}) fs::remove(path);
  return run;
}

}  // namespace

bool Become(const Account& account) {
  std::vector<gid_t> groups(account.groups.begin(), account.groups.end());
  return ::setgroups(groups.size(), groups.data()) == 0 &&
         ::setresgid(account.group, account.group, account.group) == 0 &&
         ::setresuid(account.user, account.user, account.user) == 0;
}

KytRun RunKyt(Sandbox& box, const std::vector<std::string>& args,
              const std::optional<std::string>& input) {
  return RunOnce(box, args, input, Child());
}

KytRun RunKytAs(Sandbox& box, const Account& account, const std::vector<std::string>& args) {
  Child child;
  child.account = account;
  return RunOnce(box, args, std::nullopt, child);
}

KytRun RunKytUnder(Sandbox& box, const std::vector<std::string>& args,
                   const Conditions& conditions) {
  Child child;
  child.conditions = conditions;
  return RunOnce(box, args, std::nullopt, child);
}

KytRun RunKytLimited(Sandbox& box, const std::vector<std::string>& args, std::uint64_t limit,
                     const std::string& out) {
  Launch launch = Prepare(box);
  box.Write("kyt.stdin", "");
  Child child;
  child.in = box.Host("kyt.stdin");
  child.out = box.Host(out);
  child.err = box.Host("kyt.stderr");
  child.address_space = limit;
  KytRun run;
  run.status = Run(launch, args, child);
  run.err = box.Read("kyt.stderr").value_or("");
  box.Remove("kyt.stdin");
  box.Remove("kyt.stderr");
  return run;
}

KytRun RunKytKilledAfter(Sandbox& box, const std::vector<std::string>& args,
                         std::chrono::microseconds after) {
  Launch launch = Prepare(box);
  box.Write("kyt.stdin", "");
  Child child;
  child.in = box.Host("kyt.stdin");
  child.out = box.Host("kyt.stdout");
  child.err = box.Host("kyt.stderr");
  const int no_pipe[2] = {-1, -1};
  pid_t pid = Start(launch, args, child, no_pipe);
  std::this_thread::sleep_for(after);
  if (pid > 0) ::kill(pid, SIGKILL);
  KytRun run;
  run.status = pid < 0 ? -1 : Reap(pid, launch.seconds);
  run.out = box.Read("kyt.stdout").value_or("");
  run.err = box.Read("kyt.stderr").value_or("");
  for (const char* file : {"kyt.stdin", "kyt.stdout", "kyt.stderr"}) box.Remove(file);
  return run;
}

SideBySide RunKytSideBySide(Sandbox& box, int processes, const NextCommand& next,
                            const std::vector<std::optional<Account>>& accounts) {
  Launch launch = Prepare(box);
  box.Write("side.stdin", "");
  std::vector<pid_t> children;
  for (int process = 0; process < processes; ++process) {
    std::string name = "side." + std::to_string(process);
    pid_t pid = ::fork();
    if (pid == 0) {
      std::string all;
      std::string last;
      std::string failed;
      int failures = 0;
      for (int round = 0;; ++round) {
        std::vector<std::string> args = next(process, round, last);
        if (args.empty()) break;
        Child child;
        child.in = box.Host("side.stdin");
        child.out = box.Host(name + ".out");
        child.err = box.Host(name + ".err");
        if (static_cast<std::size_t>(process) < accounts.size()) child.account = accounts[process];
        int status = Run(launch, args, child);
        if (status != 0 && status != 1) {
          ++failures;
          failed += FailureLine(args, status, box.Read(name + ".err").value_or(""));
        }
        last = box.Read(name + ".out").value_or("");
        all += last;
      }
      box.Write(name + ".all", all);
      box.Write(name + ".failed", failed);
      ::_exit(failures > 255 ? 255 : failures);
    }
    children.push_back(pid);
  }
  SideBySide result;
  for (int process = 0; process < processes; ++process) {
    int status = 0;
    while (::waitpid(children[process], &status, 0) < 0 && errno == EINTR) {
    }
    result.failures += WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    std::string name = "side." + std::to_string(process);
    result.outputs.push_back(box.Read(name + ".all").value_or(""));
    result.failed += box.Read(name + ".failed").value_or("");
    for (const char* suffix : {".out", ".err", ".all", ".failed"}) box.Remove(name + suffix);
  }
  box.Remove("side.stdin");
  return result;
}

}  // namespace sandbox
