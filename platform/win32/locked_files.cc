#include "platform/win32/locked_files.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Byte-range locks on Windows are mandatory: a locked range cannot be read or written
// through any other handle. So the lock covers one byte far past any content that a file
// of ours will ever have; every process of ours locks that same byte, and whoever reads or
// writes the file's content is never stopped. (A POSIX host's lock of the whole file covers
// this byte too, should both meet on one share.)
constexpr DWORD kLockOffsetHigh = 0x40000000;

// How long a rename waits for another program to let go of the file it replaces.
constexpr ULONGLONG kSharingWaitMs = 10000;

// Takes the lock byte of the open file without waiting.
bool LockNow(HANDLE handle) {
  OVERLAPPED at = {};
  at.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

std::optional<FileId> IdOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The id of the file that path leads to now; nullopt when none does.
std::optional<FileId> IdAt(const std::string& path) {
  HANDLE handle = ::CreateFileW(WideFromBytes(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileId> id = IdOf(handle);
  ::CloseHandle(handle);
  return id;
}

// True when the open file is a plain file on a disk, neither a folder nor a link.
bool IsPlainFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, info) &&
         (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The layout of FILE_RENAME_INFO with its Flags, which older headers lack. Its first field
// is ReplaceIfExists where the system knows no flags: the flag for that is its first bit.
struct RenameInfo {
  DWORD flags;
  HANDLE root_directory;
  DWORD name_bytes;
  WCHAR name[1];
};

constexpr DWORD kReplaceIfExists = 0x1;
constexpr DWORD kPosixSemantics = 0x2;

// Renames the open file to target by its handle, as the information class and flags say.
// False with the thread's last error set when the system refuses.
bool RenameByHandle(HANDLE file, const std::string& target, FILE_INFO_BY_HANDLE_CLASS kind,
                    DWORD flags) {
  std::wstring wide = WideFromBytes(target);
  std::wstring full(32768, L'\0');
  DWORD length =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return false;
  std::vector<char> buffer(sizeof(RenameInfo) + length * sizeof(WCHAR));
  auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
  info->flags = flags;
  info->root_directory = nullptr;
  info->name_bytes = length * sizeof(WCHAR);
  std::copy(full.data(), full.data() + length,
            reinterpret_cast<WCHAR*>(buffer.data() + offsetof(RenameInfo, name)));
  return ::SetFileInformationByHandle(file, kind, info, static_cast<DWORD>(buffer.size())) != 0;
}

// Renames the open file to target, which must be free.
bool RenameToFreeName(HANDLE file, const std::string& target) {
  return RenameByHandle(file, target, FileRenameInfo, 0);
}

// Where the system cannot replace a file that is held open (without POSIX semantics: Wine,
// FAT, many shares, Windows before 10), and ours always is, held by its guard: the held
// file is renamed aside first, through a handle of its own, and the new one takes the free
// name. For that moment no file has the name, as in the family's own delete and rename; the
// old file keeps its lock, and goes once its last handle does. When the new one cannot take
// the name, the old one goes back. Returns the error that stopped it, or ERROR_SUCCESS.
DWORD ReplaceAside(HANDLE file, const std::string& target) {
  HANDLE old = ::CreateFileW(WideFromBytes(target).c_str(), DELETE | SYNCHRONIZE, kShareAll,
                             nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (old == INVALID_HANDLE_VALUE) return ::GetLastError();
  DWORD error = ERROR_ALREADY_EXISTS;
  for (int n = 1; error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; ++n) {
    error =
        RenameToFreeName(old, target + ".~" + std::to_string(n)) ? ERROR_SUCCESS : ::GetLastError();
  }
  if (error == ERROR_SUCCESS) {
    error = RenameToFreeName(file, target) ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_SUCCESS) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      ::SetFileInformationByHandle(old, FileDispositionInfo, &disposition, sizeof disposition);
    } else {
      RenameToFreeName(old, target);
    }
  }
  ::CloseHandle(old);
  return error;
}

// Renames the open file over target, by its handle: with POSIX semantics where Windows
// offers them (Windows 10 on NTFS), so that whoever holds the target open keeps the old
// file; else a plain replace, which only a target that nobody holds open allows; else aside
// (ReplaceAside). Another program that holds the target open without letting others rename
// it will let go: the move is tried again, with growing pauses, for up to kSharingWaitMs.
Outcome RenameOver(HANDLE file, const std::string& target) {
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  if (RenameByHandle(file, target, kRenameInfoEx, kReplaceIfExists | kPosixSemantics) ||
      RenameByHandle(file, target, FileRenameInfo, kReplaceIfExists)) {
    return Outcome::kOk;
  }
  DWORD error = ::GetLastError();
  ULONGLONG start = ::GetTickCount64();
  DWORD pause_ms = 1;
  while (IsSharingError(error) && ::GetTickCount64() - start < kSharingWaitMs) {
    error = ReplaceAside(file, target);
    if (error == ERROR_SUCCESS) return Outcome::kOk;
    ::Sleep(pause_ms);
    pause_ms = std::min<DWORD>(pause_ms * 2, 500);
  }
  return OutcomeOf(error);
}

// Marks the open file for deletion, by its handle: with POSIX semantics its name goes at
// once, else once the last handle to it closes.
bool DeleteByHandle(HANDLE file) {
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  constexpr DWORD kDelete = 0x1, kPosixSemantics = 0x2;
  DWORD flags = kDelete | kPosixSemantics;
  if (::SetFileInformationByHandle(file, kDispositionInfoEx, &flags, sizeof flags)) return true;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// A second handle to the open file, sharing its position.
HANDLE Duplicate(HANDLE handle) {
  HANDLE copy = nullptr;
  HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

// A reader of the open file's content from its first byte, through a handle of its own.
std::unique_ptr<ReadableFile> ContentOf(HANDLE handle) {
  HANDLE copy = Duplicate(handle);
  if (copy == nullptr) return nullptr;
  auto reader = std::make_unique<Win32ReadableFile>(copy);
  if (!reader->Rewind()) return nullptr;
  return reader;
}

// How long an open waits, at most, for a name that a replace has emptied for a moment.
constexpr int kAsideWaitMs = 100;

// True when a file beside path, named as ReplaceAside names the file it moves aside
// ("<path>.~N"), is locked: another process of ours is replacing the file at path, whose name
// is empty until the new file takes it.
bool ReplaceInFlight(const std::string& path) {
  std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(WideFromBytes(path + ".~*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool in_flight = false;
  do {
    HANDLE aside = OpenHandle(folder + BytesFromWide(found.cFileName), GENERIC_READ, OPEN_EXISTING);
    if (aside == INVALID_HANDLE_VALUE) continue;
    in_flight = !LockNow(aside);
    if (!in_flight) {
      OVERLAPPED at = {};
      at.OffsetHigh = kLockOffsetHigh;
      ::UnlockFileEx(aside, 0, 1, 0, &at);
    }
    ::CloseHandle(aside);
  } while (!in_flight && ::FindNextFileW(search, &found));
  ::FindClose(search);
  return in_flight;
}

class Win32FileLock : public FileLock {
 public:
  Win32FileLock(HANDLE handle, FileId id) : handle_(handle), id_(id) {}
  ~Win32FileLock() override {
    if (locked_) {
      OVERLAPPED at = {};
      at.OffsetHigh = kLockOffsetHigh;
      ::UnlockFileEx(handle_, 0, 1, 0, &at);
    }
    ::CloseHandle(handle_);
  }

  FileId Id() const override { return id_; }

  // LockFileEx has no time limit of its own short of overlapped I/O, so the wait polls:
  // short pauses at first, for the common short hold, growing to a few milliseconds. (An
  // overlapped wait, which would queue the waiters, was tried: under Wine it granted a
  // second handle the lock that the first still held.)
  Outcome Acquire(int timeout_ms) override {
    ULONGLONG start = ::GetTickCount64();
    DWORD pause_ms = 0;
    for (;;) {
      if (LockNow(handle_)) {
        locked_ = true;
        return Outcome::kOk;
      }
      DWORD error = ::GetLastError();
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return Outcome::kFailed;
      if (::GetTickCount64() - start >= static_cast<ULONGLONG>(std::max(timeout_ms, 0))) {
        return Outcome::kExists;
      }
      ::Sleep(pause_ms);
      pause_ms = pause_ms == 0 ? 1 : std::min<DWORD>(pause_ms * 2, 4);
    }
  }

  bool IsAt(const std::string& path) override { return IdAt(path) == id_; }

 private:
  HANDLE handle_;
  FileId id_;
  bool locked_ = false;
};

class Win32SwapFile : public SwapFile {
 public:
  // handle is the new file, locked; path is where it lies.
  Win32SwapFile(HANDLE handle, FileId id, std::string path)
      : lock_(handle, id), handle_(handle), path_(std::move(path)) {}

  FileId Id() const override { return lock_.Id(); }
  Outcome Acquire(int timeout_ms) override { return lock_.Acquire(timeout_ms); }
  bool IsAt(const std::string& path) override { return lock_.IsAt(path); }

  // A duplicate handle shares the file's position: it writes on where the last write ended.
  std::unique_ptr<WritableFile> Writer() override {
    HANDLE copy = Duplicate(handle_);
    if (copy == nullptr) return nullptr;
    return std::make_unique<Win32WritableFile>(copy);
  }

  std::unique_ptr<ReadableFile> Reader() override { return ContentOf(handle_); }

  Outcome MoveOver(const std::string& to) override {
    if (ReadOnlyAttribute(to).value_or(false)) return Outcome::kReadOnly;
    if (!::FlushFileBuffers(handle_)) return Outcome::kFailed;
    HANDLE mover = ForDeleting();
    if (mover == INVALID_HANDLE_VALUE) return LastOutcome();
    Outcome moved = RenameOver(mover, to);
    ::CloseHandle(mover);
    if (moved == Outcome::kOk) path_ = to;
    return moved;
  }

  Outcome Remove() override {
    HANDLE remover = ForDeleting();
    bool removed = remover != INVALID_HANDLE_VALUE && IsAt(path_) && DeleteByHandle(remover);
    if (remover != INVALID_HANDLE_VALUE) ::CloseHandle(remover);
    return removed ? Outcome::kOk : Outcome::kFailed;
  }

 private:
  // A second handle to the same file with the right to rename and delete it, for one step.
  // The held one has no such right: whoever opens the file while it is held, without letting
  // others delete it (as most programs open files), is not refused for it.
  HANDLE ForDeleting() { return ::ReOpenFile(handle_, DELETE | SYNCHRONIZE, kShareAll, 0); }

  Win32FileLock lock_;  // owns handle_
  HANDLE handle_;
  std::string path_;
};

}  // namespace

DWORD WaitOutReplace(const std::string& path, const std::function<DWORD()>& look) {
  DWORD error = look();
  const ULONGLONG deadline = ::GetTickCount64() + kAsideWaitMs;
  while (error == ERROR_FILE_NOT_FOUND && ::GetTickCount64() < deadline) {
    // A replace that ended between the look and the search for the file it moved aside has
    // put the new file at the name by now: one more look finds it.
    const bool in_flight = ReplaceInFlight(path);
    if (in_flight) ::Sleep(1);
    error = look();
    if (!in_flight) break;
  }
  ::SetLastError(error);  // the search for a file moved aside has set another
  return error;
}

HANDLE OpenExisting(const std::string& path, DWORD access) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WaitOutReplace(path, [&] {
    handle = OpenHandle(path, access, OPEN_EXISTING);
    return handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
  });
  return handle;
}

// The lock's handle asks for write access, so that only whoever may write the file can take
// its lock; it shares everything, so that the family's programs still read, write, rename
// and delete the file meanwhile.
Outcome OpenLock(const std::string& path, bool create, bool* created,
                 std::unique_ptr<FileLock>* lock) {
  *created = false;
  if (ReadOnlyAttribute(path).value_or(false)) return Outcome::kReadOnly;
  // A name that another process of ours is replacing aside is absent for a moment: neither
  // "nothing to change" nor a new file of our own is the answer then; the file is.
  HANDLE handle = OpenExisting(path, GENERIC_READ | GENERIC_WRITE);
  DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
  if (error == ERROR_FILE_NOT_FOUND && create) {
    handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    error = ::GetLastError();
    *created = handle != INVALID_HANDLE_VALUE && error != ERROR_ALREADY_EXISTS;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    bool read_only = error == ERROR_ACCESS_DENIED && ReadOnlyAttribute(path).value_or(false);
    return read_only ? Outcome::kReadOnly : OutcomeOf(error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  std::optional<FileId> id = IdOf(handle);
  if (!IsPlainFile(handle, &info) || !id) {
    ::CloseHandle(handle);
    return Outcome::kFailed;
  }
  *lock = std::make_unique<Win32FileLock>(handle, *id);
  return Outcome::kOk;
}

// A new file takes the access list that its folder hands down, as every file of ours does.
Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap) {
  HANDLE handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  if (handle == INVALID_HANDLE_VALUE) return LastOutcome();
  std::optional<FileId> id = IdOf(handle);
  // Nobody else can hold the lock of a file this new but a clean-swaps that found it at once;
  // that one removes it, and the caller takes another name, also when it has marked it for
  // removal already and let go.
  if (!id || !LockNow(handle) || IdAt(path) != id) {
    ::CloseHandle(handle);
    return Outcome::kExists;
  }
  *swap = std::make_unique<Win32SwapFile>(handle, *id, path);
  return Outcome::kOk;
}

Outcome RemoveUnused(const std::string& path, const Settle& settle) {
  HANDLE handle =
      ::CreateFileW(WideFromBytes(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastOutcome();
  BY_HANDLE_FILE_INFORMATION info;
  Outcome removed = Outcome::kFailed;
  if (IsPlainFile(handle, &info) && info.nNumberOfLinks == 1) {
    if (!LockNow(handle)) {
      removed = ::GetLastError() == ERROR_LOCK_VIOLATION ? Outcome::kExists : Outcome::kFailed;
    } else if ((!settle || settle(ContentOf(handle), std::nullopt)) && DeleteByHandle(handle)) {
      removed = Outcome::kOk;
    }
  }
  ::CloseHandle(handle);
  return removed;
}

}  // namespace platform::win32
