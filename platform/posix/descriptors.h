// Open files of a POSIX host as the backend hands them out: a descriptor each, owned by the
// object, read and written with plain system calls and no buffering of their own.
#ifndef PLATFORM_POSIX_DESCRIPTORS_H_
#define PLATFORM_POSIX_DESCRIPTORS_H_

#include <cstddef>

#include "platform/backend.h"

namespace platform::posix {

class PosixReadableFile : public ReadableFile {
 public:
  explicit PosixReadableFile(int fd) : fd_(fd) {}
  ~PosixReadableFile() override;
  std::optional<std::size_t> Read(char* buf, std::size_t n) override;
  bool Rewind() override;
  bool Seek(std::uint64_t offset) override;

 private:
  int fd_;
};

// A file written at its end. One opened for appending (O_APPEND) takes each Append whole or
// not at all: when the system writes part of it and then fails (a full disk, a quota, a size
// limit), the part is cut off again, unless another writer has appended behind it meanwhile.
class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, bool appending) : fd_(fd), appending_(appending) {}
  ~PosixWritableFile() override { Close(); }
  bool Append(std::string_view data) override;
  bool Close() override;

 private:
  // Cuts off the written bytes that the last Append put at the file's end.
  void CutBack(std::size_t written);

  int fd_;
  bool appending_;
};

// Notes, for the record of the operation that made the call, the reason that error (an errno)
// gives for a failed call, where it is one that a user can act on.
void NoteError(int error);

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_DESCRIPTORS_H_
