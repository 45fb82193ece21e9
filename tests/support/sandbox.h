// A fresh sandbox for each test: a temporary host directory that holds drive C, with the
// program and the system directory inside it, behind a backend whose environment, clock,
// program location and current directory the test controls. Nothing outside the sandbox
// is seen or touched: the real environment (HOME, the real drive mappings) is hidden.
//
// Layout: <root>/c is drive C (KYT_DRIVE_C), C:\Temp the system directory (KYT), and
// C:\Program the program's own directory (its executable C:\Program\pathwarden).
// The current directory is <root>/work. Relative names below the root are written with "/";
// host paths use the host's separator.
#ifndef TESTS_SUPPORT_SANDBOX_H_
#define TESTS_SUPPORT_SANDBOX_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace sandbox {

// A backend that answers environment, clock and location questions from its own settings
// and passes file operations to the host.
class SandboxBackend : public platform::BackendWrapper {
 public:
  SandboxBackend();

  std::optional<std::string> GetEnv(const std::string& name) override;
  std::string CurrentDirectory() override { return current_directory; }
  std::string ExecutablePath() override { return executable_path; }
  platform::LocalTime Now() override { return now; }

  std::map<std::string, std::string> environment;
  std::string current_directory;
  std::string executable_path;
  platform::LocalTime now;
};

class Sandbox {
 public:
  // Creates the directory tree and installs the sandbox's backend.
  Sandbox();
  // Restores the host backend, closes every open file and removes the directory tree.
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The host path of the sandbox's root directory and of a path below it.
  const std::string& root() const { return root_; }
  std::string Host(std::string_view relative) const;
  // The file system's number for the file below the root (its inode, on Windows its file
  // index): a file replaced by another gets a new one. 0 when there is no such file.
  std::uint64_t Identity(std::string_view relative) const;

  SandboxBackend& backend() { return backend_; }
  void SetEnv(const std::string& name, const std::string& value);
  void UnsetEnv(const std::string& name);

  // Writes bytes to a file below the root, creating the directories above it.
  void Write(std::string_view relative, std::string_view bytes) const;
  // The bytes of a file below the root; nullopt when it does not exist.
  std::optional<std::string> Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // The bytes of a file below the root that a started process writes, once it holds any:
  // returns as soon as they are there, or nullopt after 30 seconds, which a loaded machine
  // (the sanitizers, Wine, the other tests) may need to start a process.
  std::optional<std::string> AwaitContent(std::string_view relative) const;
  // Takes every write bit from a file below the root (on Windows: sets its read-only
  // attribute). The sandbox gives them back when it goes.
  void MakeReadOnly(std::string_view relative) const;
  // Removes a file below the root, when there is one.
  void Remove(std::string_view relative) const;
  void MakeDirectory(std::string_view relative) const;
  // The names in a directory below the root, sorted.
  std::vector<std::string> List(std::string_view relative) const;

 private:
  std::string root_;
  SandboxBackend backend_;
};

}  // namespace sandbox

#endif  // TESTS_SUPPORT_SANDBOX_H_
