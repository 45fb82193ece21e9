#include "tests/support/kyt_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>

namespace sandbox {

namespace fs = std::filesystem;

KytResult RunKyt(Sandbox& box, const std::vector<std::string>& args, std::string_view input) {
  const std::string program = box.Host("c/Program/kyt");
  if (!fs::exists(program)) fs::copy_file(KYT_BINARY, program);
  box.Write("kyt.in", input);

  std::vector<std::string> environment = {"HOME=" + box.Host("home"), "PATH=/usr/bin:/bin"};
  for (const auto& [name, value] : box.backend().environment) {
    environment.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string in = box.Host("kyt.in"), out = box.Host("kyt.out"), err = box.Host("kyt.err");
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string work = box.backend().current_directory;
  posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start kyt");

  int status = 0;
  waitpid(pid, &status, 0);
  KytResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = box.Read("kyt.out").value_or("");
  result.err = box.Read("kyt.err").value_or("");
  return result;
}

}  // namespace sandbox
