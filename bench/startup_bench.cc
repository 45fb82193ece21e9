// The window's start-up as a whole process beside the floor of its toolkit: pathwarden
// --layout (start, record itself in the status databank, show and paint the window, read the
// program's folder and the first project, print where every control stands, close and record
// that) beside minimal_window, a program that shows a form with one label, lets it paint,
// prints where it stands and closes. On Qt's offscreen platform always; and where
// PATHWARDEN_WIN_BUILD names a Windows build that holds pathwarden.exe and
// bench/minimal_window.exe, and DISPLAY a display, the two Win32 programs under Wine as well
// (xvfb-run gives a display).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/ratio_table.h"
#include "tests/window_cases/window_fixture.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// How one toolkit's two programs are started: the window's program, copied beside the
// projects, and the floor, each run by the emulator when there is one.
struct Toolkit {
  std::string window;     // the built program
  std::string installed;  // its name beside the projects
  std::string floor;
  std::string emulator;                  // "" to run the programs themselves
  std::vector<std::string> environment;  // besides the sandbox's drive and system directory
  bool windows_paths = false;            // the programs see host paths as Wine shows them
};

// A host path as a Windows program under Wine sees it: on drive Z:, with backslashes.
std::string WineForm(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// A program folder with two projects and an application, and both programs' launches.
class StartupFixture {
 public:
  explicit StartupFixture(const Toolkit& toolkit) {
    fixture_.WriteProject("Alpha", window_test::NumberedItems(6), "Alpha status\r\n");
    fixture_.WriteProject("Beta", window_test::NumberedItems(3), "Beta status\r\n");
    fixture_.WriteBesideProgram("Alpha/Editor.app", window_test::Lines({"Version=Editor 2.0"}));
    fixture_.WriteBesideProgram("Alpha/Editor.txt", "Editor runs\r\n");
    sandbox::Sandbox& box = fixture_.sandbox();
    const std::string program = box.Host("c/Program/" + toolkit.installed);
    fs::copy_file(toolkit.window, program, fs::copy_options::overwrite_existing);
    box.MakeDirectory("home");
    box.MakeDirectory("runtime");
    fs::permissions(box.Host("runtime"), fs::perms::owner_all);
    std::vector<std::string> environment = {"HOME=" + box.Host("home"),
                                            "XDG_RUNTIME_DIR=" + box.Host("runtime")};
    for (auto [name, value] : box.backend().environment) {
      if (toolkit.windows_paths && name.starts_with("KYT_DRIVE_")) value = WineForm(value);
      environment.push_back(name + "=" + value);
    }
    environment.insert(environment.end(), toolkit.environment.begin(), toolkit.environment.end());
    const std::string runner = toolkit.emulator.empty() ? program : toolkit.emulator;
    window_ = Launch{runner, environment, box.Host("work"), box.Host("stderr.log")};
    floor_ = window_;
    window_args_ = {"--layout"};
    if (!toolkit.emulator.empty()) {
      window_args_.insert(window_args_.begin(), WineForm(program));
      floor_args_ = {WineForm(toolkit.floor)};
    } else {
      floor_.program = toolkit.floor;
    }
  }

  Took Window(Gauge gauge) const { return RunChild(window_, window_args_, gauge); }
  Took Floor(Gauge gauge) const { return RunChild(floor_, floor_args_, gauge); }

 private:
  window_test::WindowFixture fixture_;
  Launch window_;
  Launch floor_;
  std::vector<std::string> window_args_;
  std::vector<std::string> floor_args_;
};

// Registers the start-up of the toolkit's window beside its floor.
void RegisterStartup(const std::string& size, Toolkit toolkit) {
  RegisterProcessPair("pathwarden start-up", size, "at most 1.1x", "", [toolkit] {
    auto fixture = std::make_shared<StartupFixture>(toolkit);
    return MeasuredSides{[fixture](Gauge gauge) { return fixture->Window(gauge); },
                         [fixture](Gauge gauge) { return fixture->Floor(gauge); }};
  });
}

// The value of an environment variable, "" when it is not set.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The Win32 programs under Wine, when a Windows build and a display are at hand.
std::optional<Toolkit> Win32UnderWine() {
  const std::string build = Environment("PATHWARDEN_WIN_BUILD");
  const std::string display = Environment("DISPLAY");
  if (build.empty() || display.empty()) return std::nullopt;
  Toolkit toolkit;
  toolkit.window = fs::absolute(fs::path(build) / "window" / "pathwarden.exe").string();
  toolkit.installed = "pathwarden.exe";
  toolkit.floor = fs::absolute(fs::path(build) / "bench" / "minimal_window.exe").string();
  if (!fs::exists(toolkit.window) || !fs::exists(toolkit.floor)) return std::nullopt;
  toolkit.emulator = "/usr/bin/wine";
  // Wine's prefix of the Windows build, as its tests use it; no download offers.
  toolkit.environment = {"DISPLAY=" + display,
                         "XAUTHORITY=" + Environment("XAUTHORITY"),
                         "PATH=" + Environment("PATH"),
                         "WINEPREFIX=" + fs::absolute(fs::path(build) / "wine-prefix").string(),
                         "WINEDEBUG=-all",
                         "WINEDLLOVERRIDES=mscoree,mshtml="};
  toolkit.windows_paths = true;
  return toolkit;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RegisterStartup(
      "two projects",
      {PATHWARDEN_BINARY, "pathwarden", MINIMAL_WINDOW, "", {"QT_QPA_PLATFORM=offscreen"}});
  if (std::optional<bench::Toolkit> wine = bench::Win32UnderWine()) {
    bench::RegisterStartup("two projects, Win32 under Wine", *wine);
  } else {
    std::fprintf(stderr,
                 "pathwarden.exe under Wine is not measured: PATHWARDEN_WIN_BUILD names no "
                 "Windows build with bench/minimal_window.exe, or DISPLAY is not set\n");
  }
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
