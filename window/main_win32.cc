// The program on Windows, a program of the GUI subsystem: no console window opens with it.
// It creates the window, runs its start-up and hands over to the event loop. With
// --screenshot FILE it instead writes the window, once its first project is selected, to
// FILE as PNG and closes it; with --layout it prints where every control stands, in pixels,
// and closes it. --help and --version need no window. What it prints goes to the console it
// was started from, where its output is not redirected. The end of the session and a close
// of the window (the user's, or taskkill's from outside) end it, Unload and all; so do
// Ctrl-C and Ctrl-Break in the console that a --layout or --screenshot run prints to.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "toolkit/win32/console_end.h"
#include "toolkit/win32/screenshot.h"
#include "window/window.h"

namespace {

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
Options ReadOptions(int argc, char** argv) {
  Options options;
  const std::vector<std::string> words = platform::ProgramArguments(argc, argv);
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

}  // namespace

int main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  // A run that prints, rather than one that shows the window, prints where it was started.
  if (options.help || options.version || options.layout || !options.screenshot.empty() ||
      !options.error.empty()) {
    platform::UseParentConsole();
  }
  if (options.version) {
    std::printf("pathwarden %s\n", PATHWARDEN_VERSION);
    return 0;
  }
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "pathwarden: %s\n", options.error.c_str());
    return 1;
  }
  platform::UseScreenPixels();

  window::Window window;
  if (window.Handle() == nullptr) {
    std::fputs("pathwarden: cannot open a window: no display?\n", stderr);
    return 1;
  }
  // From here on the console's events close the window, Unload and all; one during Load
  // closes it as soon as Load lets events run.
  const platform::ConsoleEnd console_end(window);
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
    status = console_end.ExitStatus(platform::RunEventLoop());
  }
  return status;
}
