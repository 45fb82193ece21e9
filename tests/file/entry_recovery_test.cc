// Putting back the entries of an entry swap file (what clean-swaps does; its outcomes are
// tested through kyt in the maintenance commands' tests): how much of each file it reads.
#include "file/entry_recovery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "tests/support/library_fixture.h"

namespace File {
namespace {

constexpr std::string_view kPath = "C:\\Work\\q.POF";

// A reader that counts the bytes that another hands out.
class CountedReader : public platform::ReadableFile {
 public:
  CountedReader(std::unique_ptr<platform::ReadableFile> reader, std::uint64_t* read)
      : reader_(std::move(reader)), read_(read) {}
  std::optional<std::size_t> Read(char* buf, std::size_t n) override {
    std::optional<std::size_t> got = reader_->Read(buf, n);
    *read_ += got.value_or(0);
    return got;
  }
  bool Rewind() override { return reader_->Rewind(); }
  bool Seek(std::uint64_t offset) override { return reader_->Seek(offset); }

 private:
  std::unique_ptr<platform::ReadableFile> reader_;
  std::uint64_t* read_;
};

// Counts the bytes read from the file at one host path, however often it is opened.
class CountingBackend : public platform::BackendWrapper {
 public:
  CountingBackend(platform::Backend* target, std::string path)
      : BackendWrapper(target), path_(std::move(path)) {
    platform::InstallBackend(this);
  }
  ~CountingBackend() override { platform::InstallBackend(target()); }

  platform::Outcome OpenRead(const std::string& path,
                             std::unique_ptr<platform::ReadableFile>* file) override {
    platform::Outcome opened = target()->OpenRead(path, file);
    if (opened == platform::Outcome::kOk && path == path_) {
      *file = std::make_unique<CountedReader>(std::move(*file), &read);
    }
    return opened;
  }

  std::uint64_t read = 0;

 private:
  std::string path_;
};

class EntryRecoveryTest : public sandbox::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    sandbox_.MakeDirectory("c/Work");
  }

  // An entry of some size, so that a file read once more shows.
  static std::string Entry(const std::string& name) {
    return "---" + name + "\r\n" + std::string(1000, 'x') + "\r\n";
  }

  // The content of an entry swap file, as the descriptor that clean-swaps locked gives it,
  // counting the bytes read from it into *read.
  std::unique_ptr<platform::ReadableFile> Swap(const std::string& content, std::uint64_t* read) {
    sandbox_.Write("c/Temp/CFP.q.POF.1.A3F.TMP", content);
    std::unique_ptr<platform::ReadableFile> file;
    EXPECT_EQ(
        platform::CurrentBackend().OpenRead(sandbox_.Host("c/Temp/CFP.q.POF.1.A3F.TMP"), &file),
        platform::Outcome::kOk);
    return std::make_unique<CountedReader>(std::move(file), read);
  }
};

// The swap file is walked once to find its entries; then only what goes back is read again.
TEST_F(EntryRecoveryTest, ReadsTheSwapFileOnceBeforeItCopiesFromIt) {
  const std::string e1 = Entry("h1"), e2 = Entry("h2"), e3 = Entry("h3");
  const std::string swap = e1 + e2 + e3;
  std::uint64_t read = 0;
  ASSERT_EQ(PutBackEntries(Swap(swap, &read), kPath), PutBack::kDone);
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), e2 + e3) << "no entry file: all past the first";
  EXPECT_LE(read, swap.size() + (e2 + e3).size());
}

// The queue is walked once to find the swap file's entries in it; then only what is compared
// is read again.
TEST_F(EntryRecoveryTest, ReadsTheQueueOnceBeforeItComparesIt) {
  const std::string e1 = Entry("h1"), e2 = Entry("h2"), e3 = Entry("h3"), x = Entry("hx");
  const std::string queue = x + e2;  // a copy back that was killed after its second entry
  sandbox_.Write("c/Work/q.POF", queue);
  CountingBackend counted(&platform::CurrentBackend(), sandbox_.Host("c/Work/q.POF"));
  std::uint64_t swap_read = 0;
  ASSERT_EQ(PutBackEntries(Swap(e1 + e2 + e3, &swap_read), kPath), PutBack::kDone);
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), x + e2 + e3);
  EXPECT_LE(counted.read, queue.size() + e2.size());
}

}  // namespace
}  // namespace File
