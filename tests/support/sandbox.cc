/*
 * Builds and tears down the per-test directory tree and the backend that stands in for the host.
 * The constructor makes a fresh root, creates C:\Temp, C:\Program and the work directory, points
 * the backend's environment and locations into the root, and installs it. The destructor
 * uninstalls the backend, gives write permission back throughout the tree and deletes it. Every
 * file helper turns a "/"-separated relative name into a host path through Host; on Windows paths
 * cross to the file system as wide strings.
 */
#include "tests/support/sandbox.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/wide_text.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files.h"

namespace sandbox {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';

// Paths cross to the file system by the platform's own rule, not the C library's code page.
fs::path FsPath(const std::string& host) { return fs::path(platform::WideFromBytes(host)); }
std::string HostOf(const fs::path& path) { return platform::BytesFromWide(path.native()); }

// A fresh directory in the user's temporary folder, which Windows keeps for the user alone.
std::string MakeRoot() {
  fs::path temp = fs::temp_directory_path();
  std::random_device random;
  // create_directory reports false when the random name already exists, so another name is drawn;
  // after 100 such collisions or failures the sandbox cannot be built.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = temp / ("pathwarden-test-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) return HostOf(candidate);
  }
  throw std::runtime_error("cannot make a temporary directory");
}
#else
constexpr char kSeparator = '/';

fs::path FsPath(const std::string& host) { return fs::path(host); }
std::string HostOf(const fs::path& path) { return path.string(); }

std::string MakeRoot() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the trailing XXXXXX in place, so
  // pattern itself becomes the root's path.
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pathwarden-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
#endif

}  // namespace

SandboxBackend::SandboxBackend() : BackendWrapper(platform::HostBackend()) {
  // A fixed clock, so tests that read Now see the same time on every run.
  now = platform::LocalTime{2026, 3, 5, 14, 7, 9, 250};
}

// Only the sandbox's own map answers: a name that is set on the host but absent here reads as
// unset.
std::optional<std::string> SandboxBackend::GetEnv(const std::string& name) {
  auto it = environment.find(name);
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

Sandbox::Sandbox() {
  root_ = MakeRoot();
  MakeDirectory("c/Temp");
  MakeDirectory("c/Program");
  MakeDirectory("work");
  // The whole map is replaced, so nothing from the real environment carries over; KYT_DRIVE_C ties
  // drive C to <root>/c.
  backend_.environment = {{"KYT_DRIVE_C", Host("c")}, {"KYT", "C:\\Temp"}};
  backend_.current_directory = Host("work");
  backend_.executable_path = Host("c/Program/pathwarden");
  // CloseAllFiles runs before the sandbox's backend is installed.
  platform::CloseAllFiles();
  platform::InstallBackend(&backend_);
}

Sandbox::~Sandbox() {
  // Files are closed while the sandbox's backend is still installed; then nullptr is installed in
  // its place.
  platform::CloseAllFiles();
  platform::InstallBackend(nullptr);
  std::error_code ignored;
  fs::path root = FsPath(root_);
  // Owner permissions are added back to the root and to everything below it first, so remove_all
  // can delete files that MakeReadOnly locked; every error is ignored so teardown never throws.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root, ignored);
}

std::string Sandbox::Host(std::string_view relative) const {
  // The separator is swapped only after the root, so the root's own text is left as it is; on
  // Windows "c/Temp" becomes <root>\c\Temp.
  std::string path = root_ + kSeparator + std::string(relative);
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(root_.size()), path.end(), '/',
               kSeparator);
  return path;
}

std::uint64_t Sandbox::Identity(std::string_view relative) const {
#ifdef _WIN32
  // Access 0 opens the file only to query it, and the share flags let this succeed while others
  // hold it open.
  HANDLE file = ::CreateFileW(platform::WideFromBytes(Host(relative)).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  // The two 32-bit halves form one number: high 1 and low 2 give 0x100000002; a failed open or
  // query gives 0.
  return known ? (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow : 0;
#else
  struct stat info {};
  if (::stat(Host(relative).c_str(), &info) != 0) return 0;
  // On POSIX the inode number stands for the file; a failed stat gives 0.
  return static_cast<std::uint64_t>(info.st_ino);
#endif
}

void Sandbox::SetEnv(const std::string& name, const std::string& value) {
  backend_.environment[name] = value;
}

void Sandbox::UnsetEnv(const std::string& name) { backend_.environment.erase(name); }

void Sandbox::Write(std::string_view relative, std::string_view bytes) const {
  fs::path path = FsPath(Host(relative));
  fs::create_directories(path.parent_path());
  // Binary mode with truncation, so the file holds exactly these bytes with no line-end
  // translation and nothing left from before.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> Sandbox::Read(std::string_view relative) const {
  std::ifstream in(FsPath(Host(relative)), std::ios::binary);
  // A file that cannot be opened, missing or not, reads as nullopt; binary mode keeps CR LF as two
  // bytes.
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::optional<std::string> Sandbox::AwaitContent(std::string_view relative) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    std::optional<std::string> bytes = Read(relative);
    // Polls every 10 ms until the file holds at least one byte; once the deadline passes it
    // returns the last Read, which may be an empty string or nullopt.
    if ((bytes && !bytes->empty()) || std::chrono::steady_clock::now() > deadline) return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool Sandbox::Exists(std::string_view relative) const {
  std::error_code ignored;
  // Any error, such as a denied lookup, reads as false rather than throwing.
  return fs::exists(FsPath(Host(relative)), ignored);
}

void Sandbox::Remove(std::string_view relative) const {
  std::error_code ignored;
  fs::remove(FsPath(Host(relative)), ignored);
}

void Sandbox::MakeReadOnly(std::string_view relative) const {
  // Write bits are taken from owner, group and others alike; unlike Exists and Remove, a failure
  // here throws.
  fs::permissions(FsPath(Host(relative)),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

void Sandbox::MakeDirectory(std::string_view relative) const {
  // An existing directory is not an error; missing parents are created too.
  fs::create_directories(FsPath(Host(relative)));
}

std::vector<std::string> Sandbox::List(std::string_view relative) const {
  std::vector<std::string> names;
  std::error_code ignored;
  // A missing directory yields an empty list, since the error is ignored.
  for (const auto& entry : fs::directory_iterator(FsPath(Host(relative)), ignored)) {
    names.push_back(HostOf(entry.path().filename()));
  }
  // std::sort on strings orders by byte value, so upper-case names come before lower-case ones:
  // "A.APP" before "b.app".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace sandbox
