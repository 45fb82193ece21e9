// Removing the top entry: what remains at the byte level, an entry that another program
// appends meanwhile, and every failed step, none of which may change the queue.
#include <gtest/gtest.h>

#include "file/entry_files.h"
#include "platform/files.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/library_fixture.h"

namespace File {
namespace {

using sandbox::Call;

constexpr std::string_view kPath = "C:\\Work\\q.POF";
const std::string kTwoEntries = "lead\r\n---h1\r\nb1\r\n---h2\r\nb2\r\n\r\n";
const std::string kAfterRemoval = "---h2\r\nb2\r\n\r\n";

class DeleteTopEntryTest : public sandbox::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    sandbox_.MakeDirectory("c/Work");
  }
};

TEST_F(DeleteTopEntryTest, KeepsEverythingFromTheSecondHeaderLineOn) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"leading lines go with the top entry", kTwoEntries, kAfterRemoval},
      {"three entries", "---h1\r\n---h2\r\nb2\r\n---h3\r\n", "---h2\r\nb2\r\n---h3\r\n"},
      {"an empty top entry", "---h1\r\n---h2\r\nb2\r\n", "---h2\r\nb2\r\n"},
      {"one entry leaves an empty file", "---h1\r\nb1\r\n", ""},
      {"no header at all", "x\r\ny\r\n", ""},
      {"an empty file stays empty", "", ""},
      {"a last line without CR LF gets one", "---h1\r\n---h2\r\nx", "---h2\r\nx\r\n"},
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/Work/q.POF", c.before);
    DeleteTopEntry(kPath);
    EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), c.after) << c.name;
    EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << "swap left: " << c.name;
  }
}

TEST_F(DeleteTopEntryTest, AMissingFileIsLeftExistingAndEmpty) {
  DeleteTopEntry(kPath);
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), "");
  EXPECT_EQ(ReadTopEntry(kPath), "");
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{});
}

// Another program, which takes no lock, that appends an entry to the entry file while a
// removal runs: when the removal has read the old file to its end, just before the swap file
// takes its place, or just after, through a handle it opened before; or its header line
// before the rename and its text only once the removal has found the header line last.
enum class AppendAt { kAfterTheCopy, kBeforeTheRename, kAfterTheRename, kAcrossTheRename };

class AppendMeanwhile : public platform::BackendWrapper {
 public:
  AppendMeanwhile(platform::Backend* target, std::string entry_file, AppendAt when)
      : BackendWrapper(target), entry_file_(std::move(entry_file)), when_(when) {}

  platform::Outcome OpenRead(const std::string& path,
                             std::unique_ptr<platform::ReadableFile>* file) override {
    platform::Outcome opened = target()->OpenRead(path, file);
    if (opened == platform::Outcome::kOk && path == entry_file_ &&
        (when_ == AppendAt::kAfterTheCopy || when_ == AppendAt::kAcrossTheRename)) {
      *file = std::make_unique<AtTheEnd>(this, std::move(*file));
    }
    return opened;
  }

  platform::Outcome CreateSwap(const std::string& path,
                               std::unique_ptr<platform::SwapFile>* swap) override {
    platform::Outcome created = target()->CreateSwap(path, swap);
    if (created == platform::Outcome::kOk && when_ != AppendAt::kAfterTheCopy) {
      *swap = std::make_unique<AtTheRename>(this, std::move(*swap));
    }
    return created;
  }

  // What the entry file held when the swap file began to move over it.
  std::string before_rename;

 private:
  std::unique_ptr<platform::WritableFile> OpenEntryFile() {
    std::unique_ptr<platform::WritableFile> file;
    target()->OpenWrite(entry_file_, platform::WriteMode::kAppend, &file);
    return file;
  }
  void Append(platform::WritableFile& file) {
    if (appended_) return;
    appended_ = true;
    file.Append("---other\r\nnew\r\n");
    file.Close();
  }

  // Appends once the removal first reads the end of the old file; for an entry split across
  // the rename, its text once the removal, after the rename, has found nothing more come.
  class AtTheEnd : public platform::ReadableFile {
   public:
    AtTheEnd(AppendMeanwhile* owner, std::unique_ptr<platform::ReadableFile> file)
        : owner_(owner), file_(std::move(file)) {}
    std::optional<std::size_t> Read(char* buf, std::size_t n) override {
      std::optional<std::size_t> got = file_->Read(buf, n);
      if (got != 0u) return got;
      if (owner_->when_ == AppendAt::kAfterTheCopy) owner_->Append(*owner_->OpenEntryFile());
      // The first end after the rename follows the header line; at the second nothing more
      // has come, and only a removal that waits for the text finds it.
      if (owner_->late_text_ && ++owner_->ends_after_rename_ == 2) {
        owner_->late_text_->Append("new\r\n");
        owner_->late_text_->Close();
        owner_->late_text_.reset();
      }
      return got;
    }
    bool Rewind() override { return file_->Rewind(); }
    bool Seek(std::uint64_t offset) override { return file_->Seek(offset); }

   private:
    AppendMeanwhile* owner_;
    std::unique_ptr<platform::ReadableFile> file_;
  };

  // Appends at the rename of the swap file over the entry file.
  class AtTheRename : public platform::SwapFileWrapper {
   public:
    AtTheRename(AppendMeanwhile* owner, std::unique_ptr<platform::SwapFile> file)
        : SwapFileWrapper(std::move(file)), owner_(owner) {}
    platform::Outcome MoveOver(const std::string& to) override {
      std::unique_ptr<platform::WritableFile> old_file = owner_->OpenEntryFile();
      owner_->before_rename = ReadAll(to);
      if (owner_->when_ == AppendAt::kBeforeTheRename) owner_->Append(*old_file);
      if (owner_->when_ == AppendAt::kAcrossTheRename) {
        old_file->Append("---other\r\n");
        owner_->late_text_ = std::move(old_file);
        return SwapFileWrapper::MoveOver(to);
      }
      platform::Outcome moved = SwapFileWrapper::MoveOver(to);
      owner_->Append(*old_file);  // through the handle to the old file, which has no name now
      return moved;
    }

   private:
    static std::string ReadAll(const std::string& path) {
      std::unique_ptr<platform::ReadableFile> file;
      std::string all;
      char buf[256];
      if (platform::HostBackend()->OpenRead(path, &file) != platform::Outcome::kOk) return all;
      while (std::optional<std::size_t> got = file->Read(buf, sizeof buf)) {
        if (*got == 0) break;
        all.append(buf, *got);
      }
      return all;
    }
    AppendMeanwhile* owner_;
  };

  std::string entry_file_;
  AppendAt when_;
  bool appended_ = false;
  // The old file, open for the text of the entry whose header line went in before the rename.
  std::unique_ptr<platform::WritableFile> late_text_;
  int ends_after_rename_ = 0;
};

// What another program appends while the top entry is removed is never lost, and comes
// after the remaining entries, as it came after them in the old file.
TEST_F(DeleteTopEntryTest, AnEntryAppendedMeanwhileComesAfterTheRemainingOnes) {
  for (AppendAt when : {AppendAt::kAfterTheCopy, AppendAt::kBeforeTheRename,
                        AppendAt::kAfterTheRename, AppendAt::kAcrossTheRename}) {
    sandbox_.Write("c/Work/q.POF", kTwoEntries);
    AppendMeanwhile other(&sandbox_.backend(), sandbox_.Host("c/Work/q.POF"), when);
    platform::InstallBackend(&other);
    DeleteTopEntry(kPath);
    platform::InstallBackend(&sandbox_.backend());
    int at = static_cast<int>(when);
    EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), kAfterRemoval + "---other\r\nnew\r\n") << at;
    EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << at;
    if (when != AppendAt::kAfterTheCopy) {
      EXPECT_TRUE(other.before_rename.starts_with(kTwoEntries))
          << at << ": until the rename the whole old queue is at the name";
    }
  }
}

TEST_F(DeleteTopEntryTest, AFailedStepChangesNothingAndLeavesNoSwapFile) {
  for (Call call : {Call::kOpenRead, Call::kOpenWrite, Call::kRead, Call::kAppend, Call::kClose,
                    Call::kReplace}) {
    sandbox_.Write("c/Work/q.POF", kTwoEntries);
    std::uint64_t identity = sandbox_.Identity("c/Work/q.POF");
    {
      sandbox::FaultyBackend faulty(&sandbox_.backend());
      faulty.Fail(call, 1);
      DeleteTopEntry(kPath);
      EXPECT_GE(faulty.Count(call), 1) << "not reached: " << sandbox::CallName(call);
    }
    EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), kTwoEntries) << sandbox::CallName(call);
    EXPECT_EQ(sandbox_.Identity("c/Work/q.POF"), identity)
        << sandbox::CallName(call) << ": the very same file";
    EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << sandbox::CallName(call);
  }
}

}  // namespace
}  // namespace File
