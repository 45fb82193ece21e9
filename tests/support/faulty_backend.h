// A backend that fails chosen calls, so that tests reach every failure path on purpose:
// "fail the 2nd rename", "fail every write from the 1st on". It counts the calls of each
// kind that pass through it; a failing write puts the first half of its data on disk
// before it reports the failure, as a full disk does.
#ifndef TESTS_SUPPORT_FAULTY_BACKEND_H_
#define TESTS_SUPPORT_FAULTY_BACKEND_H_

#include <array>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace sandbox {

enum class Call {
  kOpenRead,
  kOpenWrite,
  kRead,  // a Rewind of a file being read is counted and failed as one too
  kAppend,
  kClose,
  kStat,
  kListDirectory,
  kRemove,
  kReplace,  // a swap file's move over its target
  kSpawn,
  kOpenLock,  // opening a file for its lock, as a guard does
};
inline constexpr int kCallKinds = 11;

// The name of a call kind, for messages.
const char* CallName(Call call);

class FaultyBackend : public platform::BackendWrapper {
 public:
  // Wraps target and installs itself; the destructor installs target again.
  explicit FaultyBackend(platform::Backend* target);
  ~FaultyBackend() override;

  // The nth call of the kind from now on (1 is the next) fails; with from_then_on, so do
  // all after it.
  void Fail(Call call, int nth, bool from_then_on = false);
  // How many calls of the kind have passed.
  int Count(Call call) const { return counts_[static_cast<int>(call)]; }

  // Counts the call and tells whether it is to fail.
  bool Strike(Call call);

  // What a failing kReplace gives back: kFailed unless the test says otherwise (kCrossDevice
  // for a target on another file system).
  platform::Outcome replace_failure = platform::Outcome::kFailed;

  platform::Outcome OpenRead(const std::string& path,
                             std::unique_ptr<platform::ReadableFile>* file) override;
  platform::Outcome OpenWrite(const std::string& path, platform::WriteMode mode,
                              std::unique_ptr<platform::WritableFile>* file) override;
  std::optional<platform::FileInfo> Stat(const std::string& path) override;
  // Counted and failed as a Stat.
  std::optional<platform::FileInfo> StatWithStoredName(const std::string& path) override;
  std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override;
  platform::Outcome Remove(const std::string& path) override;
  // Counted and failed as an OpenWrite; what the swap file does then is counted as the
  // writes, reads, moves (kReplace) and removals of its kind.
  platform::Outcome CreateSwap(const std::string& path,
                               std::unique_ptr<platform::SwapFile>* swap) override;
  platform::Outcome OpenLock(const std::string& path, bool create, bool* created,
                             std::unique_ptr<platform::FileLock>* lock) override;
  platform::Outcome Spawn(const std::string& path, int window_style) override;

 private:
  struct Rule {
    int fail_at = 0;  // the count at which to fail; 0 for none
    bool from_then_on = false;
  };
  platform::Backend* restore_;
  std::array<int, kCallKinds> counts_{};
  std::array<Rule, kCallKinds> rules_{};
};

}  // namespace sandbox

#endif  // TESTS_SUPPORT_FAULTY_BACKEND_H_
