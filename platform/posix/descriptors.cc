#include "platform/posix/descriptors.h"

#include <unistd.h>

#include <cerrno>

namespace platform::posix {

PosixReadableFile::~PosixReadableFile() { ::close(fd_); }

std::optional<std::size_t> PosixReadableFile::Read(char* buf, std::size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

bool PosixReadableFile::Rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

bool PosixReadableFile::Seek(std::uint64_t offset) {
  off_t to = static_cast<off_t>(offset);
  return to >= 0 && static_cast<std::uint64_t>(to) == offset && ::lseek(fd_, to, SEEK_SET) == to;
}

bool PosixWritableFile::Append(std::string_view data) {
  while (!data.empty()) {
    ssize_t put = ::write(fd_, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool PosixWritableFile::Close() {
  if (fd_ < 0) return true;
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0;
}

}  // namespace platform::posix
