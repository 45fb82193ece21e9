/*
 * Keeps the installed backend, falling back to the host's, and the default Seek.
 */
#include "platform/backend.h"

#include <algorithm>

namespace platform {
namespace {

Backend* installed = nullptr;

}  // namespace

bool ReadableFile::Seek(std::uint64_t offset) {
  if (!Rewind()) return false;
  char skipped[4096];
  while (offset > 0) {
    // Skips in chunks of at most 4096 bytes: offset 5000 reads 4096, then 904; an error or early
    // end fails.
    std::size_t most = static_cast<std::size_t>(std::min<std::uint64_t>(offset, sizeof skipped));
    std::optional<std::size_t> got = Read(skipped, most);
    if (!got || *got == 0) return false;
    offset -= *got;
  }
  return true;
}

Backend& CurrentBackend() { return installed != nullptr ? *installed : *HostBackend(); }

void InstallBackend(Backend* backend) { installed = backend; }

}  // namespace platform
