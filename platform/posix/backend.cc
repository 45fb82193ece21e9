// The backend of a POSIX host (Linux): plain system calls, no buffering of their own.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/file_shape.h"
#include "platform/posix/locked_files.h"
#include "platform/posix/vanishing.h"

namespace platform {
namespace {

// Runs one of the reentrant account lookups (getpwuid_r, getgrgid_r) with a buffer that
// grows until the record fits; false when there is no such record.
template <typename Record, typename Lookup>
bool LookUp(Record* record, std::vector<char>* buffer, Lookup lookup) {
  // Starts at 4096 bytes and doubles on each ERANGE, giving up at 1<<24 bytes. Any other error, or
  // a lookup that leaves found null, yields false.
  buffer->resize(4096);
  for (;;) {
    Record* found = nullptr;
    int error = lookup(record, buffer->data(), buffer->size(), &found);
    if (error != ERANGE) return error == 0 && found != nullptr;
    if (buffer->size() >= (1u << 24)) return false;
    buffer->resize(buffer->size() * 2);
  }
}

// True when an account other than user has group as its primary group, or when the account
// database cannot be read to the end. Walks the whole database, as only the judgement of a
// group-writable file needs.
bool OthersHavePrimaryGroup(std::uint32_t user, std::uint32_t group) {
  bool found = false;
  passwd account;
  std::vector<char> buffer(16384);
  ::setpwent();
  for (;;) {
    passwd* next = nullptr;
    int error = ::getpwent_r(&account, buffer.data(), buffer.size(), &next);
    // ERANGE retries the same entry with a doubled buffer. Past 1<<24 bytes, ERANGE falls to the
    // error branch and counts as found, so an unreadable database is judged as if another account
    // shared the group.
    if (error == ERANGE && buffer.size() < (1u << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // ENOENT or a null entry ends the walk normally, meaning no other account had the group as its
    // primary group.
    if (error == ENOENT || (error == 0 && next == nullptr)) break;
    if (error != 0 || (account.pw_gid == group && account.pw_uid != user)) {
      found = true;
      break;
    }
  }
  ::endpwent();
  return found;
}

class PosixBackend : public Backend {
 public:
  Outcome OpenRead(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    int fd = posix::OpenSteady(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return posix::OutcomeOf(errno);
    struct stat info;
    // Only a regular file is handed out. A directory or device yields kFailed, and its descriptor
    // is closed first.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return Outcome::kFailed;
    }
    *file = std::make_unique<posix::PosixReadableFile>(fd);
    return Outcome::kOk;
  }

  Outcome OpenWrite(const std::string& path, WriteMode mode,
                    std::unique_ptr<WritableFile>* file) override {
    int fd = -1;
    // O_CREAT with O_EXCL fails when the name already exists, even as a link. The errno is noted
    // as the record's cause before it is mapped to an Outcome.
    if (mode == WriteMode::kExclusive) {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        posix::NoteError(errno);
        return posix::OutcomeOf(errno);
      }
    } else {
      Outcome opened = posix::OpenToChange(path, mode == WriteMode::kAppend, true, 0666, &fd);
      if (opened != Outcome::kOk) return opened;
      // A truncating write empties the file after OpenToChange has opened it. If ftruncate fails,
      // the descriptor is closed and no file is handed out.
      if (mode == WriteMode::kTruncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return Outcome::kFailed;
      }
    }
    *file = std::make_unique<posix::PosixWritableFile>(fd, mode == WriteMode::kAppend);
    return Outcome::kOk;
  }

  std::optional<FileInfo> Stat(const std::string& path) override {
    struct stat info;
    if (posix::StatSteady(path, &info) != 0) {
      // ENOENT or ENOTDIR means the name is absent and gives a default FileInfo. Any other error
      // gives nullopt, because the state is not known.
      if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
      // A link whose target is gone still holds its name.
      if (errno == ENOENT && ::lstat(path.c_str(), &info) == 0) {
        FileInfo link;
        link.kind = FileKind::kOther;
        return link;
      }
      return FileInfo{};
    }
    FileInfo result;
    result.size = static_cast<std::uint64_t>(info.st_size);
    // Only whole seconds of the modification time are kept.
    result.modified = static_cast<std::int64_t>(info.st_mtime);
    if (S_ISREG(info.st_mode)) {
      result.kind = FileKind::kFile;
    } else if (S_ISDIR(info.st_mode)) {
      result.kind = FileKind::kDirectory;
    } else {
      result.kind = FileKind::kOther;
    }
    return result;
  }

  std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<std::string> names;
    // Entries come in the order the directory yields them. A readdir error ends the loop like the
    // directory's end, so the list is returned as read so far.
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
  }

  Outcome MakeDirectory(const std::string& path, DirectoryAccess access) override {
    // mkdir still narrows this mode by the process umask.
    mode_t mode = access == DirectoryAccess::kOwnerOnly ? 0700 : 0777;
    return ::mkdir(path.c_str(), mode) == 0 ? Outcome::kOk : posix::OutcomeOf(errno);
  }

  // A file whose owner has no write bit is kept, as Windows keeps a read-only file.
  Outcome Remove(const std::string& path) override {
    // lstat judges a link by itself, never by its target. Only a regular file without the owner's
    // write bit is refused, and unlink is not tried for it.
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & S_IWUSR) == 0) {
      return Outcome::kReadOnly;
    }
    return ::unlink(path.c_str()) == 0 ? Outcome::kOk : posix::OutcomeOf(errno);
  }

  std::optional<bool> IsReadOnly(const std::string& path) override {
    struct stat info;
    // stat follows links, so a link reports its target. Anything other than a regular file gives
    // nullopt.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return posix::ReadOnly(info, path);
  }

  Outcome OpenLock(const std::string& path, bool create, bool* created,
                   std::unique_ptr<FileLock>* lock) override {
    return posix::OpenLock(path, create, created, lock);
  }

  Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap) override {
    return posix::CreateSwap(path, swap);
  }

  Outcome RemoveUnused(const std::string& path, const Settle& settle) override {
    return posix::RemoveUnused(path, settle);
  }

  std::optional<char> LastByte(const std::string& path) override {
    int fd = posix::OpenSteady(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info;
    char byte = 0;
    // pread reads the final byte without moving a file offset; a 10-byte file is read at offset 9.
    // An empty file, a non-regular file or a short read gives nullopt.
    bool found = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                 ::pread(fd, &byte, 1, info.st_size - 1) == 1;
    ::close(fd);
    if (!found) return std::nullopt;
    return byte;
  }

  std::optional<std::string> GetEnv(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  std::string CurrentDirectory() override {
    char buf[PATH_MAX];
    // If getcwd fails, the result is "/".
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string("/");
  }

  std::string ExecutablePath() override {
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length. An
    // error or a zero length gives "".
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }

  LocalTime Now() override {
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm parts;
    ::localtime_r(&now.tv_sec, &parts);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted. Milliseconds come from
    // nanoseconds: 123456789 ns gives 123.
    return LocalTime{
        parts.tm_year + 1900, parts.tm_mon + 1,          parts.tm_mday, parts.tm_hour, parts.tm_min,
        parts.tm_sec,         int(now.tv_nsec / 1000000)};
  }

  // Starts the program in a grandchild and lets the child end at once, so that the program
  // is adopted by init and never waits as a zombie of ours. A pipe that closes on exec
  // carries the error of a failed exec back. A POSIX host has no window style.
  Outcome Spawn(const std::string& path, int /*window_style*/) override {
    int pipe_fds[2];
    // Both ends close on exec. A successful exec therefore leaves the read end with nothing but
    // end of file, while a failed exec writes its errno first.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return Outcome::kFailed;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = ::fork();
    if (child < 0) {
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      return Outcome::kFailed;
    }
    if (child == 0) {
      ::close(pipe_fds[0]);
      pid_t grandchild = ::fork();
      if (grandchild == 0) {
        ::execv(path.c_str(), argv);
        int error = errno;
        ssize_t ignored = ::write(pipe_fds[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
      }
      ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    // waitpid is retried on EINTR. It reaps only the child, which ends as soon as it has forked.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int exec_error = 0;
    ssize_t got;
    // The read ends only when every write end is closed. The parent closed its copy, the child's
    // closed when it exited, and the grandchild's closes on exec or exit, so a running program
    // never holds this read.
    while ((got = ::read(pipe_fds[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    ::close(pipe_fds[0]);
    // A child that exited nonzero (1 when the second fork failed) or died by signal gives kFailed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Outcome::kFailed;
    // Bytes on the pipe mean exec failed, and its errno is mapped to an Outcome. Nothing read
    // means the program started.
    return got > 0 ? posix::OutcomeOf(exec_error) : Outcome::kOk;
  }

  std::optional<Ownership> OwnershipOf(const std::string& path) override {
    struct stat info;
    // lstat gives the ownership of a link itself rather than of its target.
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return posix::OwnershipFrom(info);
  }

  std::optional<std::string> RealPath(const std::string& path) override {
    // With a null buffer, realpath allocates the result, which is copied and then freed.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
  }

  // O_NONBLOCK keeps a FIFO planted at the name from holding the open; a plain file reads
  // the same either way.
  Outcome OpenReadOwned(const std::string& path, Ownership* owner,
                        std::unique_ptr<ReadableFile>* file) override {
    int fd = posix::OpenSteady(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_NOFOLLOW makes a link at the name fail the open. Only ENOENT maps to kNotFound, and every
    // other failure gives kFailed.
    if (fd < 0) return errno == ENOENT ? Outcome::kNotFound : Outcome::kFailed;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return Outcome::kFailed;
    }
    *owner = posix::OwnershipFrom(info);
    *file = std::make_unique<posix::PosixReadableFile>(fd);
    return Outcome::kOk;
  }

  Account CurrentAccount() override {
    // Effective ids are used, with the effective group first. The first getgroups call only counts
    // the supplementary groups to size the vector.
    Account account{::geteuid(), {::getegid()}};
    int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i) account.groups.push_back(groups[static_cast<std::size_t>(i)]);
    return account;
  }

  Membership MembershipOf(std::uint32_t user, std::uint32_t group) override {
    passwd account;
    std::vector<char> account_buffer;
    bool known =
        LookUp(&account, &account_buffer, [user](passwd* r, char* b, size_t n, passwd** f) {
          return ::getpwuid_r(user, r, b, n, f);
        });
    struct group record;
    std::vector<char> group_buffer;
    bool listed = LookUp(&record, &group_buffer,
                         [group](struct group* r, char* b, size_t n, struct group** f) {
                           return ::getgrgid_r(group, r, b, n, f);
                         });
    // If either record cannot be found, the user counts as no member.
    if (!known || !listed) return Membership::kNone;
    // The user's primary group counts as membership even when the group's list omits the user.
    bool member = account.pw_gid == group;
    bool others = false;
    for (char** name = record.gr_mem; *name != nullptr; ++name) {
      (std::string_view(*name) == account.pw_name ? member : others) = true;
    }
    if (!member) return Membership::kNone;
    // kSoleMember requires that no other name is listed and that no other account has the group as
    // its primary. The full database walk runs only when the list showed no other member.
    return others || OthersHavePrimaryGroup(user, group) ? Membership::kMember
                                                         : Membership::kSoleMember;
  }
};

}  // namespace

Backend* HostBackend() {
  // A function-local static is built once, on first call, and every call returns that same
  // instance.
  static PosixBackend backend;
  return &backend;
}

}  // namespace platform
