// Removing the top entry: what remains at the byte level, an entry appended meanwhile, and
// every failed step, none of which may lose a remaining entry.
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
    EXPECT_EQ(sandbox_.ListWithoutLocks("c/Temp"), std::vector<std::string>{})
        << "swap left: " << c.name;
  }
}

TEST_F(DeleteTopEntryTest, AMissingFileIsLeftExistingAndEmpty) {
  DeleteTopEntry(kPath);
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), "");
  EXPECT_EQ(ReadTopEntry(kPath), "");
  EXPECT_EQ(sandbox_.ListWithoutLocks("c/Temp"), std::vector<std::string>{});
}

// Another program that appends an entry while the file is renamed away.
class AppendWhileRenamed : public platform::BackendWrapper {
 public:
  AppendWhileRenamed(platform::Backend* target, std::string entry_file)
      : BackendWrapper(target), entry_file_(std::move(entry_file)) {}
  platform::Outcome Rename(const std::string& from, const std::string& to) override {
    platform::Outcome renamed = target()->Rename(from, to);
    if (from == entry_file_) {
      std::unique_ptr<platform::WritableFile> file;
      target()->OpenWrite(from, platform::WriteMode::kAppend, &file);
      file->Append("---other\r\nnew\r\n");
      file->Close();
    }
    return renamed;
  }

 private:
  std::string entry_file_;
};

TEST_F(DeleteTopEntryTest, AnEntryAppendedMeanwhileStaysBeforeTheRemainingOnes) {
  sandbox_.Write("c/Work/q.POF", kTwoEntries);
  AppendWhileRenamed other(&sandbox_.backend(), sandbox_.Host("c/Work/q.POF"));
  platform::InstallBackend(&other);
  DeleteTopEntry(kPath);
  platform::InstallBackend(&sandbox_.backend());
  EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), "---other\r\nnew\r\n" + kAfterRemoval);
}

TEST_F(DeleteTopEntryTest, AFailedStepLosesNoEntry) {
  struct Case {
    Call call;
    bool removed;    // the top entry is gone, the rest as it was; else all unchanged
    bool swap_kept;  // the swap file, with the old content, is left in the system directory
  } cases[] = {
      {Call::kRename, false, false},     // renaming away
      {Call::kOpenRead, false, false},   // opening the swap file
      {Call::kOpenWrite, false, false},  // re-creating the entry file
      {Call::kRead, false, false},       // reading the swap file
      {Call::kAppend, false, false},     // writing the remaining entries
      {Call::kClose, false, false},      // closing the new entry file
      {Call::kRemove, true, true},       // deleting the swap file
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/Work/q.POF", kTwoEntries);
    {
      sandbox::FaultyBackend faulty(&sandbox_.backend());
      faulty.Fail(c.call, 1);
      DeleteTopEntry(kPath);
      EXPECT_GE(faulty.Count(c.call), 1) << "not reached: " << sandbox::CallName(c.call);
    }
    EXPECT_EQ(sandbox_.Read("c/Work/q.POF"), c.removed ? kAfterRemoval : kTwoEntries)
        << sandbox::CallName(c.call);
    std::vector<std::string> swaps = sandbox_.ListWithoutLocks("c/Temp");
    ASSERT_EQ(swaps.size(), c.swap_kept ? 1u : 0u) << sandbox::CallName(c.call);
    if (c.swap_kept) {
      EXPECT_EQ(sandbox_.Read("c/Temp/" + swaps[0]), kTwoEntries);
      platform::DeleteFile("C:\\Temp\\" + swaps[0]);
    }
  }
}

TEST_F(DeleteTopEntryTest, WhenTheOldFileCannotGoBackItStaysAsTheSwapFile) {
  sandbox_.Write("c/Work/q.POF", kTwoEntries);
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    faulty.Fail(Call::kOpenWrite, 1);  // the entry file is not re-created
    faulty.Fail(Call::kRename, 2);     // and the swap file cannot be renamed back
    DeleteTopEntry(kPath);
  }
  EXPECT_FALSE(sandbox_.Exists("c/Work/q.POF"));
  std::vector<std::string> swaps = sandbox_.ListWithoutLocks("c/Temp");
  ASSERT_EQ(swaps.size(), 1u);
  EXPECT_EQ(sandbox_.Read("c/Temp/" + swaps[0]), kTwoEntries);
}

TEST_F(DeleteTopEntryTest, WhenAPartialCopyCannotBeReplacedTheSwapFileIsKept) {
  sandbox_.Write("c/Work/q.POF", kTwoEntries);
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    faulty.Fail(Call::kAppend, 1);   // the copy back fails halfway
    faulty.Fail(Call::kReplace, 1);  // and the old file cannot take its place again
    DeleteTopEntry(kPath);
  }
  std::vector<std::string> swaps = sandbox_.ListWithoutLocks("c/Temp");
  ASSERT_EQ(swaps.size(), 1u);
  EXPECT_EQ(sandbox_.Read("c/Temp/" + swaps[0]), kTwoEntries);
}

}  // namespace
}  // namespace File
