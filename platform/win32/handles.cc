/*
 * Turns Windows error codes into the backend's outcomes and noted causes, and wraps one shared
 * handle per open file. OpenHandle opens the handles that the reader and writer below take over;
 * those objects then close them. Read and Append note the cause of a failed call through NoteError
 * before they report it.
 */
#include "platform/win32/handles.h"

#include <algorithm>

#include "platform/last_outcome.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {

// Any code not listed here, ERROR_ACCESS_DENIED among them, means kFailed; callers that want
// kReadOnly check the attribute themselves.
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

// Only these codes record a cause; any other error leaves the record as it was.
void NoteError(DWORD error) {
  constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, which MinGW lacks
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      NoteCause(Cause::kDiskFull);
      break;
    case kDiskQuotaExceeded:
      NoteCause(Cause::kQuota);
      break;
    case ERROR_FILE_TOO_LARGE:
      NoteCause(Cause::kTooLarge);
      break;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
      NoteCause(Cause::kIoError);
      break;
    case ERROR_WRITE_PROTECT:
      NoteCause(Cause::kReadOnlyFileSystem);
      break;
    default:
      break;
  }
}

bool IsSharingError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition) {
  return ::CreateFileW(WideFromBytes(path).c_str(), access, kShareAll, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::optional<bool> ReadOnlyAttribute(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(WideFromBytes(path).c_str());
  // A directory counts as no plain file, so callers' value_or(false) treats it as writable.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<std::size_t> Win32ReadableFile::Read(char* buf, std::size_t n) {
  DWORD got = 0;
  // ReadFile takes a DWORD count, so a request is capped at 1 GiB; the caller gets a short count
  // and reads again, and a count of 0 with success is the end of the file.
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
  if (!::ReadFile(handle_, buf, want, &got, nullptr)) {
    NoteError(::GetLastError());
    return std::nullopt;
  }
  return static_cast<std::size_t>(got);
}

bool Win32ReadableFile::Rewind() {
  LARGE_INTEGER start{};
  return ::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) != 0;
}

bool Win32ReadableFile::Seek(std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  // An offset of 2^63 or more turns negative in the cast and is refused before the system sees it.
  return to.QuadPart >= 0 && ::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
}

bool Win32WritableFile::Append(std::string_view data) {
  while (!data.empty()) {
    DWORD put = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    // A write that moves no byte ends the loop as a failure rather than repeating forever.
    if (!::WriteFile(handle_, data.data(), want, &put, nullptr) || put == 0) {
      NoteError(::GetLastError());
      return false;
    }
    data.remove_prefix(put);
  }
  return true;
}

bool Win32WritableFile::Close() {
  // A second Close, as the destructor makes after an explicit one, finds the handle already gone
  // and returns true.
  if (handle_ == INVALID_HANDLE_VALUE) return true;
  bool closed = ::CloseHandle(handle_) != 0;
  handle_ = INVALID_HANDLE_VALUE;
  return closed;
}

}  // namespace platform::win32
