#include "tests/support/kyt_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

namespace sandbox {

namespace {

namespace fs = std::filesystem;

// The kyt binary inside the sandbox and the environment it runs in.
struct Launch {
  std::string program;
  std::vector<std::string> environment;
  std::string directory;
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
  return launch;
}

// Runs one kyt command with its standard streams on the three files, as the account when
// one is given, and within an address space of limit bytes when one is given. Returns the
// child's process id, -1 when none could be started.
pid_t Start(const Launch& launch, const std::vector<std::string>& args, const std::string& in_path,
            const std::string& out_path, const std::string& err_path,
            const std::optional<Account>& account = std::nullopt,
            std::optional<std::uint64_t> limit = std::nullopt) {
  struct rlimit address_space = {};
  if (limit) address_space.rlim_cur = address_space.rlim_max = *limit;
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
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(launch.directory.c_str()) != 0 ||
        (account && !Become(*account)) || (limit && ::setrlimit(RLIMIT_AS, &address_space) != 0)) {
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the child pid to end: its exit status, or 128 + the signal's number.
int Wait(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Start, then Wait.
int Run(const Launch& launch, const std::vector<std::string>& args, const std::string& in_path,
        const std::string& out_path, const std::string& err_path,
        const std::optional<Account>& account = std::nullopt,
        std::optional<std::uint64_t> limit = std::nullopt) {
  return Wait(Start(launch, args, in_path, out_path, err_path, account, limit));
}

}  // namespace

namespace {

KytRun RunOnce(Sandbox& box, const std::vector<std::string>& args,
               const std::optional<std::string>& input, const std::optional<Account>& account) {
  Launch launch = Prepare(box);
  box.Write("kyt.stdin", input.value_or(""));
  std::string in_path = box.Host("kyt.stdin");
  std::string out_path = box.Host("kyt.stdout");
  std::string err_path = box.Host("kyt.stderr");
  KytRun run;
  run.status = Run(launch, args, in_path, out_path, err_path, account);
  run.out = box.Read("kyt.stdout").value_or("");
  run.err = box.Read("kyt.stderr").value_or("");
  for (const std::string& path : {in_path, out_path, err_path}) fs::remove(path);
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
  return RunOnce(box, args, input, std::nullopt);
}

KytRun RunKytAs(Sandbox& box, const Account& account, const std::vector<std::string>& args) {
  return RunOnce(box, args, std::nullopt, account);
}

KytRun RunKytLimited(Sandbox& box, const std::vector<std::string>& args, std::uint64_t limit,
                     const std::string& out) {
  Launch launch = Prepare(box);
  box.Write("kyt.stdin", "");
  KytRun run;
  run.status = Run(launch, args, box.Host("kyt.stdin"), box.Host(out), box.Host("kyt.stderr"),
                   std::nullopt, limit);
  run.err = box.Read("kyt.stderr").value_or("");
  box.Remove("kyt.stdin");
  box.Remove("kyt.stderr");
  return run;
}

KytRun RunKytKilledAfter(Sandbox& box, const std::vector<std::string>& args,
                         std::chrono::microseconds after) {
  Launch launch = Prepare(box);
  box.Write("kyt.stdin", "");
  pid_t pid =
      Start(launch, args, box.Host("kyt.stdin"), box.Host("kyt.stdout"), box.Host("kyt.stderr"));
  std::this_thread::sleep_for(after);
  if (pid > 0) ::kill(pid, SIGKILL);
  KytRun run;
  run.status = Wait(pid);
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
        std::optional<Account> account;
        if (static_cast<std::size_t>(process) < accounts.size()) account = accounts[process];
        int status = Run(launch, args, box.Host("side.stdin"), box.Host(name + ".out"),
                         box.Host(name + ".err"), account);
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
