// Waits that must end within a bound. A wait that has a limit of its own (for a lock) and
// ignores it would hold its test until the test's own time limit, a minute or more; run
// through Bounded, the test fails within seconds instead.
#ifndef TESTS_SUPPORT_BOUNDED_H_
#define TESTS_SUPPORT_BOUNDED_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace sandbox {

// How long a bounded wait may take: far beyond the limits that the tests set (milliseconds),
// and room for a loaded machine or the sanitizers.
inline constexpr int kBoundSeconds = 10;

// Runs wait on a thread of its own and gives its result. When it has not ended after
// kBoundSeconds the test fails: on_late runs, to end what the test started (a process that
// holds a lock), and the test's program ends at once, since a wait cannot be taken back. The
// thread's own state (the last outcome record) is the thread's: wait returns what it needs.
template <typename Wait>
auto Bounded(Wait wait, const std::function<void()>& on_late = {}) -> decltype(wait()) {
  std::packaged_task<decltype(wait())()> task(std::move(wait));
  auto result = task.get_future();
  std::thread thread(std::move(task));
  if (result.wait_for(std::chrono::seconds(kBoundSeconds)) == std::future_status::timeout) {
    ADD_FAILURE() << "a wait did not end within " << kBoundSeconds << " s: its limit is not kept";
    if (on_late) on_late();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
  }
  thread.join();
  return result.get();
}

}  // namespace sandbox

#endif  // TESTS_SUPPORT_BOUNDED_H_
