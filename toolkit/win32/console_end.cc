#include "toolkit/win32/console_end.h"

#include <cstdio>

namespace platform {
namespace {

// The form that the console's events close, and the sign that the run is over, for the
// handler that the system runs on a thread of its own.
HWND console_form = nullptr;
HANDLE run_over = nullptr;
volatile LONG interrupted = 0;

// How long the console's close, the log-off and the shutdown wait for the form to close:
// the system ends the program 5 seconds after it asked.
constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::InterlockedExchange(&interrupted, 1);
      ::PostMessageW(console_form, WM_CLOSE, 0, 0);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The program ends when this returns: the form closes first.
      ::PostMessageW(console_form, WM_CLOSE, 0, 0);
      ::WaitForSingleObject(run_over, kCloseWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

ConsoleEnd::ConsoleEnd(Form& form) {
  console_form = form.Handle();
  run_over = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

ConsoleEnd::~ConsoleEnd() {
  ::SetEvent(run_over);
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

int ConsoleEnd::ExitStatus(int status) const {
  return interrupted != 0 ? static_cast<int>(STATUS_CONTROL_C_EXIT) : status;
}

void UseParentConsole() {
  const auto nowhere = [](DWORD stream) {
    HANDLE handle = ::GetStdHandle(stream);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  };
  const bool out = nowhere(STD_OUTPUT_HANDLE);
  const bool err = nowhere(STD_ERROR_HANDLE);
  if ((!out && !err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (err) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace platform
