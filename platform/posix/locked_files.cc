#include "platform/posix/locked_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptors.h"
#include "platform/posix/file_shape.h"
#include "platform/posix/lock_wait.h"
#include "platform/posix/vanishing.h"

namespace platform::posix {
namespace {

FileId IdOf(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Outcome LockOutcome(int error) {
  if (error == 0) return Outcome::kOk;
  return error == EAGAIN ? Outcome::kExists : Outcome::kFailed;
}

// A folder held open, so that names in it are reached relative to it rather than through
// the whole path again, and the last name of a path in it.
struct Place {
  int folder = -1;
  std::string name;
};

// Opens the folder of the host path path. folder is -1 when it cannot be opened.
Place PlaceOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  Place place;
  place.name = slash == std::string::npos ? path : path.substr(slash + 1);
  place.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return place;
}

// True when the open file fd has a name, and name in folder (not followed) is that file.
bool StillNamed(int fd, int folder, const std::string& name) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named);
}

// A reader of the open file fd's content from its first byte, through a descriptor of its own
// that shares fd's open file.
std::unique_ptr<ReadableFile> ContentOf(int fd) {
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  auto reader = std::make_unique<PosixReadableFile>(copy);
  if (!reader->Rewind()) return nullptr;
  return reader;
}

// The lock of a file of ours, on a descriptor opened for writing: write locks need one.
class PosixFileLock : public FileLock {
 public:
  PosixFileLock(int fd, FileId id) : fd_(fd), id_(id) {}
  ~PosixFileLock() override { ::close(fd_); }

  FileId Id() const override { return id_; }

  Outcome Acquire(int timeout_ms) override { return LockOutcome(LockWithin(fd_, timeout_ms)); }

  bool IsAt(const std::string& path) override {
    struct stat held, named;
    return ::fstat(fd_, &held) == 0 && held.st_nlink > 0 && StatSteady(path, &named) == 0 &&
           SameFile(held, named);
  }

 protected:
  int fd() const { return fd_; }

 private:
  int fd_;
  FileId id_;
};

class PosixSwapFile : public SwapFile {
 public:
  // fd is the new file, locked; place is where it lies.
  PosixSwapFile(int fd, FileId id, Place place) : lock_(fd, id), fd_(fd), place_(place) {}
  ~PosixSwapFile() override { ::close(place_.folder); }

  FileId Id() const override { return lock_.Id(); }
  Outcome Acquire(int timeout_ms) override { return lock_.Acquire(timeout_ms); }
  bool IsAt(const std::string& path) override { return lock_.IsAt(path); }

  std::unique_ptr<WritableFile> Writer() override {
    int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixWritableFile>(fd, false);
  }

  // The copy shares the writer's offset: it is read from the start once writing is done,
  // which leaves the offset at the end again for whatever is written after.
  std::unique_ptr<ReadableFile> Reader() override { return ContentOf(fd_); }

  Outcome MoveOver(const std::string& to) override {
    struct stat target;
    bool exists = StatSteady(to, &target) == 0 && S_ISREG(target.st_mode);
    if (exists && ReadOnly(target, to)) return Outcome::kReadOnly;
    bool shaped = exists ? TakeShape(fd_, target, to) : ::fchmod(fd_, NewFileMode()) == 0;
    if (!shaped) return Outcome::kFailed;
    if (::fsync(fd_) != 0) {
      NoteError(errno);
      return Outcome::kFailed;
    }
    Place destination = PlaceOf(to);
    if (destination.folder < 0) return OutcomeOf(errno);
    // Checked last, just before the move: nobody may have put another file at our name.
    if (!StillNamed(fd_, place_.folder, place_.name) ||
        ::renameat(place_.folder, place_.name.c_str(), destination.folder,
                   destination.name.c_str()) != 0) {
      int error = errno;
      ::close(destination.folder);
      if (!StillNamed(fd_, place_.folder, place_.name)) return Outcome::kFailed;
      NoteError(error);
      return OutcomeOf(error);
    }
    // The move itself is durable only once its folder is.
    bool durable = ::fsync(destination.folder) == 0;
    if (!durable) NoteError(errno);
    ::close(place_.folder);
    place_ = destination;
    return durable ? Outcome::kOk : Outcome::kNotDurable;
  }

  Outcome Remove() override {
    if (!StillNamed(fd_, place_.folder, place_.name)) return Outcome::kFailed;
    return ::unlinkat(place_.folder, place_.name.c_str(), 0) == 0 ? Outcome::kOk : OutcomeOf(errno);
  }

 private:
  PosixFileLock lock_;  // owns fd_
  int fd_;
  Place place_;
};

}  // namespace

Ownership OwnershipFrom(const struct stat& info) {
  return Ownership{info.st_uid, info.st_gid, static_cast<std::uint32_t>(info.st_mode & 07777),
                   S_ISLNK(info.st_mode)};
}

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

Outcome OpenToChange(const std::string& path, bool append, bool create, mode_t mode, int* fd,
                     bool* created) {
  // O_NONBLOCK keeps a FIFO at the name from holding the open; a plain file is written the
  // same either way.
  int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
  bool made = false;
  *fd = OpenSteady(path, flags);
  if (*fd < 0 && errno == ENOENT && create) {
    *fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
    made = *fd >= 0;
    if (*fd < 0 && errno == EEXIST) {
      // Made by another process meanwhile, or a link that leads nowhere, which is followed
      // as the family's programs follow it.
      *fd = ::open(path.c_str(), flags);
      if (*fd < 0 && errno == ENOENT) {
        *fd = ::open(path.c_str(), flags | O_CREAT, mode);
        made = *fd >= 0;
      }
    }
  }
  if (created != nullptr) *created = made;
  if (*fd < 0) {
    int error = errno;
    NoteError(error);
    struct stat info;
    bool file_there = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return (error == EACCES || error == EROFS) && file_there ? Outcome::kReadOnly
                                                             : OutcomeOf(error);
  }
  struct stat info;
  if (::fstat(*fd, &info) != 0 || (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)) {
    ::close(*fd);
    *fd = -1;
    return Outcome::kReadOnly;
  }
  return Outcome::kOk;
}

Outcome OpenLock(const std::string& path, bool create, bool* created,
                 std::unique_ptr<FileLock>* lock) {
  int fd = -1;
  Outcome opened = OpenToChange(path, false, create, 0666, &fd, created);
  if (opened != Outcome::kOk) return opened;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Outcome::kFailed;
  }
  *lock = std::make_unique<PosixFileLock>(fd, IdOf(info));
  return Outcome::kOk;
}

Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap) {
  Place place = PlaceOf(path);
  if (place.folder < 0) return OutcomeOf(errno);
  int fd = ::openat(place.folder, place.name.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    int error = errno;
    NoteError(error);
    if (fd >= 0) ::close(fd);
    ::close(place.folder);
    return OutcomeOf(error);
  }
  // Nobody else can hold the lock of a file this new but a clean-swaps that found it at
  // once; that one removes it, and the caller takes another name, also when it has removed
  // it already and let go. A file system without locks keeps the file unlocked, which
  // clean-swaps then never removes.
  if (LockWithin(fd, 0) == EAGAIN || !StillNamed(fd, place.folder, place.name)) {
    ::close(fd);
    ::close(place.folder);
    return Outcome::kExists;
  }
  *swap = std::make_unique<PosixSwapFile>(fd, IdOf(info), place);
  return Outcome::kOk;
}

Outcome RemoveUnused(const std::string& path, const Settle& settle) {
  Place place = PlaceOf(path);
  if (place.folder < 0) return OutcomeOf(errno);
  Outcome removed = Outcome::kFailed;
  int fd = ::openat(place.folder, place.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info;
  if (fd < 0) {
    removed = errno == ENOENT ? Outcome::kNotFound : Outcome::kFailed;
  } else if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1) {
    Outcome locked = LockOutcome(LockWithin(fd, 0));
    if (locked != Outcome::kOk) {
      removed = locked;
    } else if ((!settle || settle(ContentOf(fd), OwnershipFrom(info))) &&
               StillNamed(fd, place.folder, place.name) &&
               ::unlinkat(place.folder, place.name.c_str(), 0) == 0) {
      removed = Outcome::kOk;
    }
  }
  if (fd >= 0) ::close(fd);
  ::close(place.folder);
  return removed;
}

}  // namespace platform::posix
