// The backend of a Windows host: the Win32 API with UTF-16 paths (see wide_text.h for how
// the system's bytes become UTF-16). Files are opened shared (see handles.h).
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/handles.h"
#include "platform/win32/locked_files.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::LastOutcome;
using win32::OpenHandle;
using win32::OutcomeOf;
using win32::ReadOnlyAttribute;
using win32::Win32ReadableFile;
using win32::Win32WritableFile;

bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// A file time (100 ns steps since 1601, UTC) in seconds since 1970.
std::int64_t UnixSeconds(const FILETIME& time) {
  std::int64_t ticks =
      static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  return ticks / 10000000 - 11644473600LL;
}

// What Stat gives of a file's attributes, size and modification time.
FileInfo InfoOf(DWORD attributes, DWORD size_high, DWORD size_low, const FILETIME& modified) {
  FileInfo info;
  info.modified = UnixSeconds(modified);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info.kind = FileKind::kDirectory;
  } else {
    info.kind = (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::kOther : FileKind::kFile;
    info.size = (std::uint64_t{size_high} << 32) | size_low;
  }
  return info;
}

// The entry of path in its directory, found by a search on the path itself, with the name as
// stored; nullopt when the search finds none.
std::optional<FileInfo> Searched(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(WideFromBytes(path).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  FileInfo info = InfoOf(found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow,
                         found.ftLastWriteTime);
  info.stored_name = BytesFromWide(found.cFileName);
  return info;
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

// One look at path's own attributes, without a search of its directory: what Stat gives, in
// info. Returns the Windows error that stopped it, or ERROR_SUCCESS.
DWORD LookAt(const std::string& path, FileInfo* info) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(WideFromBytes(path).c_str(), GetFileExInfoStandard, &data)) {
    return ::GetLastError();
  }
  *info =
      InfoOf(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
  return ERROR_SUCCESS;
}

class Win32Backend : public Backend {
 public:
  Outcome OpenRead(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    HANDLE handle = win32::OpenExisting(path, GENERIC_READ);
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
      case WriteMode::kExclusive:  // a new file takes the access list its folder hands down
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

  // The file's own attributes, without a search of its directory; also while a replace of
  // ours has emptied its name (WaitOutReplace).
  std::optional<FileInfo> Stat(const std::string& path) override {
    if (HasWildcard(path)) return FileInfo{};
    FileInfo info;
    DWORD error = win32::WaitOutReplace(path, [&] { return LookAt(path, &info); });
    if (error == ERROR_SUCCESS) return info;
    bool absent = OutcomeOf(error) == Outcome::kNotFound || error == ERROR_INVALID_NAME ||
                  error == ERROR_DIRECTORY;
    if (absent) return FileInfo{};
    // A file that the system holds open for itself (the page file) refuses even its
    // attributes; the entry of its directory still tells.
    return Searched(path);
  }

  // One directory search on the path itself gives what Stat gives and the name as stored. A
  // drive's root ("C:\") is no entry of any directory: it has its attributes alone.
  std::optional<FileInfo> StatWithStoredName(const std::string& path) override {
    if (HasWildcard(path)) return FileInfo{};
    if (std::optional<FileInfo> found = Searched(path)) return found;
    return Stat(path);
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

  std::optional<bool> IsReadOnly(const std::string& path) override {
    return ReadOnlyAttribute(path);
  }

  Outcome OpenLock(const std::string& path, bool create, bool* created,
                   std::unique_ptr<FileLock>* lock) override {
    return win32::OpenLock(path, create, created, lock);
  }

  Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap) override {
    return win32::CreateSwap(path, swap);
  }

  Outcome RemoveUnused(const std::string& path, const Settle& settle) override {
    return win32::RemoveUnused(path, settle);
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
