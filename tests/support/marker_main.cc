// The marker program of marker_program.h, for Windows: appends its own file name and the
// window style that its starter asked for ("tool.exe show=1") to "ran" beside itself.
#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

int main() {
  std::wstring self(32768, L'\0');
  DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (length == 0) return 1;
  self.resize(length);
  std::size_t separator = self.find_last_of(L"\\/");
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);
  std::string style = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0
                          ? std::to_string(startup.wShowWindow)
                          : std::string("none");
  std::string line = platform::BytesFromWide(self.substr(separator + 1)) + " show=" + style + "\n";
  std::wstring ran = self.substr(0, separator + 1) + L"ran";
  HANDLE file = ::CreateFileW(ran.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  bool ok = ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == line.size() ? 0 : 1;
}
