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
#include "platform/posix/file_shape.h"
#include "platform/posix/lock_wait.h"
#include "platform/posix/vanishing.h"

namespace platform {
namespace {

Outcome OutcomeOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Outcome::kNotFound;
    case EEXIST:
    case ENOTEMPTY:
      return Outcome::kExists;
    case EXDEV:
      return Outcome::kCrossDevice;
    default:
      return Outcome::kFailed;
  }
}

class PosixReadableFile : public ReadableFile {
 public:
  explicit PosixReadableFile(int fd) : fd_(fd) {}
  ~PosixReadableFile() override { ::close(fd_); }

  std::optional<std::size_t> Read(char* buf, std::size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return std::nullopt;
    }
  }

  bool Rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }

  bool Seek(std::uint64_t offset) override {
    off_t to = static_cast<off_t>(offset);
    return to >= 0 && static_cast<std::uint64_t>(to) == offset && ::lseek(fd_, to, SEEK_SET) == to;
  }

 private:
  int fd_;
};

class PosixWritableFile : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  ~PosixWritableFile() override { Close(); }

  bool Append(std::string_view data) override {
    while (!data.empty()) {
      ssize_t put = ::write(fd_, data.data(), data.size());
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

  bool Close() override {
    if (fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

// An open-file-description lock: it belongs to this open file, not to the process, so two
// locks of one process exclude each other too, and closing the file releases it.
class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }

 private:
  int fd_;
};

// Flushes the file or directory at path to stable storage.
bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::string ParentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Ownership OwnershipFrom(const struct stat& info) {
  return Ownership{info.st_uid, info.st_gid, static_cast<std::uint32_t>(info.st_mode & 07777),
                   S_ISLNK(info.st_mode)};
}

// Runs one of the reentrant account lookups (getpwuid_r, getgrgid_r) with a buffer that
// grows until the record fits; false when there is no such record.
template <typename Record, typename Lookup>
bool LookUp(Record* record, std::vector<char>* buffer, Lookup lookup) {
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
    if (error == ERANGE && buffer.size() < (1u << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == ENOENT || (error == 0 && next == nullptr)) break;
    if (error != 0 || (account.pw_gid == group && account.pw_uid != user)) {
      found = true;
      break;
    }
  }
  ::endpwent();
  return found;
}

// Opens the existing file at path for a change (appending or not), creating it with mode
// (less the creation mask) when absent. A file that is there and read-only is left alone:
// kReadOnly. A link at path is followed, as the family's programs follow it.
Outcome OpenToChange(const std::string& path, bool append, mode_t mode, int* fd) {
  int flags = O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0);
  *fd = posix::OpenSteady(path, flags);
  if (*fd < 0 && errno == ENOENT) *fd = ::open(path.c_str(), flags | O_CREAT, mode);
  if (*fd < 0) {
    int error = errno;
    struct stat info;
    bool file_there = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return error == EACCES && file_there ? Outcome::kReadOnly : OutcomeOf(error);
  }
  struct stat info;
  if (::fstat(*fd, &info) != 0 || (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)) {
    ::close(*fd);
    *fd = -1;
    return Outcome::kReadOnly;
  }
  return Outcome::kOk;
}

// Opens the lock file at path for reading and writing, never through a link and never
// blocking on a FIFO, and accepts it only when it is a plain file. When absent and guarded
// names a file, it is made in the shape of that file: its read and write bits, and its
// owner and group where this process may set them. An existing lock file narrower than
// that is widened where this process may (it is its owner's to widen).
Outcome OpenLockFile(const std::string& path, const std::string& guarded, int* fd) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  struct stat shape;
  bool shaped = !guarded.empty() && ::stat(guarded.c_str(), &shape) == 0 && S_ISREG(shape.st_mode);
  mode_t wanted = shaped ? (shape.st_mode & 0666) : posix::NewFileMode();
  bool created = false;
  *fd = ::open(path.c_str(), kFlags);
  if (*fd < 0 && errno == ENOENT && !guarded.empty()) {
    *fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, wanted);
    created = *fd >= 0;
    // Another process made it in between.
    if (*fd < 0 && errno == EEXIST) *fd = ::open(path.c_str(), kFlags);
  }
  if (*fd < 0) return OutcomeOf(errno);
  struct stat info;
  if (::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(*fd);
    *fd = -1;
    return Outcome::kFailed;
  }
  if (created) {
    if (shaped) posix::TakeOwners(*fd, info, shape);
    ::fchmod(*fd, wanted);  // the creation mask may have narrowed it
  } else if ((info.st_mode & wanted) != wanted) {
    int ignored = ::fchmod(*fd, (info.st_mode | wanted) & 0666);
    (void)ignored;
  }
  return Outcome::kOk;
}

// How often a lock is taken again after its lock file lost its name in between.
constexpr int kLockReopens = 16;

// True when the open file fd is still the file at path: it has a name, and it is the one
// that path names.
bool StillNamed(int fd, const std::string& path) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

class PosixBackend : public Backend {
 public:
  Outcome OpenRead(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    int fd = posix::OpenSteady(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return OutcomeOf(errno);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return Outcome::kFailed;
    }
    *file = std::make_unique<PosixReadableFile>(fd);
    return Outcome::kOk;
  }

  Outcome OpenWrite(const std::string& path, WriteMode mode,
                    std::unique_ptr<WritableFile>* file) override {
    int fd = -1;
    if (mode == WriteMode::kExclusive || mode == WriteMode::kPrivate) {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  mode == WriteMode::kPrivate ? 0600 : 0666);
      if (fd < 0) return OutcomeOf(errno);
    } else {
      Outcome opened = OpenToChange(path, mode == WriteMode::kAppend, 0666, &fd);
      if (opened != Outcome::kOk) return opened;
      if (mode == WriteMode::kTruncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return Outcome::kFailed;
      }
    }
    *file = std::make_unique<PosixWritableFile>(fd);
    return Outcome::kOk;
  }

  // A file that this creates cannot be more open than model even before it takes model's
  // shape: its creation mode is model's. Taking the shape may fail short of root (another
  // owner, another group); the file then stays as the creation left it, no more open.
  Outcome OpenAppendLike(const std::string& path, const std::string& model,
                         std::unique_ptr<WritableFile>* file) override {
    struct stat shape;
    if (::stat(model.c_str(), &shape) != 0) return OutcomeOf(errno);
    int fd = -1;
    Outcome opened = OpenToChange(path, true, shape.st_mode & 0666, &fd);
    if (opened != Outcome::kOk) return opened;
    posix::TakeShape(fd, shape, model);
    *file = std::make_unique<PosixWritableFile>(fd);
    return Outcome::kOk;
  }

  std::optional<FileInfo> Stat(const std::string& path) override {
    struct stat info;
    if (posix::StatSteady(path, &info) != 0) {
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
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
  }

  Outcome MakeDirectory(const std::string& path, DirectoryAccess access) override {
    mode_t mode = access == DirectoryAccess::kOwnerOnly ? 0700 : 0777;
    return ::mkdir(path.c_str(), mode) == 0 ? Outcome::kOk : OutcomeOf(errno);
  }

  // A file whose owner has no write bit is kept, as Windows keeps a read-only file.
  Outcome Remove(const std::string& path) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & S_IWUSR) == 0) {
      return Outcome::kReadOnly;
    }
    return ::unlink(path.c_str()) == 0 ? Outcome::kOk : OutcomeOf(errno);
  }

  Outcome Rename(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return Outcome::kOk;
    }
    if (errno != EINVAL) return OutcomeOf(errno);
    // The file system cannot refuse to replace by itself: test first, then move.
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0) return Outcome::kExists;
    return ::rename(from.c_str(), to.c_str()) == 0 ? Outcome::kOk : OutcomeOf(errno);
  }

  // The swap file takes the target's shape on its descriptor before the rename, so that the
  // file at to is never, even for a moment, more open than it was.
  Outcome Replace(const std::string& from, const std::string& to) override {
    struct stat target;
    bool exists = posix::StatSteady(to, &target) == 0 && S_ISREG(target.st_mode);
    if (exists && posix::ReadOnly(target, to)) return Outcome::kReadOnly;
    int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return OutcomeOf(errno);
    bool shaped =
        exists ? posix::TakeShape(fd, target, to) : ::fchmod(fd, posix::NewFileMode()) == 0;
    bool synced = shaped && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return Outcome::kFailed;
    if (::rename(from.c_str(), to.c_str()) != 0) return OutcomeOf(errno);
    // The rename itself is durable only once its directory is.
    SyncPath(ParentOf(to), O_RDONLY | O_DIRECTORY);
    return Outcome::kOk;
  }

  std::optional<bool> IsReadOnly(const std::string& path) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return posix::ReadOnly(info, path);
  }

  Outcome Lock(const std::string& path, const std::string& guarded, int timeout_ms,
               std::unique_ptr<FileLock>* lock) override {
    for (int attempt = 0;; ++attempt) {
      int fd = -1;
      Outcome opened = OpenLockFile(path, guarded, &fd);
      if (opened != Outcome::kOk) return opened;
      int error = posix::LockWithin(fd, timeout_ms);
      if (error != 0) {
        ::close(fd);
        return error == EAGAIN ? Outcome::kExists : Outcome::kFailed;
      }
      // Removed from its name while this waited: whoever comes now locks the file at the
      // name, so that one must be locked here too.
      if (StillNamed(fd, path) || attempt == kLockReopens) {
        *lock = std::make_unique<PosixFileLock>(fd);
        return Outcome::kOk;
      }
      ::close(fd);
    }
  }

  Outcome RemoveLockFile(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OutcomeOf(errno);
    struct stat info;
    Outcome removed = Outcome::kFailed;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      int error = posix::LockWithin(fd, 0);
      if (error == EAGAIN) {
        removed = Outcome::kExists;
      } else if (error == 0 && StillNamed(fd, path) && ::unlink(path.c_str()) == 0) {
        removed = Outcome::kOk;
      }
    }
    ::close(fd);
    return removed;
  }

  std::optional<char> LastByte(const std::string& path) override {
    int fd = posix::OpenSteady(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info;
    char byte = 0;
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
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string("/");
  }

  std::string ExecutablePath() override {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }

  LocalTime Now() override {
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm parts;
    ::localtime_r(&now.tv_sec, &parts);
    return LocalTime{
        parts.tm_year + 1900, parts.tm_mon + 1,          parts.tm_mday, parts.tm_hour, parts.tm_min,
        parts.tm_sec,         int(now.tv_nsec / 1000000)};
  }

  // Starts the program in a grandchild and lets the child end at once, so that the program
  // is adopted by init and never waits as a zombie of ours. A pipe that closes on exec
  // carries the error of a failed exec back. A POSIX host has no window style.
  Outcome Spawn(const std::string& path, int /*window_style*/) override {
    int pipe_fds[2];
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
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int exec_error = 0;
    ssize_t got;
    while ((got = ::read(pipe_fds[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    ::close(pipe_fds[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Outcome::kFailed;
    return got > 0 ? OutcomeOf(exec_error) : Outcome::kOk;
  }

  std::optional<Ownership> OwnershipOf(const std::string& path) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return OwnershipFrom(info);
  }

  std::optional<std::string> RealPath(const std::string& path) override {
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
    if (fd < 0) return errno == ENOENT ? Outcome::kNotFound : Outcome::kFailed;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return Outcome::kFailed;
    }
    *owner = OwnershipFrom(info);
    *file = std::make_unique<PosixReadableFile>(fd);
    return Outcome::kOk;
  }

  Account CurrentAccount() override {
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
    if (!known || !listed) return Membership::kNone;
    bool member = account.pw_gid == group;
    bool others = false;
    for (char** name = record.gr_mem; *name != nullptr; ++name) {
      (std::string_view(*name) == account.pw_name ? member : others) = true;
    }
    if (!member) return Membership::kNone;
    return others || OthersHavePrimaryGroup(user, group) ? Membership::kMember
                                                         : Membership::kSoleMember;
  }
};

}  // namespace

Backend* HostBackend() {
  static PosixBackend backend;
  return &backend;
}

}  // namespace platform
