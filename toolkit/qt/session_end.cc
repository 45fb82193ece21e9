#include "toolkit/qt/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The self-pipe: the handler writes the signal's number into it, the event loop reads it.
int pipe_ends[2] = {-1, -1};

// Runs in signal context, so it does nothing but what is safe there: one write, which
// never blocks (a full pipe already holds a signal that ends the session), and errno kept.
extern "C" void OnSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(pipe_ends[1], &byte, 1);
  errno = saved;
}

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
  if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::OnSignalled);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

SessionEnd::~SessionEnd() {
  if (notifier_ == nullptr) return;
  for (int number : kSignals) ::signal(number, SIG_DFL);
  delete notifier_;
  for (int& end : pipe_ends) {
    ::close(end);
    end = -1;
  }
}

void SessionEnd::OnSignalled() {
  // Signals after the first change nothing: the program is winding down already.
  const bool first = signal_ == 0;
  unsigned char byte = 0;
  while (::read(pipe_ends[0], &byte, 1) == 1) {
    if (signal_ == 0) signal_ = byte;
  }
  if (first && signal_ != 0) emit Ended();
}

}  // namespace platform
