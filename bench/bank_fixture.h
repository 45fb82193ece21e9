// The setting of every benchmark: a sandbox on the local disk holding one databank,
// C:\Bank, with lines that the benchmark chooses, and the databank unit initialised as a
// fresh program would have it.
#ifndef BENCH_BANK_FIXTURE_H_
#define BENCH_BANK_FIXTURE_H_

#include <string>

#include "tests/support/sandbox.h"

namespace bench {

inline constexpr const char* kBank = "C:\\Bank";

// count entries "<key><i>=Value<i>" with CR LF, for i from first on.
std::string Entries(const std::string& key, int first, int count);

class Bank {
 public:
  explicit Bank(const std::string& bytes);

  // The databank's host path, for the floors.
  const std::string& host() const { return host_; }
  sandbox::Sandbox& box() { return box_; }

  // Cuts the databank back to the bytes it was made with: undoes an append.
  void CutBack() const;

 private:
  sandbox::Sandbox box_;
  std::string host_;
  std::size_t size_;
};

}  // namespace bench

#endif  // BENCH_BANK_FIXTURE_H_
