// The passage search of the overview panel against its floor, a case-blind QString::indexOf
// of the same caption in the same text, side by side in one run. The search is the real
// one: a pick of the row's option button in the real window (offscreen), selection and all.
// Besides the times it reports their ratio and the longest stretch for which the search
// kept the window's events waiting.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <string>

#include "tests/window/window_harness.h"
#include "toolkit/qt/option_buttons.h"
#include "toolkit/qt/text_box.h"
#include "window/passage.h"

namespace {

constexpr char kCaption[] = "Needle item";

// A status text of about size bytes: lines of prose, then the caption's line and the one
// after it at the very end, so that both searches cross the whole text.
std::string StatusText(std::size_t size) {
  const std::string tail = std::string(kCaption) + " at last\r\nthe line after it\r\nend\r\n";
  const std::string line = "Site survey: soil report filed, slab poured, walls up to roof.\r\n";
  std::string text;
  text.reserve(size + line.size());
  while (text.size() + line.size() + tail.size() <= size) text += line;
  return text + tail;
}

qint64 ThreadNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Times a step and then its floor, a case-blind indexOf of the caption over the same text,
// in each iteration; the step's time is the iteration's. Reports both means and the ratio.
class SideBySide {
 public:
  explicit SideBySide(const std::string& text)
      : haystack_(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
        needle_(QString::fromLatin1(kCaption)) {}

  template <typename Step>
  void Run(benchmark::State& state, Step step) {
    clock_.start();
    step();
    const qint64 measured = clock_.nsecsElapsed();
    clock_.start();
    benchmark::DoNotOptimize(haystack_.indexOf(needle_, 0, Qt::CaseInsensitive));
    const qint64 floor = clock_.nsecsElapsed();
    state.SetIterationTime(static_cast<double>(measured) * 1e-9);
    measured_ += static_cast<double>(measured) * 1e-9;
    floor_ += static_cast<double>(floor) * 1e-9;
  }

  void Report(benchmark::State& state, const std::string& name) const {
    const double n = static_cast<double>(state.iterations());
    state.counters[name + "_ms"] = measured_ / n * 1e3;
    state.counters["indexOf_ms"] = floor_ / n * 1e3;
    state.counters["ratio"] = measured_ / floor_;
    state.SetBytesProcessed(state.iterations() * state.range(0));
  }

 private:
  const QString haystack_;
  const QString needle_;
  QElapsedTimer clock_;
  double measured_ = 0;
  double floor_ = 0;
};

void BM_PassageSearchVsIndexOf(benchmark::State& state) {
  const std::string text = StatusText(static_cast<std::size_t>(state.range(0)));
  window_test::Harness harness;
  harness.WriteProject("Alpha", {{kCaption, "DONE"}}, text.c_str());
  harness.Start();
  platform::OptionButton* row = harness.OverPoint(0);
  // The first pick lays the text out and moves the focus; that is no part of a search.
  row->click();
  QCoreApplication::processEvents();

  // A zero timer runs whenever the search lets events run: the longest gap between two runs
  // is the longest the window waited. Gaps count this thread's processor time, so that the
  // time the machine gives to other processes meanwhile does not count as the search's.
  bool measuring = false;
  qint64 last_run = 0;
  qint64 longest_wait = 0;
  QTimer events;
  QObject::connect(&events, &QTimer::timeout, [&] {
    const qint64 now = ThreadNanoseconds();
    if (measuring) longest_wait = std::max(longest_wait, now - last_run);
    last_run = now;
  });
  events.start(0);

  SideBySide side_by_side(text);
  for (auto _ : state) {
    measuring = true;
    last_run = ThreadNanoseconds();
    side_by_side.Run(state, [&] { row->click(); });
    measuring = false;
    QCoreApplication::processEvents();  // what the pick left to paint
  }
  if (harness.ProjectStatus()->SelectionLength() == 0) state.SkipWithError("no passage found");
  side_by_side.Report(state, "search");
  state.counters["longest_wait_ms"] = static_cast<double>(longest_wait) * 1e-6;
}
BENCHMARK(BM_PassageSearchVsIndexOf)
    ->Arg(1 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The scans alone, as the search runs them over the whole text, without the window: what
// is left of the pick's time at 1 KB is the window's own work (the click, the selection
// shown, the focus), the same at every size.
void BM_PassageScansVsIndexOf(benchmark::State& state) {
  const std::string text = StatusText(static_cast<std::size_t>(state.range(0)));
  const window::CaptionPattern caption(kCaption);
  SideBySide side_by_side(text);
  for (auto _ : state) {
    side_by_side.Run(state, [&] {
      const std::size_t start = window::FindCaption(text, caption, 0, text.size()).value_or(0);
      const auto first = window::FindLineBreak(text, start + 1, text.size());
      const std::size_t next = first ? first->at + first->length : 0;
      benchmark::DoNotOptimize(window::FindLineBreak(text, next, text.size()));
    });
  }
  side_by_side.Report(state, "scans");
}
BENCHMARK(BM_PassageScansVsIndexOf)
    ->Arg(1 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The window needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
