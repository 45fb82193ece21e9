// The setting of the whole-process benchmarks: a sandbox laid out as the tests' sandbox
// (drive C in KYT_DRIVE_C, the system directory C:\Temp in KYT, HOME inside it, kyt copied
// into C:\Program) holding the databank C:\Bank, in which kyt and the floor program run as
// child processes. Nothing outside the sandbox is touched.
#ifndef BENCH_KYT_BANK_H_
#define BENCH_KYT_BANK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/took.h"
#include "tests/support/sandbox.h"

namespace bench {

class KytBank {
 public:
  // The databank of this many lines, kept for the benchmarks that follow: the one that the
  // last call gave when it has as many lines, else a new one, the last one removed first.
  static std::shared_ptr<KytBank> Of(std::int64_t lines);
  // Lets the kept databank go, which removes its sandbox once no benchmark holds it. Called
  // before the program ends, while the platform layer that the sandbox restores is whole.
  static void Release();

  // The directory in which sandboxes are made: $TMPDIR, else /tmp.
  static std::string Parent();
  // Free bytes on Parent()'s file system; -1 when unknown.
  static std::int64_t FreeBytes();

  // Writes C:\Bank with lines "Key<i>=Value<i>" and CR LF, for i from 1 to lines, a part at
  // a time, and flushes it to disk.
  explicit KytBank(std::int64_t lines);
  KytBank(const KytBank&) = delete;
  KytBank& operator=(const KytBank&) = delete;

  std::int64_t lines() const { return lines_; }
  // The databank's host path, for the floor program.
  const std::string& host() const { return host_; }
  // Its length in bytes now.
  std::int64_t Length() const;

  // Runs kyt with args (those after "kyt"), in the sandbox, measured by gauge.
  Took Kyt(const std::vector<std::string>& args, Gauge gauge) const;
  // Runs the floor program with args, in the sandbox, measured by gauge.
  Took Floor(const std::vector<std::string>& args, Gauge gauge) const;
  // Runs change, then cuts the databank back to its length before: undoes an append.
  Took CutBackAfter(const std::function<Took()>& change) const;

  // A key from the middle of the databank that no earlier call gave. A replace moves its
  // key to the end, so a key that is replaced once is never given again.
  std::string FreshMiddleKey();

 private:
  sandbox::Sandbox box_;
  std::int64_t lines_;
  std::string host_;
  Launch kyt_;
  Launch floor_;
  std::int64_t middle_turns_ = 0;
};

}  // namespace bench

#endif  // BENCH_KYT_BANK_H_
