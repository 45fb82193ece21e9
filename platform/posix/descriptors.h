// Open files of a POSIX host as the backend hands them out: a descriptor each, owned by the
// object, read and written with plain system calls and no buffering of their own.
#ifndef PLATFORM_POSIX_DESCRIPTORS_H_
#define PLATFORM_POSIX_DESCRIPTORS_H_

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

class PosixWritableFile : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  ~PosixWritableFile() override { Close(); }
  bool Append(std::string_view data) override;
  bool Close() override;

 private:
  int fd_;
};

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_DESCRIPTORS_H_
