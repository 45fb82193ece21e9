#include "platform/console.h"

#ifdef _WIN32
// windows.h comes first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "platform/win32/wide_text.h"
#endif

namespace platform {

#ifdef _WIN32

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Without the wide command line the C library's ANSI arguments are all there is.
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(BytesFromWide(wide[i]));
  ::LocalFree(wide);
  return args;
}

void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

void WriteStandard(std::FILE* stream, std::string_view bytes) {
  HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    return;
  }
  // What the C library holds back must come out first, in its place.
  std::fflush(stream);
  std::wstring text = WideFromBytes(bytes);
  for (std::size_t at = 0; at < text.size();) {
    DWORD written = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 16384));
    if (!::WriteConsoleW(handle, text.data() + at, want, &written, nullptr) || written == 0) break;
    at += written;
  }
}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

void WriteStandard(std::FILE* stream, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

#endif

}  // namespace platform
