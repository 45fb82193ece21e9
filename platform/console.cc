#include "platform/console.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
// windows.h comes first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/win32/wide_text.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// What is known of one standard stream's failures.
struct StreamState {
  bool closed_at_start = false;
  bool failed = false;  // a write failed where the C library keeps no error of its own
  int error = 0;        // the errno of its first failure, 0 for none known
};

StreamState& StateOf(std::FILE* stream) {
  static StreamState states[3];
  return states[stream == stdin ? 0 : stream == stdout ? 1 : 2];
}

// Keeps the errno of the stream's first failure, which says why.
void NoteFailure(std::FILE* stream) {
  StreamState& state = StateOf(stream);
  state.failed = true;
  if (state.error == 0) state.error = errno;
}

bool WriteBytes(std::FILE* stream, std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size()) return true;
  NoteFailure(stream);
  return false;
}

}  // namespace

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

void GuardStandardStreams() {}

bool WriteStandard(std::FILE* stream, std::string_view bytes) {
  HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    return WriteBytes(stream, bytes);
  }
  // What the C library holds back must come out first, in its place.
  std::fflush(stream);
  std::wstring text = WideFromBytes(bytes);
  for (std::size_t at = 0; at < text.size();) {
    DWORD written = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 16384));
    if (!::WriteConsoleW(handle, text.data() + at, want, &written, nullptr) || written == 0) {
      StateOf(stream).failed = true;
      return false;
    }
    at += written;
  }
  return true;
}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

void GuardStandardStreams() {
  for (int number = 0; number <= 2; ++number) {
    if (::fcntl(number, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is this one, those below it being open or held already.
    // Programs started later find it closed, as this one did.
    int held = ::open("/dev/null", (number == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (held >= 0 && held != number) ::close(held);
    StateOf(number == 0 ? stdin : number == 1 ? stdout : stderr).closed_at_start = true;
  }
  struct sigaction current = {};
  if (::sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  // A handler that does nothing, where SIG_IGN would be inherited by every program started.
  struct sigaction caught = {};
  caught.sa_handler = [](int) {};
  sigemptyset(&caught.sa_mask);
  caught.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &caught, nullptr);
}

bool WriteStandard(std::FILE* stream, std::string_view bytes) { return WriteBytes(stream, bytes); }

#endif

bool StandardStreamWorks(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) != 0) NoteFailure(stream);
  return !std::ferror(stream) && !StateOf(stream).failed;
}

bool ReadStandardInput(std::string* text) {
  char buffer[4096];
  std::size_t got;
  errno = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text->append(buffer, got);
  if (!std::ferror(stdin)) return true;
  NoteFailure(stdin);
  return false;
}

std::string StandardStreamProblem(std::FILE* stream) {
  const StreamState& state = StateOf(stream);
  if (state.closed_at_start) return "it was closed";
  return state.error != 0 ? std::strerror(state.error) : "it failed";
}

}  // namespace platform
