#include "platform/posix/lock_wait.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::posix {
namespace {

// The waiting lock call has no limit of its own: a timer signal to this thread interrupts
// it. The signal is one of the real-time ones that nothing else in our programs uses; its
// handler and mask are set for the wait alone and put back afterwards.
int WakeSignal() { return SIGRTMIN + 5; }

// After the limit the timer goes on firing at this interval, so that a signal that came
// just before the call began to wait cannot leave it waiting for ever.
constexpr long kRepeatNs = 5 * 1000 * 1000;

void Ignore(int) {}

std::int64_t NowMs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// The signal's handler, its place in this thread's mask and a timer that sends it to this
// thread, for as long as the object lives.
class WakeTimer {
 public:
  explicit WakeTimer(int timeout_ms) {
    struct sigaction wake = {};
    wake.sa_handler = Ignore;  // no SA_RESTART: the waiting call must end with EINTR
    sigemptyset(&wake.sa_mask);
    ::sigaction(WakeSignal(), &wake, &previous_action_);
    sigset_t signal;
    sigemptyset(&signal);
    sigaddset(&signal, WakeSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &signal, &previous_mask_);
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = WakeSignal();
    event._sigev_un._tid = ::gettid();
    armed_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    itimerspec limit = {};
    limit.it_value.tv_sec = timeout_ms / 1000;
    limit.it_value.tv_nsec = (timeout_ms % 1000) * 1000000L;
    limit.it_interval.tv_nsec = kRepeatNs;
    if (armed_ && ::timer_settime(timer_, 0, &limit, nullptr) != 0) {
      ::timer_delete(timer_);
      armed_ = false;
    }
  }

  ~WakeTimer() {
    // Blocked first, so that a signal the timer sent last is taken here and never meets the
    // handler that is put back.
    sigset_t signal;
    sigemptyset(&signal);
    sigaddset(&signal, WakeSignal());
    ::pthread_sigmask(SIG_BLOCK, &signal, nullptr);
    if (armed_) ::timer_delete(timer_);
    timespec none = {};
    while (::sigtimedwait(&signal, nullptr, &none) == WakeSignal()) {
    }
    ::sigaction(WakeSignal(), &previous_action_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }

  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  bool armed() const { return armed_; }

 private:
  struct sigaction previous_action_ = {};
  sigset_t previous_mask_;
  timer_t timer_ = {};
  bool armed_ = false;
};

}  // namespace

int LockWithin(int fd, int timeout_ms) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
  if (errno != EAGAIN && errno != EACCES) return errno;
  if (timeout_ms <= 0) return EAGAIN;
  std::int64_t deadline = NowMs() + timeout_ms;
  WakeTimer timer(timeout_ms);
  if (!timer.armed()) return EAGAIN;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLKW, &whole) == 0) return 0;
    if (errno != EINTR) return errno;
    // Another signal may have ended the wait early: only the deadline ends it.
    if (NowMs() >= deadline) return EAGAIN;
  }
}

}  // namespace platform::posix
