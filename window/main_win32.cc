// The program on Windows: creates the window, runs its start-up and hands over to the event
// loop. With --screenshot FILE it instead writes the window, once its first project is
// selected, to FILE as PNG and closes it; with --layout it prints where every control
// stands, in pixels, and closes it. --help and --version need no window. Ctrl-C, Ctrl-Break
// and the closing of the console that started the program close the window as the user
// does, Unload and all, as do the end of the session and the window's own close.
#include <windows.h>

// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/win32/wide_text.h"
#include "toolkit/win32/screenshot.h"
#include "window/window.h"

namespace {

// The window that the console's events close, and the sign that it has closed, for the
// handler that the system runs on a thread of its own.
HWND console_window = nullptr;
HANDLE window_closed = nullptr;
volatile LONG interrupted = 0;

// How long the console's close, the user's log-off and the shutdown wait for the window to
// record its end: the system ends the program 5 seconds after it asked.
constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::InterlockedExchange(&interrupted, 1);
      ::PostMessageW(console_window, WM_CLOSE, 0, 0);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The program ends when this returns: the window closes first.
      ::PostMessageW(console_window, WM_CLOSE, 0, 0);
      ::WaitForSingleObject(window_closed, kCloseWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

constexpr char kHelp[] =
    "Usage: pathwarden [options]\n"
    "The projects beside the program.\n"
    "\n"
    "Options:\n"
    "  -h, --help           Displays help on commandline options.\n"
    "  -v, --version        Displays version information.\n"
    "  --screenshot <file>  Start up, write the window as PNG to <file>, and close.\n"
    "  --layout             Start up, print every control's name, parent and rectangle in\n"
    "                       pixels, and close.\n";

struct Options {
  bool help = false;
  bool version = false;
  bool layout = false;
  std::string screenshot;  // the file, "" when not asked
  std::string error;       // what is wrong with the command line, "" when nothing
};

// The options of the command line, read as UTF-16 so that any file name comes through.
Options ReadOptions() {
  Options options;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(platform::BytesFromWide(arguments[i]));
  ::LocalFree(arguments);
  for (std::size_t i = 0; i < words.size() && words[i] != "--"; ++i) {
    const std::string& word = words[i];
    if (word == "--help" || word == "-h" || word == "-?" || word == "/?") {
      options.help = true;
    } else if (word == "--version" || word == "-v") {
      options.version = true;
    } else if (word == "--layout") {
      options.layout = true;
    } else if (word.starts_with("--screenshot=")) {
      options.screenshot = word.substr(word.find('=') + 1);
    } else if (word == "--screenshot" && i + 1 < words.size()) {
      options.screenshot = words[++i];
    } else if (options.error.empty()) {
      options.error = word == "--screenshot" ? "Missing value after '--screenshot'."
                                             : "Unknown option '" + word + "'.";
    }
  }
  return options;
}

// Writes bytes to the file at path (a Windows path) through the platform's files.
bool WriteFile(const std::string& path, const std::string& bytes) {
  const int number = platform::FreeFile();
  if (!platform::Open(number, path, platform::OpenMode::kWrite)) return false;
  const bool written = platform::WriteBytes(number, bytes);
  return platform::Close(number) && written;
}

// A console that the program was given for itself alone (started from the desktop rather
// than from a console) is hidden: the window is the program's face.
void HideOwnConsole() {
  DWORD processes[2];
  HWND console = ::GetConsoleWindow();
  if (console != nullptr && ::GetConsoleProcessList(processes, 2) == 1) {
    ::ShowWindow(console, SW_HIDE);
  }
}

}  // namespace

int main() {
  const Options options = ReadOptions();
  if (options.version) {
    std::printf("pathwarden %s\n", PATHWARDEN_VERSION);
    return 0;
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s\n", options.error.c_str());
    return 1;
  }
  // Pixels are the screen's own, so that twips become the sizes they are meant to be at
  // any scaling, rather than a 96-dpi window that the system stretches.
  ::SetProcessDPIAware();
  const bool once = options.layout || !options.screenshot.empty();
  if (!once) HideOwnConsole();

  window::Window window;
  if (window.Handle() == nullptr) {
    std::fprintf(stderr, "pathwarden: cannot open a window (error %lu)\n", ::GetLastError());
    return 1;
  }
  console_window = window.Handle();
  window_closed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // From here on the console's events close the window, Unload and all; one during Load
  // closes it as soon as Load lets events run.
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  window.Load();

  int status = 0;
  if (options.layout) {
    std::fputs(window.Layout().c_str(), stdout);
    std::fflush(stdout);
    window.Close();
  } else if (!options.screenshot.empty()) {
    platform::LetEventsRun();
    const std::string png = platform::ScreenshotPng(window);
    window.Close();
    if (png.empty() || !WriteFile(options.screenshot, png)) {
      std::fprintf(stderr, "pathwarden: cannot write %s\n", options.screenshot.c_str());
      status = 1;
    }
  } else {
    // A close during Load has left its quit request already: the loop ends at once.
    status = platform::RunEventLoop();
    if (interrupted != 0) status = static_cast<int>(STATUS_CONTROL_C_EXIT);
  }
  ::SetEvent(window_closed);
  return status;
}
