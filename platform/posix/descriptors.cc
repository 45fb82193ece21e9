/*
 * Implements POSIX file objects that use direct system calls on a descriptor, and records
 * user-actionable errno causes through NoteError. Read and Append retry calls interrupted by
 * signals. Append loops until every byte is written; when an appending file fails midway, CutBack
 * truncates the partial write, but only while the file still ends at this descriptor's offset.
 */
#include "platform/posix/descriptors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/last_outcome.h"

namespace platform::posix {

void NoteError(int error) {
  switch (error) {
    case ENOSPC:
      NoteCause(Cause::kDiskFull);
      break;
    case EDQUOT:
      NoteCause(Cause::kQuota);
      break;
    case EFBIG:
      NoteCause(Cause::kTooLarge);
      break;
    case EIO:
      NoteCause(Cause::kIoError);
      break;
    case EROFS:
      NoteCause(Cause::kReadOnlyFileSystem);
      break;
    default:
      break;
  }
}

PosixReadableFile::~PosixReadableFile() { ::close(fd_); }

std::optional<std::size_t> PosixReadableFile::Read(char* buf, std::size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, buf, n);
    // A return of 0 is end of file and comes back as 0, not nullopt.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      NoteError(errno);
      return std::nullopt;
    }
  }
}

bool PosixReadableFile::Rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

bool PosixReadableFile::Seek(std::uint64_t offset) {
  off_t to = static_cast<off_t>(offset);
  // The round-trip check rejects offsets that off_t cannot hold instead of letting them wrap.
  return to >= 0 && static_cast<std::uint64_t>(to) == offset && ::lseek(fd_, to, SEEK_SET) == to;
}

bool PosixWritableFile::Append(std::string_view data) {
  std::size_t written = 0;
  while (written < data.size()) {
    ssize_t put = ::write(fd_, data.data() + written, data.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      NoteError(error);
      // written counts only this call's bytes: with 4096 of 10000 bytes written before ENOSPC,
      // CutBack(4096) runs.
      if (appending_ && written > 0) CutBack(written);
      return false;
    }
    written += static_cast<std::size_t>(put);
  }
  return true;
}

void PosixWritableFile::CutBack(std::size_t written) {
  // With O_APPEND the offset stands at the end of what this writer put last; a file that is
  // longer has another writer's bytes behind them, which must stay.
  off_t end = ::lseek(fd_, 0, SEEK_CUR);
  struct stat info;
  if (end < 0 || ::fstat(fd_, &info) != 0 || info.st_size != end) return;
  int ignored = ::ftruncate(fd_, end - static_cast<off_t>(written));
  (void)ignored;
}

bool PosixWritableFile::Close() {
  if (fd_ < 0) return true;
  int result = ::close(fd_);
  // Clearing fd_ lets the destructor's later Close return true without closing a second time.
  fd_ = -1;
  if (result != 0) NoteError(errno);
  return result == 0;
}

}  // namespace platform::posix
