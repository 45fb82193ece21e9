// The window's start-up as a whole process beside the floor of its toolkit, both on Qt's
// offscreen platform: pathwarden --layout (start, record itself in the status databank,
// show and paint the window, read the program's folder and the first project, print where
// every control stands, close and record that) beside minimal_window, a Qt program that
// shows a form with one label, lets it paint, prints where it stands and closes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/ratio_table.h"
#include "tests/window_cases/window_fixture.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// A program folder with two projects and an application, and both programs' launches.
class StartupFixture {
 public:
  StartupFixture() {
    fixture_.WriteProject("Alpha", window_test::NumberedItems(6), "Alpha status\r\n");
    fixture_.WriteProject("Beta", window_test::NumberedItems(3), "Beta status\r\n");
    fixture_.WriteBesideProgram("Alpha/Editor.app", window_test::Lines({"Version=Editor 2.0"}));
    fixture_.WriteBesideProgram("Alpha/Editor.txt", "Editor runs\r\n");
    sandbox::Sandbox& box = fixture_.sandbox();
    const std::string program = box.Host("c/Program/pathwarden");
    fs::copy_file(PATHWARDEN_BINARY, program, fs::copy_options::overwrite_existing);
    box.MakeDirectory("home");
    box.MakeDirectory("runtime");
    fs::permissions(box.Host("runtime"), fs::perms::owner_all);
    std::vector<std::string> environment = {"HOME=" + box.Host("home"), "QT_QPA_PLATFORM=offscreen",
                                            "XDG_RUNTIME_DIR=" + box.Host("runtime")};
    for (const auto& [name, value] : box.backend().environment) {
      environment.push_back(name + "=" + value);
    }
    window_ = Launch{program, environment, box.Host("work"), box.Host("stderr.log")};
    floor_ = window_;
    floor_.program = MINIMAL_WINDOW;
  }

  Took Window(Gauge gauge) const { return RunChild(window_, {"--layout"}, gauge); }
  Took Floor(Gauge gauge) const { return RunChild(floor_, {}, gauge); }

 private:
  window_test::WindowFixture fixture_;
  Launch window_;
  Launch floor_;
};

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RegisterProcessPair("pathwarden start-up", "two projects", "at most 1.1x", "", [] {
    auto fixture = std::make_shared<bench::StartupFixture>();
    return bench::MeasuredSides{[fixture](bench::Gauge gauge) { return fixture->Window(gauge); },
                                [fixture](bench::Gauge gauge) { return fixture->Floor(gauge); }};
  });
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
