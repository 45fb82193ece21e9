#include "platform/files.h"
#include "platform/swap_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/backend.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  // Reads every line of a file as the library does: until AtEnd.
  std::vector<std::string> ReadAll(std::string_view path) {
    std::vector<std::string> lines;
    int number = FreeFile();
    EXPECT_TRUE(Open(number, path, OpenMode::kRead));
    while (!AtEnd(number)) lines.push_back(ReadLine(number).value_or("<failed>"));
    EXPECT_TRUE(Close(number));
    EXPECT_EQ(ReadAllByRuns(path), lines) << "ForEachLine splits lines as ReadLine does";
    EXPECT_EQ(ReadAllByPieces(path), lines) << "ForEachLinePiece joins to ReadLine's lines";
    return lines;
  }

  // The lines as ForEachLinePiece's pieces join to them; every piece must fit the buffer.
  std::vector<std::string> ReadAllByPieces(std::string_view path) {
    std::vector<std::string> lines;
    std::string line;
    int number = FreeFile();
    EXPECT_TRUE(Open(number, path, OpenMode::kRead));
    ForEachLinePiece(number, [&](std::string_view piece, bool ends_line) {
      EXPECT_LE(piece.size(), kBuffer);
      line += piece;
      if (ends_line) lines.push_back(std::exchange(line, std::string()));
      return true;
    });
    EXPECT_EQ(line, "") << "a piece that no end of line followed";
    EXPECT_TRUE(Close(number));
    return lines;
  }

  static constexpr std::size_t kBuffer = 64 * 1024;

  std::vector<std::string> ReadAllByRuns(std::string_view path) {
    int number = FreeFile();
    EXPECT_TRUE(Open(number, path, OpenMode::kRead));
    std::vector<std::string> lines = ReadAllOpen(number);
    EXPECT_TRUE(Close(number));
    return lines;
  }

  // The lines left to read under number, by ForEachLine.
  static std::vector<std::string> ReadAllOpen(int number) {
    std::vector<std::string> lines;
    ForEachLine(number, [&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    });
    return lines;
  }

  sandbox::Sandbox box_;
};

TEST_F(FilesTest, FreeFileIsTheLowestNumberNoOpenFileHolds) {
  box_.Write("c/f", "x");
  EXPECT_EQ(FreeFile(), 1);
  ASSERT_TRUE(Open(1, "C:\\f", OpenMode::kRead));
  ASSERT_TRUE(Open(2, "C:\\f", OpenMode::kRead));
  ASSERT_TRUE(Open(3, "C:\\f", OpenMode::kRead));
  EXPECT_EQ(FreeFile(), 4);
  Close(2);
  EXPECT_EQ(FreeFile(), 2);
  EXPECT_FALSE(Open(1, "C:\\f", OpenMode::kRead)) << "number in use";
  EXPECT_TRUE(Close(42)) << "closing an unused number does nothing";
}

TEST_F(FilesTest, LinesEndAtCrLfOrLoneLfAndKeepLoneCr) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"lone cr stays", "a\rb\r\nc", {"a\rb", "c"}},
      {"last line without ending", "a\r\nlast", {"a", "last"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"cr at the very end", "a\r", {"a\r"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    box_.Write("c/lines", c.bytes);
    EXPECT_EQ(ReadAll("C:\\lines"), c.lines) << c.name;
  }
}

TEST_F(FilesTest, LinesSpanningReadChunksComeWhole) {
  std::string long_line(100000, 'x');
  box_.Write("c/big", long_line + "\r\n" + long_line + "y\r\n");
  std::vector<std::string> lines = ReadAll("C:\\big");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], long_line);
  EXPECT_EQ(lines[1], long_line + "y");
}

TEST_F(FilesTest, CrLfSplitAcrossTwoReadChunksEndsTheLine) {
  std::string first(64 * 1024 - 1, 'a');  // its CR is the last byte of the first chunk
  box_.Write("c/split", first + "\r\nb\r\n");
  EXPECT_EQ(ReadAll("C:\\split"), (std::vector<std::string>{first, "b"}));
}

// A rewind reads the file again from its first line wherever reading stood: nothing read
// yet, within the first read chunk, past it, or at the end. A rewind that fails is a failed
// read.
TEST_F(FilesTest, RewindReadsTheFileAgainFromItsFirstLine) {
  std::vector<std::string> lines;
  std::string bytes;
  for (int i = 0; i < 10000; ++i) {
    lines.push_back("line " + std::to_string(i));
    bytes += lines.back() + "\r\n";
  }
  lines.push_back("last");
  box_.Write("c/r", bytes + "last");
  for (std::size_t read_before :
       {std::size_t{0}, std::size_t{1}, std::size_t{8000}, lines.size()}) {
    ASSERT_TRUE(Open(1, "C:\\r", OpenMode::kRead));
    for (std::size_t i = 0; i < read_before; ++i) ReadLineView(1);
    EXPECT_TRUE(Rewind(1)) << read_before;
    EXPECT_EQ(ReadAllOpen(1), lines) << read_before;
    EXPECT_TRUE(Close(1)) << read_before;
  }
  ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kWrite));
  EXPECT_FALSE(Rewind(1)) << "a file open for writing";
  EXPECT_TRUE(Close(1));
  EXPECT_FALSE(Rewind(1)) << "no file";

  sandbox::FaultyBackend faults(&box_.backend());
  faults.Fail(sandbox::Call::kRead, 2);
  ASSERT_TRUE(Open(1, "C:\\r", OpenMode::kRead));
  EXPECT_EQ(ReadLineView(1), "line 0");
  EXPECT_FALSE(Rewind(1));
  EXPECT_TRUE(AtEnd(1));
  EXPECT_FALSE(Close(1));
}

// Bytes taken as they stand leave the lines after them to be read as usual, also where they
// end within a line or past the first read chunk.
TEST_F(FilesTest, BytesTakenAsTheyStandAreFollowedByTheRestOfTheFile) {
  std::string first(70000, 'a');
  box_.Write("c/b", first + "\r\nb\nc\r\n");
  struct Case {
    std::size_t taken;
    std::vector<std::string> lines;
  } cases[] = {
      {0, {first, "b", "c"}},
      {5, {first.substr(5), "b", "c"}},
      {70002, {"b", "c"}},
      {70004, {"c"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Open(1, "C:\\b", OpenMode::kRead));
    std::string taken;
    while (taken.size() < c.taken) {
      std::optional<std::string_view> bytes = ReadBytes(1, c.taken - taken.size());
      ASSERT_TRUE(bytes.has_value()) << c.taken;
      taken += *bytes;
    }
    EXPECT_EQ(taken, (first + "\r\nb\nc\r\n").substr(0, c.taken));
    EXPECT_EQ(ReadAllOpen(1), c.lines) << c.taken;
    EXPECT_EQ(ReadBytes(1, 10), std::nullopt) << "nothing past the end";
    EXPECT_TRUE(Close(1));
  }
}

// A file read from memory whose reader can only start again from the first byte, in reads
// of at most seven bytes: SeekRead moves it by reading up to the offset.
class RewindOnly : public ReadableFile {
 public:
  explicit RewindOnly(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::size_t> Read(char* buf, std::size_t n) override {
    std::size_t count = std::min({n, std::size_t{7}, bytes_.size() - at_});
    bytes_.copy(buf, count, at_);
    at_ += count;
    return count;
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// ReadOffset counts the bytes taken, however they were taken, and SeekRead reads on from
// an offset that ReadOffset gave, before or after where reading stands, within the first
// chunk or past it, also in the middle of a line: on the host's files and on a reader that
// can only rewind. A move after a failed read fails.
TEST_F(FilesTest, SeekReadReadsOnFromAnOffsetThatReadOffsetGave) {
  const std::string first(70000, 'a');
  const std::string bytes = first + "\r\nb\nc=d\r\n";
  box_.Write("c/s", bytes);
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "host file" : "rewind-only reader");
    ASSERT_TRUE(host ? Open(1, "C:\\s", OpenMode::kRead)
                     : OpenReader(1, std::make_unique<RewindOnly>(bytes)));
    EXPECT_EQ(ReadOffset(1), 0u);
    ASSERT_TRUE(ReadBoundedRun(1).has_value());
    std::optional<std::uint64_t> in_line = ReadOffset(1);
    EXPECT_EQ(in_line, kBuffer) << "a run that goes on takes what the buffer held";
    EXPECT_EQ(ReadLine(1), first.substr(kBuffer));
    EXPECT_EQ(ReadOffset(1), first.size() + 2);
    EXPECT_EQ(ReadLine(1), "b");
    std::optional<std::uint64_t> at_c = ReadOffset(1);
    EXPECT_EQ(at_c, first.size() + 4);
    EXPECT_EQ(ReadAllOpen(1), std::vector<std::string>{"c=d"});
    EXPECT_EQ(ReadOffset(1), bytes.size());

    struct Case {
      std::uint64_t offset;
      std::vector<std::string> lines;
    } cases[] = {
        {*at_c, {"c=d"}},
        {*in_line, {first.substr(kBuffer), "b", "c=d"}},
        {2, {first.substr(2), "b", "c=d"}},
        {bytes.size(), {}},
    };
    for (const Case& c : cases) {
      EXPECT_TRUE(SeekRead(1, c.offset)) << c.offset;
      EXPECT_EQ(ReadOffset(1), c.offset);
      EXPECT_EQ(ReadAllOpen(1), c.lines) << c.offset;
    }
    EXPECT_TRUE(Close(1));
  }
  EXPECT_FALSE(SeekRead(1, 0)) << "no file";

  sandbox::FaultyBackend faults(&box_.backend());
  faults.Fail(sandbox::Call::kRead, 2);
  ASSERT_TRUE(Open(1, "C:\\s", OpenMode::kRead));
  EXPECT_EQ(ReadBytes(1, 3), "aaa");
  EXPECT_FALSE(SeekRead(1, 0)) << "the move itself fails";
  EXPECT_FALSE(SeekRead(1, 0)) << "a failed read stays";
  EXPECT_TRUE(AtEnd(1));
  EXPECT_FALSE(Close(1));
}

// The table remembers the file found last: reading two files in turn, and a number that is
// closed and opened again on another file, must each reach the right file.
// Lines longer than the buffer, ending at and around its edge: the pieces still join to
// ReadLine's lines (checked by ReadAll), and a long line comes in more than one piece.
TEST_F(FilesTest, PiecesOfLongLinesJoinToTheLines) {
  const std::string full(kBuffer, 'a');
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a line of just the buffer at the end", full},
      {"and its CR at the end", full + "\r"},
      {"a CR at the buffer's edge before LF", full.substr(1) + "\r\nb"},
      {"a lone CR at the buffer's edge", full.substr(1) + "\rb\r\n"},
      {"several buffers", full + full + "b\r\n" + full + "\n"},
      {"short lines after a long one", full + "x\r\ny\r\n\r\nz"},
  };
  for (const Case& c : cases) {
    box_.Write("c/long", c.bytes);
    std::vector<std::string> lines = ReadAll("C:\\long");
    ASSERT_FALSE(lines.empty()) << c.name;
    int pieces = 0;
    int number = FreeFile();
    ASSERT_TRUE(Open(number, "C:\\long", OpenMode::kRead));
    ForEachLinePiece(number, [&](std::string_view, bool ends_line) {
      ++pieces;
      return !ends_line;
    });
    Close(number);
    EXPECT_GT(pieces, 1) << c.name << ": the first line outgrows the buffer";
  }
}

// Files of lines of random lengths, some past the buffer, of bytes among which CR and LF
// are common, so that line ends and lone CRs fall on the buffer's edges in many ways:
// ReadAll checks that the pieces join to ReadLine's lines.
TEST_F(FilesTest, PiecesOfRandomLinesJoinToTheLines) {
  std::mt19937 random(7);
  for (int file = 0; file < 8; ++file) {
    std::string bytes;
    while (bytes.size() < 3 * kBuffer) {
      std::size_t length = random() % 4 == 0 ? kBuffer - 2 + random() % 4 : random() % 300;
      bytes.append(length, 'a');
      for (int i = 0; i < 3 && length > 0; ++i) {
        bytes[bytes.size() - 1 - random() % length] = "\r\nb"[random() % 3];
      }
      bytes += random() % 2 == 0 ? "\r\n" : "\n";
    }
    if (random() % 2 == 0) bytes += "\r";
    box_.Write("c/random", bytes);
    ReadAll("C:\\random");
  }
}

TEST_F(FilesTest, LineViewsFollowTheirOwnNumber) {
  box_.Write("c/one", "1a\r\n1b\r\n");
  box_.Write("c/two", "2a\r\n2b\r\n");
  ASSERT_TRUE(Open(1, "C:\\one", OpenMode::kRead));
  ASSERT_TRUE(Open(2, "C:\\two", OpenMode::kRead));
  EXPECT_EQ(ReadLineView(1), "1a");
  EXPECT_EQ(ReadLineView(2), "2a");
  EXPECT_EQ(ReadLineView(1), "1b");
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(ReadLineView(1), std::nullopt) << "a closed number reads nothing";
  ASSERT_TRUE(Open(1, "C:\\two", OpenMode::kRead));
  EXPECT_EQ(ReadLineView(1), "2a");
  EXPECT_EQ(ReadLineView(2), "2b");
  EXPECT_TRUE(AtEnd(2));
  CloseAllFiles();
  EXPECT_TRUE(AtEnd(1));
}

TEST_F(FilesTest, WriteModesAndCrLf) {
  ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kWrite));
  EXPECT_TRUE(WriteLine(1, "one"));
  EXPECT_TRUE(Close(1));
  ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kAppend));
  EXPECT_TRUE(WriteLine(1, ""));
  EXPECT_TRUE(WriteLine(1, "two"));
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(box_.Read("c/w"), "one\r\n\r\ntwo\r\n");
  ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kWrite));
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(box_.Read("c/w"), "");
}

TEST_F(FilesTest, AppendingEndsAnUnendedLastLineFirst) {
  struct Case {
    std::string before;
    std::string after;
  } cases[] = {
      {"a=1", "a=1\r\nK=V\r\n"},
      {"a=1\r", "a=1\r\r\nK=V\r\n"},
      {"a=1\r\n", "a=1\r\nK=V\r\n"},
      {"a=1\n", "a=1\nK=V\r\n"},
      {"", "K=V\r\n"},
  };
  for (const Case& c : cases) {
    box_.Write("c/w", c.before);
    ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kAppend));
    EXPECT_TRUE(WriteLine(1, "K=V"));
    EXPECT_TRUE(Close(1));
    EXPECT_EQ(box_.Read("c/w"), c.after) << c.before;
  }
  // Opened for appending and closed with nothing written: the file stays as it was.
  box_.Write("c/w", "a=1");
  ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kAppend));
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(box_.Read("c/w"), "a=1");
}

TEST_F(FilesTest, WhatIsWrittenUnderOneNumberGoesInOneWrite) {
  sandbox::FaultyBackend faults(&box_.backend());
  std::string long_line(100 * 1024, 'x');
  box_.Write("c/w", "old");
  ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kAppend));
  EXPECT_TRUE(WriteLine(1, "header\r\n" + long_line));
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(faults.Count(sandbox::Call::kAppend), 1);
  EXPECT_EQ(box_.Read("c/w"), "old\r\nheader\r\n" + long_line + "\r\n");
}

TEST_F(FilesTest, ANameIsTakenByAnythingThatStandsAtIt) {
  box_.Write("c/file", "x");
  box_.MakeDirectory("c/dir");
  for (const char* name : {"C:\\file", "C:\\dir"}) EXPECT_EQ(NameTaken(name), true) << name;
  EXPECT_EQ(NameTaken("C:\\free"), false);
#ifndef _WIN32
  // A named pipe and a dangling link: kinds of files that only a POSIX file system has.
  ASSERT_EQ(::mkfifo(box_.Host("c/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(box_.Host("c/nowhere").c_str(), box_.Host("c/dangling").c_str()), 0);
  for (const char* name : {"C:\\fifo", "C:\\dangling"}) EXPECT_EQ(NameTaken(name), true) << name;
  EXPECT_FALSE(FileExists("C:\\dangling"));
#endif
}

TEST_F(FilesTest, OpenFailsForMissingFilesDirectoriesAndEmptyPaths) {
  box_.MakeDirectory("c/dir");
  EXPECT_FALSE(Open(1, "C:\\missing", OpenMode::kRead));
  EXPECT_FALSE(Open(1, "C:\\dir", OpenMode::kRead));
  EXPECT_FALSE(Open(1, "C:\\dir", OpenMode::kAppend));
  EXPECT_FALSE(Open(1, "", OpenMode::kAppend));
  EXPECT_FALSE(Open(1, "C:\\no\\such\\dir\\f", OpenMode::kAppend));
  EXPECT_EQ(FreeFile(), 1);
  EXPECT_TRUE(AtEnd(1));
  EXPECT_EQ(ReadLine(1), std::nullopt);
  EXPECT_FALSE(WriteLine(1, "x"));
}

TEST_F(FilesTest, CreateNewNeverOpensATakenName) {
  box_.Write("c/taken", "theirs");
  EXPECT_EQ(CreateNew(1, "C:\\taken"), CreateResult::kNameTaken);
  EXPECT_EQ(CreateNew(1, "C:\\TAKEN"), CreateResult::kNameTaken);
  EXPECT_EQ(box_.Read("c/taken"), "theirs");
  EXPECT_EQ(CreateNew(1, "C:\\no\\dir\\f"), CreateResult::kFailed);
  EXPECT_EQ(CreateNew(1, "C:\\fresh"), CreateResult::kCreated);
  EXPECT_TRUE(WriteLine(1, "mine"));
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(box_.Read("c/fresh"), "mine\r\n");
}

TEST_F(FilesTest, CloseReportsAnyFailedReadOrWrite) {
  box_.Write("c/r", "a\r\nb\r\n");
  {
    sandbox::FaultyBackend faults(&box_.backend());
    faults.Fail(sandbox::Call::kAppend, 1);
    ASSERT_TRUE(Open(1, "C:\\w", OpenMode::kWrite));
    EXPECT_TRUE(WriteLine(1, "buffered"));
    EXPECT_FALSE(Close(1)) << "the buffered line could not be written out";

    faults.Fail(sandbox::Call::kRead, 1);
    ASSERT_TRUE(Open(1, "C:\\r", OpenMode::kRead));
    EXPECT_TRUE(AtEnd(1)) << "a file that cannot be read is at its end";
    EXPECT_FALSE(Close(1));
  }
  EXPECT_EQ(box_.Read("c/w"), "buffe") << "half of the failed write reached the disk";
}

TEST_F(FilesTest, LengthExistenceAndBareName) {
  box_.Write("c/d/File.TXT", "12345");
  box_.MakeDirectory("c/d/sub");
  EXPECT_EQ(FileLength("C:\\d\\file.txt"), 5);
  EXPECT_EQ(FileLength("C:\\d\\none"), std::nullopt);
  EXPECT_EQ(FileLength("C:\\d\\sub"), std::nullopt);
  EXPECT_EQ(BareName("C:\\d\\file.txt"), "File.TXT");
  EXPECT_EQ(BareName("C:\\d\\sub"), "") << "a directory is no plain file";
  EXPECT_EQ(BareName("C:\\d\\none"), "");
  EXPECT_EQ(BareName(""), "");
  EXPECT_TRUE(FileExists("C:\\D\\FILE.txt"));
  EXPECT_FALSE(FileExists("C:\\d\\sub"));
  EXPECT_TRUE(DirectoryExists("C:\\d\\SUB"));
  EXPECT_TRUE(DeleteFile("C:\\d\\FILE.TXT"));
  EXPECT_FALSE(DeleteFile("C:\\d\\FILE.TXT"));
  EXPECT_FALSE(box_.Exists("c/d/File.TXT"));
}

TEST_F(FilesTest, BareNameReportsAFailedTest) {
  sandbox::FaultyBackend faults(&box_.backend());
  faults.Fail(sandbox::Call::kStat, 1, true);
  EXPECT_EQ(BareName("C:\\anything"), std::nullopt);
}

// A read-only file (on Windows its attribute, elsewhere a file whose owner has no write bit,
// which binds root too) is neither replaced, emptied nor appended to.
TEST_F(FilesTest, AReadOnlyFileIsNotChanged) {
  namespace fs = std::filesystem;
  constexpr std::string_view kOld = "k=old\r\n";
  box_.Write("c/new", "k=new\r\n");
  box_.Write("c/ro", kOld);
  fs::permissions(box_.Host("c/ro"), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(ReadOnly("C:\\ro"));
  EXPECT_FALSE(ReadOnly("C:\\new"));
  EXPECT_FALSE(ReadOnly("C:\\absent"));

  std::unique_ptr<Swap> swap;
  ASSERT_EQ(Swap::Create(2, "C:\\Temp\\DSP.ro.1.TMP", &swap), CreateResult::kCreated);
  ASSERT_TRUE(WriteLine(2, "k=new") && Close(2));
  struct Case {
    const char* name;
    std::function<bool()> change;
  } cases[] = {
      {"replace", [&] { return swap->Replace("C:\\ro"); }},
      {"write", [] { return Open(1, "C:\\ro", OpenMode::kWrite); }},
      {"append", [] { return Open(1, "C:\\ro", OpenMode::kAppend); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.change()) << c.name;
    Close(1);
    EXPECT_EQ(box_.Read("c/ro"), kOld) << c.name;
  }
  fs::permissions(box_.Host("c/ro"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(swap->Replace("C:\\ro")) << "the refused replacement is still there to try";
  EXPECT_EQ(box_.Read("c/ro"), "k=new\r\n");
}

}  // namespace
}  // namespace platform
