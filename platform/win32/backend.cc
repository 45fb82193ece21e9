// The backend of a Windows host: the Win32 API with UTF-16 paths (see wide_text.h for how
// the system's bytes become UTF-16). Files are opened shared for reading, writing and
// deleting, so that other programs of the family can open, rename and replace them while
// we hold them, as Windows programs expect.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// How long a replace waits for another program to let go of the file it replaces.
constexpr ULONGLONG kSharingWaitMs = 10000;

Outcome OutcomeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return Outcome::kNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
      return Outcome::kExists;
    case ERROR_NOT_SAME_DEVICE:
      return Outcome::kCrossDevice;
    default:
      return Outcome::kFailed;
  }
}

Outcome LastOutcome() { return OutcomeOf(::GetLastError()); }

bool IsSharingError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition) {
  return ::CreateFileW(WideFromBytes(path).c_str(), access, kShareAll, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The read-only attribute of the plain file at path; nullopt when no plain file is there.
std::optional<bool> ReadOnlyAttribute(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(WideFromBytes(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

class Win32ReadableFile : public ReadableFile {
 public:
  explicit Win32ReadableFile(HANDLE handle) : handle_(handle) {}
  ~Win32ReadableFile() override { ::CloseHandle(handle_); }

  std::optional<std::size_t> Read(char* buf, std::size_t n) override {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (!::ReadFile(handle_, buf, want, &got, nullptr)) return std::nullopt;
    return static_cast<std::size_t>(got);
  }

  bool Rewind() override {
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) != 0;
  }

  bool Seek(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return to.QuadPart >= 0 && ::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
  }

 private:
  HANDLE handle_;
};

class Win32WritableFile : public WritableFile {
 public:
  explicit Win32WritableFile(HANDLE handle) : handle_(handle) {}
  ~Win32WritableFile() override { Close(); }

  bool Append(std::string_view data) override {
    while (!data.empty()) {
      DWORD put = 0;
      DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
      if (!::WriteFile(handle_, data.data(), want, &put, nullptr) || put == 0) return false;
      data.remove_prefix(put);
    }
    return true;
  }

  bool Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    bool closed = ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Byte-range locks on Windows are mandatory: a locked range cannot be read or written
// through any other handle. So the lock covers one byte far past any content that a file
// of ours will ever have; every process of ours locks that same byte, and whoever reads
// the file's content is never stopped.
constexpr DWORD kLockOffsetHigh = 0x40000000;

class Win32FileLock : public FileLock {
 public:
  explicit Win32FileLock(HANDLE handle) : handle_(handle) {}
  ~Win32FileLock() override {
    OVERLAPPED at = {};
    at.OffsetHigh = kLockOffsetHigh;
    ::UnlockFileEx(handle_, 0, 1, 0, &at);
    ::CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// A file time (100 ns steps since 1601, UTC) in seconds since 1970.
std::int64_t UnixSeconds(const FILETIME& time) {
  std::int64_t ticks =
      static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  return ticks / 10000000 - 11644473600LL;
}

// The layout of FILE_RENAME_INFO with its Flags, which older headers lack.
struct RenameInfo {
  DWORD flags;
  HANDLE root_directory;
  DWORD name_bytes;
  WCHAR name[1];
};

// Renames the open file over target with POSIX semantics. False when the system or the
// file system does not offer them, or refuses.
bool ReplaceByHandle(HANDLE file, const std::wstring& target) {
  constexpr DWORD kReplaceIfExists = 0x1;
  constexpr DWORD kPosixSemantics = 0x2;
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  std::wstring full(32768, L'\0');
  DWORD length =
      ::GetFullPathNameW(target.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return false;
  std::vector<char> buffer(sizeof(RenameInfo) + length * sizeof(WCHAR));
  auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
  info->flags = kReplaceIfExists | kPosixSemantics;
  info->root_directory = nullptr;
  info->name_bytes = length * sizeof(WCHAR);
  std::copy(full.data(), full.data() + length,
            reinterpret_cast<WCHAR*>(buffer.data() + offsetof(RenameInfo, name)));
  return ::SetFileInformationByHandle(file, kRenameInfoEx, info,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// Windows runs a batch file through the command interpreter even when it is named as the
// program; a program of ours never starts one.
bool IsBatchFile(const std::string& path) {
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos) {
    return false;
  }
  std::string extension = path.substr(dot);
  for (char& c : extension) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return extension == ".BAT" || extension == ".CMD";
}

class Win32Backend : public Backend {
 public:
  Outcome OpenRead(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    HANDLE handle = OpenHandle(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return LastOutcome();
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return Outcome::kFailed;
    }
    *file = std::make_unique<Win32ReadableFile>(handle);
    return Outcome::kOk;
  }

  Outcome OpenWrite(const std::string& path, WriteMode mode,
                    std::unique_ptr<WritableFile>* file) override {
    // Windows refuses to write a read-only file by itself, but not every host that runs
    // Windows programs does (Wine as root): the attribute is looked at first.
    bool changes_a_file = mode == WriteMode::kTruncate || mode == WriteMode::kAppend;
    if (changes_a_file && ReadOnlyAttribute(path).value_or(false)) return Outcome::kReadOnly;
    DWORD access = GENERIC_WRITE;
    DWORD disposition = CREATE_ALWAYS;
    switch (mode) {
      case WriteMode::kTruncate:
        break;
      case WriteMode::kAppend:
        // Append-only access makes every write land at the file's current end, also when
        // another program appends at the same time.
        access = FILE_APPEND_DATA | SYNCHRONIZE;
        disposition = OPEN_ALWAYS;
        break;
      case WriteMode::kExclusive:
      case WriteMode::kPrivate:  // a new file takes the access list its folder hands down
        disposition = CREATE_NEW;
        break;
    }
    HANDLE handle = OpenHandle(path, access, disposition);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      bool read_only = error == ERROR_ACCESS_DENIED && ReadOnlyAttribute(path).value_or(false);
      return read_only ? Outcome::kReadOnly : OutcomeOf(error);
    }
    *file = std::make_unique<Win32WritableFile>(handle);
    return Outcome::kOk;
  }

  // Windows hands a new file the access list of its folder; the family leaves those alone.
  Outcome OpenAppendLike(const std::string& path, const std::string& /*model*/,
                         std::unique_ptr<WritableFile>* file) override {
    return OpenWrite(path, WriteMode::kAppend, file);
  }

  // One directory search on the path itself gives kind, size and the name as stored.
  std::optional<FileInfo> Stat(const std::string& path) override {
    if (HasWildcard(path)) return FileInfo{};
    std::wstring wide = WideFromBytes(path);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, 0);
    DWORD attributes;
    FileInfo result;
    if (search != INVALID_HANDLE_VALUE) {
      ::FindClose(search);
      attributes = found.dwFileAttributes;
      result.size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
      result.modified = UnixSeconds(found.ftLastWriteTime);
      result.stored_name = BytesFromWide(found.cFileName);
    } else {
      // A drive's root ("C:\") is no entry of any directory: ask for its attributes.
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        DWORD error = ::GetLastError();
        bool absent = OutcomeOf(error) == Outcome::kNotFound || error == ERROR_INVALID_NAME ||
                      error == ERROR_DIRECTORY;
        if (absent) return FileInfo{};
        return std::nullopt;
      }
      attributes = data.dwFileAttributes;
      result.modified = UnixSeconds(data.ftLastWriteTime);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      result.kind = FileKind::kDirectory;
      result.size = 0;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      result.kind = FileKind::kOther;
    } else {
      result.kind = FileKind::kFile;
    }
    return result;
  }

  std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override {
    std::string pattern = path;
    if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(WideFromBytes(pattern).c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
      // An empty drive root holds not even "." and "..".
      if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
      return std::nullopt;
    }
    do {
      std::wstring_view name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(BytesFromWide(name));
    } while (::FindNextFileW(search, &found));
    bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(search);
    if (!complete) return std::nullopt;
    return names;
  }

  // The new directory takes the access rules that its folder hands down, whatever access
  // asks: Windows gives every user a TEMP of their own, so nothing here needs kOwnerOnly.
  Outcome MakeDirectory(const std::string& path, DirectoryAccess /*access*/) override {
    return ::CreateDirectoryW(WideFromBytes(path).c_str(), nullptr) ? Outcome::kOk : LastOutcome();
  }

  Outcome Remove(const std::string& path) override {
    if (ReadOnlyAttribute(path).value_or(false)) return Outcome::kReadOnly;  // as under Wine
    return ::DeleteFileW(WideFromBytes(path).c_str()) ? Outcome::kOk : LastOutcome();
  }

  // Without MOVEFILE_REPLACE_EXISTING the move refuses a taken name, and without
  // MOVEFILE_COPY_ALLOWED it refuses another drive, which the caller handles.
  Outcome Rename(const std::string& from, const std::string& to) override {
    return ::MoveFileExW(WideFromBytes(from).c_str(), WideFromBytes(to).c_str(),
                         MOVEFILE_WRITE_THROUGH)
               ? Outcome::kOk
               : LastOutcome();
  }

  // Replaces by the open swap file's handle with POSIX semantics where Windows offers them
  // (Windows 10 on NTFS): then a reader that holds the target open keeps reading the old
  // file and the replace goes through. Elsewhere MoveFileExW refuses while any reader holds
  // the target; such holds end (a program reading a databank, an indexer, a virus scanner),
  // so the replace is tried again, with growing pauses, for up to kSharingWaitMs.
  Outcome Replace(const std::string& from, const std::string& to) override {
    if (ReadOnlyAttribute(to).value_or(false)) return Outcome::kReadOnly;
    HANDLE handle = OpenHandle(from, GENERIC_WRITE | DELETE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return LastOutcome();
    if (!::FlushFileBuffers(handle)) {
      ::CloseHandle(handle);
      return Outcome::kFailed;
    }
    std::wstring wide_to = WideFromBytes(to);
    bool replaced = ReplaceByHandle(handle, wide_to);
    ::CloseHandle(handle);
    if (replaced) return Outcome::kOk;
    std::wstring wide_from = WideFromBytes(from);
    ULONGLONG start = ::GetTickCount64();
    DWORD pause_ms = 1;
    for (;;) {
      if (::MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Outcome::kOk;
      }
      DWORD error = ::GetLastError();
      if (!IsSharingError(error) || ::GetTickCount64() - start >= kSharingWaitMs) {
        return OutcomeOf(error);
      }
      ::Sleep(pause_ms);
      pause_ms = std::min<DWORD>(pause_ms * 2, 500);
    }
  }

  std::optional<bool> IsReadOnly(const std::string& path) override {
    return ReadOnlyAttribute(path);
  }

  // LockFileEx has no time limit of its own short of overlapped I/O, so the wait polls:
  // short pauses at first, for the common short hold, growing to a few milliseconds. (An
  // overlapped wait, which would queue the waiters, was tried: under Wine it granted a
  // second handle the lock that the first still held.) A new lock file takes the access
  // list of its folder, as the files it guards do.
  Outcome Lock(const std::string& path, const std::string& guarded, int timeout_ms,
               std::unique_ptr<FileLock>* lock) override {
    HANDLE handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE,
                               guarded.empty() ? OPEN_EXISTING : OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) return LastOutcome();
    ULONGLONG start = ::GetTickCount64();
    DWORD pause_ms = 0;
    for (;;) {
      OVERLAPPED at = {};
      at.OffsetHigh = kLockOffsetHigh;
      if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        *lock = std::make_unique<Win32FileLock>(handle);
        return Outcome::kOk;
      }
      if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) {
        ::CloseHandle(handle);
        return Outcome::kFailed;
      }
      if (::GetTickCount64() - start >= static_cast<ULONGLONG>(std::max(timeout_ms, 0))) {
        ::CloseHandle(handle);
        return Outcome::kExists;
      }
      ::Sleep(pause_ms);
      pause_ms = pause_ms == 0 ? 1 : std::min<DWORD>(pause_ms * 2, 4);
    }
  }

  std::optional<char> LastByte(const std::string& path) override {
    HANDLE handle = OpenHandle(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size;
    char byte = 0;
    DWORD got = 0;
    OVERLAPPED at = {};
    bool found = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) &&
                 size.QuadPart > 0;
    if (found) {
      at.Offset = static_cast<DWORD>(size.QuadPart - 1);
      at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
      found = ::ReadFile(handle, &byte, 1, &got, &at) && got == 1;
    }
    ::CloseHandle(handle);
    if (!found) return std::nullopt;
    return byte;
  }

  std::optional<std::string> GetEnv(const std::string& name) override {
    std::wstring wide_name = WideFromBytes(name);
    std::wstring value(256, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      DWORD size = static_cast<DWORD>(value.size());
      DWORD got = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
      if (got == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (got < size) {
        value.resize(got);
        return BytesFromWide(value);
      }
      value.resize(got);
    }
  }

  std::string CurrentDirectory() override {
    DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(needed, L'\0');
    DWORD got = ::GetCurrentDirectoryW(needed, directory.data());
    if (got == 0 || got >= needed) return std::string("C:\\");
    directory.resize(got);
    return BytesFromWide(directory);
  }

  std::string ExecutablePath() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      DWORD got = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (got == 0) return std::string();
      if (got < path.size()) {
        path.resize(got);
        return BytesFromWide(path);
      }
      path.resize(path.size() * 2);
    }
  }

  LocalTime Now() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return LocalTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                     now.wMinute, now.wSecond, now.wMilliseconds};
  }

  // The path is the program (lpApplicationName): Windows neither searches for it nor
  // splits it at spaces. The command line holds only the quoted path as the program's own
  // name; a path holds no quote, so quoting it is exact. No handle is inherited.
  Outcome Spawn(const std::string& path, int window_style) override {
    if (path.empty() || path.find('"') != std::string::npos || IsBatchFile(path)) {
      return Outcome::kFailed;
    }
    std::wstring program = WideFromBytes(path);
    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(window_style);
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &started)) {
      return LastOutcome();
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return Outcome::kOk;
  }
};

}  // namespace

Backend* HostBackend() {
  static Win32Backend backend;
  return &backend;
}

}  // namespace platform
