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
  kRename,
  kReplace,
  kSpawn,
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

  platform::Outcome OpenRead(const std::string& path,
                             std::unique_ptr<platform::ReadableFile>* file) override;
  platform::Outcome OpenWrite(const std::string& path, platform::WriteMode mode,
                              std::unique_ptr<platform::WritableFile>* file) override;
  // Counted and failed as an OpenWrite.
  platform::Outcome OpenAppendLike(const std::string& path, const std::string& model,
                                   std::unique_ptr<platform::WritableFile>* file) override;
  std::optional<platform::FileInfo> Stat(const std::string& path) override;
  std::optional<std::vector<std::string>> ListDirectory(const std::string& path) override;
  platform::Outcome Remove(const std::string& path) override;
  platform::Outcome Rename(const std::string& from, const std::string& to) override;
  platform::Outcome Replace(const std::string& from, const std::string& to) override;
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
