// The backend: every call that reaches the operating system, behind one replaceable
// interface. The rest of platform/ turns the system's Windows paths into host paths and
// calls only this. Tests install a wrapper that fails chosen calls or fakes the clock, the
// environment and the program's location.
#ifndef PLATFORM_BACKEND_H_
#define PLATFORM_BACKEND_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a backend call ended, where the caller needs to know why it failed.
enum class Outcome {
  kOk,
  kNotFound,     // the file or one of its directories does not exist
  kExists,       // the target name is taken
  kCrossDevice,  // a rename between two file systems
  kReadOnly,     // the file may not be changed (see Backend::IsReadOnly)
  kFailed,       // anything else
};

enum class FileKind { kNone, kFile, kDirectory, kOther };

struct FileInfo {
  FileKind kind = FileKind::kNone;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // when its content last changed, in seconds since 1970 (UTC)
  // The last name of the path as the file system stores it, where the file system finds
  // names without regard to case (Windows); empty where the name given is the stored one.
  std::string stored_name;
};

// How a file is opened for writing.
enum class WriteMode {
  kTruncate,   // create or empty
  kAppend,     // create when absent, write at the end
  kExclusive,  // create; kExists when the name is taken
  kPrivate,    // as kExclusive, readable and writable by its owner alone: a swap file, which
               // takes the shape of the file it replaces only when it replaces it
};

// Who may enter a new directory.
enum class DirectoryAccess {
  kShared,     // as the process's file-creation mask allows
  kOwnerOnly,  // its owner alone (mode 0700 on a POSIX host)
};

// Who owns a file and who may change it, as a POSIX host records it.
struct Ownership {
  std::uint32_t user = 0;   // the owner's user id
  std::uint32_t group = 0;  // the group's id
  std::uint32_t mode = 0;   // the permission bits and the sticky bit (01000)
  bool is_link = false;     // a symbolic link, looked at itself
};

// The user that this process acts for.
struct Account {
  std::uint32_t user = 0;             // the effective user id
  std::vector<std::uint32_t> groups;  // the effective group and every supplementary group
};

// How a user belongs to a group.
enum class Membership {
  kNone,
  kMember,
  kSoleMember,  // the user's own group: their primary group, naming no other member
};

// Local wall-clock time.
struct LocalTime {
  int year = 2000;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to n bytes into buf. Returns the count read, 0 at the end, nullopt on an error.
  virtual std::optional<std::size_t> Read(char* buf, std::size_t n) = 0;
  // Makes the next Read start at the file's first byte. Returns false on an error.
  virtual bool Rewind() = 0;
  // Makes the next Read start at byte offset, which lies within the file. Returns false on
  // an error. By default the file is read again from its first byte up to offset, for a
  // reader that cannot move otherwise.
  virtual bool Seek(std::uint64_t offset);
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all of data at the file's end. Returns false when not all of it was written.
  virtual bool Append(std::string_view data) = 0;
  // Releases the file. Returns false when the system reports an error on closing.
  virtual bool Close() = 0;
};

// An exclusive lock of the operating system on one file, held among processes. Destroying
// it releases the lock; the system releases it too when the process ends, however it ends.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// All paths given to a backend are host paths.
class Backend {
 public:
  virtual ~Backend() = default;

  virtual Outcome OpenRead(const std::string& path, std::unique_ptr<ReadableFile>* file) = 0;
  // Opens path for writing. A file that exists and IsReadOnly is neither emptied nor
  // opened: kReadOnly.
  virtual Outcome OpenWrite(const std::string& path, WriteMode mode,
                            std::unique_ptr<WritableFile>* file) = 0;
  // Opens path for appending, as OpenWrite with kAppend, and gives the file the shape of the
  // file at model (see Replace). A file that this creates has from its first moment no
  // access bit that model lacks.
  virtual Outcome OpenAppendLike(const std::string& path, const std::string& model,
                                 std::unique_ptr<WritableFile>* file) = 0;
  // What lies at path; kind kNone when nothing does (a link that leads nowhere is kOther).
  // nullopt when the test itself fails.
  virtual std::optional<FileInfo> Stat(const std::string& path) = 0;
  // The names in a directory, without "." and "..".
  virtual std::optional<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  virtual Outcome MakeDirectory(const std::string& path, DirectoryAccess access) = 0;
  // Removes the file at path, a link itself and not what it leads to. kReadOnly, with the
  // file kept, for a plain file whose owner may not write it (Windows' read-only attribute).
  virtual Outcome Remove(const std::string& path) = 0;
  // Moves a file to a name that must be free: kExists when to is taken. Never replaces.
  virtual Outcome Rename(const std::string& from, const std::string& to) = 0;
  // Makes from's content durable, gives it the shape of the file at to (its access bits,
  // its owner and group where this process may set them, its access list and extended
  // attributes), then moves it over to in one atomic step. kReadOnly, with nothing changed,
  // when to IsReadOnly. to names the file itself: a link there would be replaced.
  virtual Outcome Replace(const std::string& from, const std::string& to) = 0;
  // True when a plain file at path may not be changed: its owner may not write it (the
  // POSIX form of Windows' read-only attribute, which binds root too) or this process may
  // not. False for a file that may be changed; nullopt when no plain file is there.
  virtual std::optional<bool> IsReadOnly(const std::string& path) = 0;
  // Takes an exclusive lock on the lock file at path and waits for it at most timeout_ms
  // milliseconds while another process holds it. The lock file is never followed through a
  // link and must be a plain file. When absent it is created in the shape of the file at
  // guarded (its read and write bits, owner and group), so that whoever may change that file
  // may take its lock; an existing lock file narrower than guarded is widened where this
  // process may. With guarded empty no lock file is created. kOk with *lock set when taken;
  // kExists when the wait ran out; kNotFound or kFailed when the lock file cannot be opened
  // or locked at all. A lock file that loses its name while this waits for it (RemoveLockFile)
  // is let go, and the one at the name now is locked instead.
  virtual Outcome Lock(const std::string& path, const std::string& guarded, int timeout_ms,
                       std::unique_ptr<FileLock>* lock) = 0;
  // Removes the lock file at path while holding its lock, and only while the file locked is
  // still the one at the name: kOk when removed; kExists when another process holds it;
  // kNotFound when nothing is there; kFailed when it is no plain file or cannot be removed,
  // and on a host where an open file cannot lose its name (Windows), which keeps them.
  virtual Outcome RemoveLockFile(const std::string& /*path*/) { return Outcome::kFailed; }
  // The last byte of the plain file at path; nullopt when it is empty or absent, or cannot
  // be read.
  virtual std::optional<char> LastByte(const std::string& path) = 0;

  // The variable's value; nullopt when it is not set.
  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
  virtual std::string CurrentDirectory() = 0;
  // The absolute host path of the running program's executable.
  virtual std::string ExecutablePath() = 0;
  virtual LocalTime Now() = 0;
  // Starts the executable at path with no arguments and does not wait for it. The window
  // style (the values of Windows' ShowWindow) is handed to the program where the system
  // has such a thing, and ignored elsewhere.
  virtual Outcome Spawn(const std::string& path, int window_style) = 0;

  // Owners and access bits. A host that keeps none (Windows rules access by lists of its
  // own, which the family leaves alone) keeps these answers: nothing known.

  // The ownership of what lies at path itself, a link not followed; nullopt when nothing
  // lies there or it cannot be told.
  virtual std::optional<Ownership> OwnershipOf(const std::string& /*path*/) { return std::nullopt; }
  // The absolute path that path leads to, every link, "." and ".." resolved; nullopt when it
  // leads nowhere.
  virtual std::optional<std::string> RealPath(const std::string& /*path*/) { return std::nullopt; }
  virtual Account CurrentAccount() { return Account{}; }
  virtual Membership MembershipOf(std::uint32_t /*user*/, std::uint32_t /*group*/) {
    return Membership::kNone;
  }
  // Opens the plain file at path for reading without following a link at its last name,
  // and gives its ownership as the opened file itself tells it, so that what was judged is
  // what is read. kNotFound when nothing is there; kFailed for a link, a directory or
  // anything else that is not a plain file, and on a host that keeps no owners.
  virtual Outcome OpenReadOwned(const std::string& /*path*/, Ownership* /*owner*/,
                                std::unique_ptr<ReadableFile>* /*file*/) {
    return Outcome::kFailed;
  }
};

// Forwards every call to another backend, so that a test overrides only what it needs.
class BackendWrapper : public Backend {
 public:
  explicit BackendWrapper(Backend* target) : target_(target) {}

  Outcome OpenRead(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    return target_->OpenRead(path, file);
  }
  Outcome OpenWrite(const std::string& path, WriteMode mode,
                    std::unique_ptr<WritableFile>* file) override {
    return target_->OpenWrite(path, mode, file);
  }
  Outcome OpenAppendLike(const std::string& path, const std::string& model,
                         std::unique_ptr<WritableFile>* file) override {
    return target_->OpenAppendLike(path, model, file);
  }
  std::optional<FileInfo> Stat(const std::string& path) override { return target_->Stat(path); }
  std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override {
    return target_->ListDirectory(path);
  }
  Outcome MakeDirectory(const std::string& path, DirectoryAccess access) override {
    return target_->MakeDirectory(path, access);
  }
  Outcome Remove(const std::string& path) override { return target_->Remove(path); }
  Outcome Rename(const std::string& from, const std::string& to) override {
    return target_->Rename(from, to);
  }
  Outcome Replace(const std::string& from, const std::string& to) override {
    return target_->Replace(from, to);
  }
  std::optional<bool> IsReadOnly(const std::string& path) override {
    return target_->IsReadOnly(path);
  }
  Outcome Lock(const std::string& path, const std::string& guarded, int timeout_ms,
               std::unique_ptr<FileLock>* lock) override {
    return target_->Lock(path, guarded, timeout_ms, lock);
  }
  Outcome RemoveLockFile(const std::string& path) override { return target_->RemoveLockFile(path); }
  std::optional<char> LastByte(const std::string& path) override { return target_->LastByte(path); }
  std::optional<std::string> GetEnv(const std::string& name) override {
    return target_->GetEnv(name);
  }
  std::string CurrentDirectory() override { return target_->CurrentDirectory(); }
  std::string ExecutablePath() override { return target_->ExecutablePath(); }
  LocalTime Now() override { return target_->Now(); }
  Outcome Spawn(const std::string& path, int window_style) override {
    return target_->Spawn(path, window_style);
  }
  std::optional<Ownership> OwnershipOf(const std::string& path) override {
    return target_->OwnershipOf(path);
  }
  std::optional<std::string> RealPath(const std::string& path) override {
    return target_->RealPath(path);
  }
  Account CurrentAccount() override { return target_->CurrentAccount(); }
  Membership MembershipOf(std::uint32_t user, std::uint32_t group) override {
    return target_->MembershipOf(user, group);
  }
  Outcome OpenReadOwned(const std::string& path, Ownership* owner,
                        std::unique_ptr<ReadableFile>* file) override {
    return target_->OpenReadOwned(path, owner, file);
  }

 protected:
  Backend* target() const { return target_; }

 private:
  Backend* target_;
};

// The backend of the host operating system. Lives for the whole run.
Backend* HostBackend();

// The backend that platform/ calls now: the host's unless one was installed.
Backend& CurrentBackend();

// Makes backend the current one; nullptr restores the host's. The caller keeps ownership
// and must keep it alive while it is installed.
void InstallBackend(Backend* backend);

}  // namespace platform

#endif  // PLATFORM_BACKEND_H_
