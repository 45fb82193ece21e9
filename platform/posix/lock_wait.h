// Waiting for an exclusive lock on a POSIX host: in the kernel's queue, with a limit.
#ifndef PLATFORM_POSIX_LOCK_WAIT_H_
#define PLATFORM_POSIX_LOCK_WAIT_H_

namespace platform::posix {

// Takes an exclusive open-file-description lock on the whole of the open file fd, waiting
// at most timeout_ms milliseconds while another holds it. The wait is the kernel's own
// (F_OFD_SETLKW), so waiters are woken as the lock is released rather than by polling at the
// right moment, and none starves past the limit while others come and go. Returns 0 when
// taken, EAGAIN when the wait ran out, or the error that made locking impossible.
int LockWithin(int fd, int timeout_ms);

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_LOCK_WAIT_H_
