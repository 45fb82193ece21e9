// The platform's line reader over arbitrary bytes, delivered by a file that hands them out
// in short reads of sizes chosen by the input, so that every line ending can fall across
// the edge of a read. The lines and the end test must match the plain model of lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/backend.h"
#include "platform/files.h"

namespace {

class ShortReads : public platform::ReadableFile {
 public:
  ShortReads(std::string bytes, std::vector<std::size_t> sizes)
      : bytes_(std::move(bytes)), sizes_(std::move(sizes)) {}

  std::optional<std::size_t> Read(char* buf, std::size_t n) override {
    std::size_t size = sizes_.empty() ? n : sizes_[next_++ % sizes_.size()];
    std::size_t count = std::min({n, size, bytes_.size() - offset_});
    std::copy_n(bytes_.data() + offset_, count, buf);
    offset_ += count;
    return count;
  }

  bool Rewind() override {
    offset_ = 0;
    return true;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t offset_ = 0;
  std::size_t next_ = 0;
};

// Opens every file for reading as the bytes of the current input.
class MemoryBackend : public platform::BackendWrapper {
 public:
  explicit MemoryBackend(platform::Backend* target) : BackendWrapper(target) {}

  platform::Outcome OpenRead(const std::string&,
                             std::unique_ptr<platform::ReadableFile>* file) override {
    *file = std::make_unique<ShortReads>(bytes, sizes);
    return platform::Outcome::kOk;
  }

  std::string bytes;
  std::vector<std::size_t> sizes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryBackend* backend = new MemoryBackend(&fuzz::Box().backend());
  FuzzedDataProvider input(data, size);
  // Read sizes from 1 to 64 bytes, taken in turn; none at all means whole reads.
  backend->sizes.clear();
  for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    backend->sizes.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 64));
  }
  bool probe_end = input.ConsumeBool();
  backend->bytes = input.ConsumeRemainingBytesAsString();

  platform::InstallBackend(backend);
  platform::CloseAllFiles();
  fuzz::Check(platform::Open(1, "C:\\lines", platform::OpenMode::kRead), "open");
  std::vector<std::string> expected = fuzz::Lines(backend->bytes);
  for (const std::string& line : expected) {
    if (probe_end) fuzz::Check(!platform::AtEnd(1), "AtEnd before a line that remains");
    std::optional<std::string> got = platform::ReadLine(1);
    fuzz::Check(got.has_value() && *got == line, "ReadLine gives the next line");
  }
  fuzz::Check(platform::AtEnd(1), "AtEnd after the last line");
  fuzz::Check(!platform::ReadLine(1).has_value(), "no line after the last");
  fuzz::Check(platform::Close(1), "close after reading");
  platform::InstallBackend(&fuzz::Box().backend());
  return 0;
}
