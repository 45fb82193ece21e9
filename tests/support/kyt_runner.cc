#include "tests/support/kyt_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace sandbox {

KytRun RunKyt(Sandbox& box, const std::vector<std::string>& args,
              const std::optional<std::string>& input) {
  namespace fs = std::filesystem;
  std::string program = box.Host("c/Program/kyt");
  if (!box.Exists("c/Program/kyt")) fs::copy_file(KYT_BINARY, program);
  box.MakeDirectory("home");
  box.Write("kyt.stdin", input.value_or(""));
  std::string in_path = box.Host("kyt.stdin");
  std::string out_path = box.Host("kyt.stdout");
  std::string err_path = box.Host("kyt.stderr");
  std::string directory = box.backend().current_directory;

  std::vector<std::string> environment = {"HOME=" + box.Host("home")};
  for (const auto& [name, value] : box.backend().environment) {
    environment.push_back(name + "=" + value);
  }
  // Everything the child needs is built before the fork: after it, only system calls.
  std::vector<char*> argv = {program.data()};
  std::vector<std::string> arguments = args;
  for (std::string& arg : arguments) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  KytRun run;
  pid_t pid = ::fork();
  if (pid < 0) {
    run.err = "fork failed";
    return run;
  }
  if (pid == 0) {
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(directory.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = box.Read("kyt.stdout").value_or("");
  run.err = box.Read("kyt.stderr").value_or("");
  for (const std::string& path : {in_path, out_path, err_path}) fs::remove(path);
  return run;
}

}  // namespace sandbox
