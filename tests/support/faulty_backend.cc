/*
 * Wraps each file that the target backend opens, so that its reads, appends, closes, swap moves
 * and removals pass through the owner's Strike, which counts the call and decides from the rule
 * set by Fail whether it fails. Each wrapper holds a raw pointer to its FaultyBackend, which
 * therefore must outlive the files it hands out. A struck open returns kFailed before the target
 * is asked, and a struck append writes half its data first. Construction installs the backend and
 * destruction installs the target again, so two of them must end in reverse order of their making.
 */
#include "tests/support/faulty_backend.h"

namespace sandbox {
namespace {

class FaultyReadable : public platform::ReadableFile {
 public:
  FaultyReadable(FaultyBackend* owner, std::unique_ptr<platform::ReadableFile> file)
      : owner_(owner), file_(std::move(file)) {}
  std::optional<std::size_t> Read(char* buf, std::size_t n) override {
    // A struck read returns no value without reading, so the file's position does not move.
    if (owner_->Strike(Call::kRead)) return std::nullopt;
    return file_->Read(buf, n);
  }
  // Rewind and Seek share the kRead count with Read; because Strike comes first in the &&, a
  // struck call never reaches the inner file.
  bool Rewind() override { return !owner_->Strike(Call::kRead) && file_->Rewind(); }
  bool Seek(std::uint64_t offset) override {
    return !owner_->Strike(Call::kRead) && file_->Seek(offset);
  }

 private:
  FaultyBackend* owner_;
  std::unique_ptr<platform::ReadableFile> file_;
};

class FaultyWritable : public platform::WritableFile {
 public:
  FaultyWritable(FaultyBackend* owner, std::unique_ptr<platform::WritableFile> file)
      : owner_(owner), file_(std::move(file)) {}
  bool Append(std::string_view data) override {
    if (owner_->Strike(Call::kAppend)) {
      // Writes the first half, rounded down (a 7-byte append puts 3 bytes on disk); that write's
      // own result is ignored, since false is returned either way.
      file_->Append(data.substr(0, data.size() / 2));
      return false;
    }
    return file_->Append(data);
  }
  bool Close() override {
    // The inner file is closed before Strike is asked, so a struck close still releases the file
    // and only its result reports failure.
    bool closed = file_->Close();
    return !owner_->Strike(Call::kClose) && closed;
  }

 private:
  FaultyBackend* owner_;
  std::unique_ptr<platform::WritableFile> file_;
};

class FaultySwap : public platform::SwapFileWrapper {
 public:
  FaultySwap(FaultyBackend* owner, std::unique_ptr<platform::SwapFile> file)
      : SwapFileWrapper(std::move(file)), owner_(owner) {}
  std::unique_ptr<platform::WritableFile> Writer() override {
    std::unique_ptr<platform::WritableFile> writer = SwapFileWrapper::Writer();
    // A null writer from the wrapped swap is passed on as is, and nothing is counted.
    if (!writer) return nullptr;
    return std::make_unique<FaultyWritable>(owner_, std::move(writer));
  }
  std::unique_ptr<platform::ReadableFile> Reader() override {
    std::unique_ptr<platform::ReadableFile> reader = SwapFileWrapper::Reader();
    if (!reader) return nullptr;
    return std::make_unique<FaultyReadable>(owner_, std::move(reader));
  }
  platform::Outcome MoveOver(const std::string& to) override {
    // Gives back the outcome the test chose in replace_failure, such as kCrossDevice, without
    // moving anything.
    if (owner_->Strike(Call::kReplace)) return owner_->replace_failure;
    return SwapFileWrapper::MoveOver(to);
  }
  platform::Outcome Remove() override {
    if (owner_->Strike(Call::kRemove)) return platform::Outcome::kFailed;
    return SwapFileWrapper::Remove();
  }

 private:
  FaultyBackend* owner_;
};

// Counts an open for writing, fails it when its turn has come, and wraps what open opened.
template <typename Open>
platform::Outcome OpenWritable(FaultyBackend* owner, std::unique_ptr<platform::WritableFile>* file,
                               Open open) {
  // The strike comes before open runs, so a struck open never reaches the target and leaves *file
  // untouched.
  if (owner->Strike(Call::kOpenWrite)) return platform::Outcome::kFailed;
  std::unique_ptr<platform::WritableFile> inner;
  platform::Outcome opened = open(&inner);
  // Only a kOk outcome is wrapped; any other outcome is returned without this function setting
  // *file.
  if (opened == platform::Outcome::kOk) {
    *file = std::make_unique<FaultyWritable>(owner, std::move(inner));
  }
  return opened;
}

}  // namespace

const char* CallName(Call call) {
  // The names must stay in the order of the Call enum, since the enum's value is the index.
  static const char* const kNames[kCallKinds] = {"OpenRead", "OpenWrite", "Read",          "Append",
                                                 "Close",    "Stat",      "ListDirectory", "Remove",
                                                 "Replace",  "Spawn",     "OpenLock"};
  return kNames[static_cast<int>(call)];
}

// restore_ keeps target so that the destructor can install it again.
FaultyBackend::FaultyBackend(platform::Backend* target) : BackendWrapper(target), restore_(target) {
  platform::InstallBackend(this);
}

FaultyBackend::~FaultyBackend() { platform::InstallBackend(restore_); }

void FaultyBackend::Fail(Call call, int nth, bool from_then_on) {
  int kind = static_cast<int>(call);
  // fail_at is a count from the start: with 3 calls already counted, Fail(call, 2) sets it to 5. A
  // new rule replaces any earlier one for the kind.
  rules_[kind] = Rule{counts_[kind] + nth, from_then_on};
}

bool FaultyBackend::Strike(Call call) {
  int kind = static_cast<int>(call);
  // The count rises before the rule is checked, so every call is counted, whether struck or not.
  int count = ++counts_[kind];
  const Rule& rule = rules_[kind];
  if (rule.fail_at == 0) return false;
  // With fail_at 5 only the fifth call fails; with from_then_on, the fifth and every later one
  // fail.
  return count == rule.fail_at || (rule.from_then_on && count > rule.fail_at);
}

platform::Outcome FaultyBackend::OpenRead(const std::string& path,
                                          std::unique_ptr<platform::ReadableFile>* file) {
  if (Strike(Call::kOpenRead)) return platform::Outcome::kFailed;
  std::unique_ptr<platform::ReadableFile> inner;
  platform::Outcome opened = target()->OpenRead(path, &inner);
  if (opened == platform::Outcome::kOk) {
    *file = std::make_unique<FaultyReadable>(this, std::move(inner));
  }
  return opened;
}

platform::Outcome FaultyBackend::OpenWrite(const std::string& path, platform::WriteMode mode,
                                           std::unique_ptr<platform::WritableFile>* file) {
  return OpenWritable(this, file, [&](std::unique_ptr<platform::WritableFile>* inner) {
    return target()->OpenWrite(path, mode, inner);
  });
}

platform::Outcome FaultyBackend::CreateSwap(const std::string& path,
                                            std::unique_ptr<platform::SwapFile>* swap) {
  // Creating a swap is counted as kOpenWrite, so it shares that count with OpenWrite.
  if (Strike(Call::kOpenWrite)) return platform::Outcome::kFailed;
  std::unique_ptr<platform::SwapFile> inner;
  platform::Outcome created = target()->CreateSwap(path, &inner);
  if (created == platform::Outcome::kOk)
    *swap = std::make_unique<FaultySwap>(this, std::move(inner));
  return created;
}

platform::Outcome FaultyBackend::OpenLock(const std::string& path, bool create, bool* created,
                                          std::unique_ptr<platform::FileLock>* lock) {
  // Only the open is counted; the lock that comes back is the target's, not wrapped.
  if (Strike(Call::kOpenLock)) return platform::Outcome::kFailed;
  return target()->OpenLock(path, create, created, lock);
}

std::optional<platform::FileInfo> FaultyBackend::Stat(const std::string& path) {
  if (Strike(Call::kStat)) return std::nullopt;
  return target()->Stat(path);
}

std::optional<platform::FileInfo> FaultyBackend::StatWithStoredName(const std::string& path) {
  // Shares kStat's count and rule with Stat.
  if (Strike(Call::kStat)) return std::nullopt;
  return target()->StatWithStoredName(path);
}

std::optional<std::vector<std::string>> FaultyBackend::ListDirectory(const std::string& path) {
  if (Strike(Call::kListDirectory)) return std::nullopt;
  return target()->ListDirectory(path);
}

platform::Outcome FaultyBackend::Remove(const std::string& path) {
  if (Strike(Call::kRemove)) return platform::Outcome::kFailed;
  return target()->Remove(path);
}

platform::Outcome FaultyBackend::Spawn(const std::string& path, int window_style) {
  if (Strike(Call::kSpawn)) return platform::Outcome::kFailed;
  return target()->Spawn(path, window_style);
}

}  // namespace sandbox
