// The backend: every call that reaches the operating system, behind one replaceable
// interface. The rest of platform/ turns the system's Windows paths into host paths and
// calls only this. Tests install a wrapper that fails chosen calls or fakes the clock, the
// environment and the program's location.
#ifndef PLATFORM_BACKEND_H_
#define PLATFORM_BACKEND_H_

#include <cstddef>
#include <cstdint>
#include <functional>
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
  kNotDurable,   // done, but the system could not make it durable (its folder's fsync failed)
  kFailed,       // anything else
};

enum class FileKind { kNone, kFile, kDirectory, kOther };

struct FileInfo {
  FileKind kind = FileKind::kNone;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // when its content last changed, in seconds since 1970 (UTC)
  // The last name of the path as the file system stores it, where the file system finds
  // names without regard to case (Windows); empty where the name given is the stored one.
  // Only StatWithStoredName looks for it.
  std::string stored_name;
};

// How a file is opened for writing.
enum class WriteMode {
  kTruncate,   // create or empty
  kAppend,     // create when absent, write at the end
  kExclusive,  // create; kExists when the name is taken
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

// Who a file is, whatever name led to it: two opens of one file (through links, another
// drive, another case) give equal ids.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
};

// A file held open for the exclusive lock of the operating system among processes. The lock
// lies on this open file, not on a name: whoever opens the same file meets it, and only
// whoever may open the file for writing can take it. Destroying the object releases the
// lock; the system releases it too when the process ends, however it ends.
class FileLock {
 public:
  virtual ~FileLock() = default;
  virtual FileId Id() const = 0;
  // Takes the lock, waiting at most timeout_ms milliseconds while another holds it: kOk;
  // kExists when the wait ran out; kFailed when the file system keeps no such locks.
  virtual Outcome Acquire(int timeout_ms) = 0;
  // True when path, its links followed, still leads to this file.
  virtual bool IsAt(const std::string& path) = 0;
};

// A swap file that this process made (Backend::CreateSwap): locked from its creation, and
// reached only through the descriptor it was made with, never by its name again. Destroying
// it releases it and leaves the file where it is.
class SwapFile : public FileLock {
 public:
  // A writer that writes on at the file's end through its own descriptor.
  virtual std::unique_ptr<WritableFile> Writer() = 0;
  // A reader of the file's content from its first byte, through its own descriptor.
  virtual std::unique_ptr<ReadableFile> Reader() = 0;
  // Gives the file the shape of the file at to (its access bits, its owner and group where
  // this process may set them, its access list and extended attributes; a new file's bits
  // where none is there), makes its content durable, checks that its name still holds it,
  // and moves it over to in one atomic step, by names relative to the folders' descriptors;
  // then makes the move durable, or returns kNotDurable when that fails once the move is
  // done. to names the file itself: a link there would be replaced.
  // Changes nothing and returns kReadOnly when to IsReadOnly, kCrossDevice when to lies on
  // another file system, kFailed when its own name no longer holds it or a step fails. Once
  // moved, the lock that this object holds is the lock of the file at to.
  virtual Outcome MoveOver(const std::string& to) = 0;
  // Removes the file from its name, only while the name still holds it.
  virtual Outcome Remove() = 0;
};

// What Backend::RemoveUnused hands the caller before the file goes, while it holds the file's
// lock: the file's content, read from its first byte through the descriptor that was locked
// (never opened again by name), and who owns that file (nullopt on a host that keeps no
// owners). It returns whether the file may go.
using Settle =
    std::function<bool(std::unique_ptr<ReadableFile> content, std::optional<Ownership> owner)>;

// All paths given to a backend are host paths.
class Backend {
 public:
  virtual ~Backend() = default;

  virtual Outcome OpenRead(const std::string& path, std::unique_ptr<ReadableFile>* file) = 0;
  // Opens path for writing. A file that exists and IsReadOnly is neither emptied nor
  // opened: kReadOnly.
  virtual Outcome OpenWrite(const std::string& path, WriteMode mode,
                            std::unique_ptr<WritableFile>* file) = 0;
  // What lies at path; kind kNone when nothing does (a link that leads nowhere is kOther).
  // nullopt when the test itself fails.
  virtual std::optional<FileInfo> Stat(const std::string& path) = 0;
  // Stat with the stored name of the path's last name. Where the file system finds names
  // without regard to case, that takes a search of the directory (on Windows, under Wine
  // above all, many times the cost of the file's attributes), which Stat spares.
  virtual std::optional<FileInfo> StatWithStoredName(const std::string& path) { return Stat(path); }
  // The names in a directory, without "." and "..".
  virtual std::optional<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  virtual Outcome MakeDirectory(const std::string& path, DirectoryAccess access) = 0;
  // Removes the file at path, a link itself and not what it leads to. kReadOnly, with the
  // file kept, for a plain file whose owner may not write it (Windows' read-only attribute).
  virtual Outcome Remove(const std::string& path) = 0;
  // True when a plain file at path may not be changed: its owner may not write it (the
  // POSIX form of Windows' read-only attribute, which binds root too) or this process may
  // not. False for a file that may be changed; nullopt when no plain file is there.
  virtual std::optional<bool> IsReadOnly(const std::string& path) = 0;
  // Opens the file at path for writing, links followed, to hold its lock (see FileLock);
  // with create, makes it when absent, as an append would, and sets *created. The lock is
  // not taken yet. kNotFound when it is absent and create is false, or its folder is;
  // kReadOnly when it IsReadOnly; kFailed when it is no plain file or cannot be opened.
  virtual Outcome OpenLock(const std::string& path, bool create, bool* created,
                           std::unique_ptr<FileLock>* lock) = 0;
  // Creates a swap file at path, exclusively and never through a link, readable and
  // writable by its owner alone, and takes its lock at once. kExists when anything holds
  // the name, or another process locked the new file before this one could.
  virtual Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap) = 0;
  // Removes the file at path, never followed through a link, only when it is a plain file
  // with no other name, its lock could be taken at once, and path still holds the file
  // locked, all while holding that lock: a swap file or old lock file that no process of
  // ours uses. settle, when given, runs first while the lock is held, and the file goes only
  // when it returns true. kOk when removed; kExists when another process holds its lock;
  // kNotFound when nothing is there; kFailed otherwise, and when settle kept the file.
  virtual Outcome RemoveUnused(const std::string& path, const Settle& settle) = 0;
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
  std::optional<FileInfo> Stat(const std::string& path) override { return target_->Stat(path); }
  std::optional<FileInfo> StatWithStoredName(const std::string& path) override {
    return target_->StatWithStoredName(path);
  }
  std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override {
    return target_->ListDirectory(path);
  }
  Outcome MakeDirectory(const std::string& path, DirectoryAccess access) override {
    return target_->MakeDirectory(path, access);
  }
  Outcome Remove(const std::string& path) override { return target_->Remove(path); }
  std::optional<bool> IsReadOnly(const std::string& path) override {
    return target_->IsReadOnly(path);
  }
  Outcome OpenLock(const std::string& path, bool create, bool* created,
                   std::unique_ptr<FileLock>* lock) override {
    return target_->OpenLock(path, create, created, lock);
  }
  Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap) override {
    return target_->CreateSwap(path, swap);
  }
  Outcome RemoveUnused(const std::string& path, const Settle& settle) override {
    return target_->RemoveUnused(path, settle);
  }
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

// Forwards every call to another swap file, so that a test overrides only what it needs.
class SwapFileWrapper : public SwapFile {
 public:
  explicit SwapFileWrapper(std::unique_ptr<SwapFile> target) : target_(std::move(target)) {}

  FileId Id() const override { return target_->Id(); }
  Outcome Acquire(int timeout_ms) override { return target_->Acquire(timeout_ms); }
  bool IsAt(const std::string& path) override { return target_->IsAt(path); }
  std::unique_ptr<WritableFile> Writer() override { return target_->Writer(); }
  std::unique_ptr<ReadableFile> Reader() override { return target_->Reader(); }
  Outcome MoveOver(const std::string& to) override { return target_->MoveOver(to); }
  Outcome Remove() override { return target_->Remove(); }

 private:
  std::unique_ptr<SwapFile> target_;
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
