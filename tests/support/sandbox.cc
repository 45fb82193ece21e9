#include "tests/support/sandbox.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"

namespace sandbox {

namespace fs = std::filesystem;

SandboxBackend::SandboxBackend() : BackendWrapper(platform::HostBackend()) {
  now = platform::LocalTime{2026, 3, 5, 14, 7, 9, 250};
}

std::optional<std::string> SandboxBackend::GetEnv(const std::string& name) {
  auto it = environment.find(name);
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pathwarden-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  MakeDirectory("c/Temp");
  MakeDirectory("c/Program");
  MakeDirectory("work");
  backend_.environment = {{"KYT_DRIVE_C", Host("c")}, {"KYT", "C:\\Temp"}};
  backend_.current_directory = Host("work");
  backend_.executable_path = Host("c/Program/pathwarden");
  platform::CloseAllFiles();
  platform::InstallBackend(&backend_);
}

Sandbox::~Sandbox() {
  platform::CloseAllFiles();
  platform::InstallBackend(nullptr);
  std::error_code ignored;
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

std::string Sandbox::Host(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

void Sandbox::SetEnv(const std::string& name, const std::string& value) {
  backend_.environment[name] = value;
}

void Sandbox::UnsetEnv(const std::string& name) { backend_.environment.erase(name); }

void Sandbox::Write(std::string_view relative, std::string_view bytes) const {
  fs::path path = Host(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> Sandbox::Read(std::string_view relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Sandbox::Exists(std::string_view relative) const { return fs::exists(Host(relative)); }

void Sandbox::Remove(std::string_view relative) const {
  std::error_code ignored;
  fs::remove(Host(relative), ignored);
}

void Sandbox::MakeDirectory(std::string_view relative) const {
  fs::create_directories(Host(relative));
}

std::vector<std::string> Sandbox::List(std::string_view relative) const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(Host(relative), ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sandbox::ListWithoutLocks(std::string_view relative) const {
  std::vector<std::string> names = List(relative);
  std::erase_if(names, [](const std::string& name) { return name.starts_with("LCK."); });
  return names;
}

}  // namespace sandbox
