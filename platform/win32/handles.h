// Open files of a Windows host as the backend hands them out: a handle each, owned by the
// object, opened shared for reading, writing and deleting, so that other programs of the
// family can open, rename and replace them while we hold them, as Windows programs expect.
#ifndef PLATFORM_WIN32_HANDLES_H_
#define PLATFORM_WIN32_HANDLES_H_

#include <windows.h>

#include <optional>
#include <string>

#include "platform/backend.h"

namespace platform::win32 {

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The outcome that a Windows error code means.
Outcome OutcomeOf(DWORD error);
// The outcome of the calling thread's last error.
Outcome LastOutcome();

// Notes, for the record of the operation that made the call, the reason that error (a
// Windows error code) gives for a failed call, where it is one that a user can act on.
void NoteError(DWORD error);

// True for the errors that another program's open of a file gives, which end once it lets go.
bool IsSharingError(DWORD error);

// Opens the file at path (UTF-8 bytes) with access, shared with every other program.
HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition);

// The read-only attribute of the plain file at path; nullopt when no plain file is there.
std::optional<bool> ReadOnlyAttribute(const std::string& path);

class Win32ReadableFile : public ReadableFile {
 public:
  explicit Win32ReadableFile(HANDLE handle) : handle_(handle) {}
  ~Win32ReadableFile() override { ::CloseHandle(handle_); }
  std::optional<std::size_t> Read(char* buf, std::size_t n) override;
  bool Rewind() override;
  bool Seek(std::uint64_t offset) override;

 private:
  HANDLE handle_;
};

class Win32WritableFile : public WritableFile {
 public:
  explicit Win32WritableFile(HANDLE handle) : handle_(handle) {}
  ~Win32WritableFile() override { Close(); }
  bool Append(std::string_view data) override;
  bool Close() override;

 private:
  HANDLE handle_;
};

}  // namespace platform::win32

#endif  // PLATFORM_WIN32_HANDLES_H_
