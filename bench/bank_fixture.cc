/*
 * Bank writes the given bytes into its sandbox databank and re-initialises the databank unit.
 * CutBack truncates the file back to that first size.
 */
#include "bench/bank_fixture.h"

#include <unistd.h>

#include "data/databank.h"

namespace bench {

std::string Entries(const std::string& key, int first, int count) {
  std::string bytes;
  for (int i = first; i < first + count; ++i) {
    bytes += key + std::to_string(i) + "=Value" + std::to_string(i) + "\r\n";
  }
  return bytes;
}

Bank::Bank(const std::string& bytes) : host_(box_.Host("c/Bank")), size_(bytes.size()) {
  box_.Write("c/Bank", bytes);
  Data::ResetUnitState();
  Data::InitDatabank();
}

void Bank::CutBack() const {
  // Aborts, so no later turn runs on a databank that has grown.
  if (::truncate(host_.c_str(), static_cast<off_t>(size_)) != 0) std::abort();
}

}  // namespace bench
