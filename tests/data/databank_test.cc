// The databank file format and its operations, byte for byte.
#include "data/databank.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/serial_lists.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/library_fixture.h"

namespace Data {
namespace {

constexpr const char* kBank = "C:\\Data\\Team";
constexpr const char* kBankFile = "c/Data/Team";

class DatabankTest : public sandbox::LibraryTest {
 protected:
  // Entries enough to fill more than one read chunk and more than one write chunk.
  static std::string LongRun() {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += "entry" + std::to_string(i) + "=some value\r\n";
    return bytes;
  }

  // Puts the databank in place with bytes, or leaves it absent for nullopt.
  void Given(const std::optional<std::string>& bytes) {
    sandbox_.MakeDirectory("c/Data");
    sandbox_.Remove(kBankFile);
    if (bytes) sandbox_.Write(kBankFile, *bytes);
  }
  std::optional<std::string> Bank() const { return sandbox_.Read(kBankFile); }

  // The file's identity: a replaced databank gets a new one, an appended one keeps it.
  std::uint64_t Identity() const { return sandbox_.Identity(kBankFile); }
};

TEST_F(DatabankTest, InitTakesTheSystemAndProgramDirectories) {
  EXPECT_EQ(BaseDir, "C:\\Temp");
  EXPECT_EQ(DatabankDir, "C:\\Program");
  sandbox_.UnsetEnv("KYT");
  sandbox_.SetEnv("TEMP", "C:\\Other\\");
  InitDatabank();
  EXPECT_EQ(BaseDir, "C:\\Other\\");
}

TEST_F(DatabankTest, PathResolution) {
  struct Case {
    const char* databank_dir;
    const char* name;
    const char* path;
  } cases[] = {
      {"C:\\Program", "C:\\FileLoc", "C:\\FileLoc"},
      {"C:\\Program", "Alpha.Project", "C:\\Program\\Alpha.Project"},
      {"C:\\Program", "Alpha\\Editor.app", "C:\\Program\\Alpha\\Editor.app"},
      {"C:\\Program", "\\Bank", "C:\\Program\\\\Bank"},
      {"", "\\Bank", "C:\\Temp\\Bank"},
      {"", "Bank", "Bank"},
      {"\\Rooted", "Bank", "C:\\Temp\\Rooted\\Bank"},
  };
  for (const Case& c : cases) {
    DatabankDir = c.databank_dir;
    EXPECT_EQ(DatabankPath(c.name), c.path) << c.databank_dir << " + " << c.name;
  }
}

TEST_F(DatabankTest, QueryReadsTheTrimmedValueOfTheFirstLineOfTheKey) {
  struct Case {
    const char* bytes;
    const char* key;
    const char* value;
  } cases[] = {
      {" Foo Bar = 12 \r\n", "foo bar", "12"},
      {" Foo Bar = 12 \r\n", "FOO  BAR", ""},
      {"a=b=c\r\n", "a", "b=c"},
      {"k=first\r\nk=second\r\n", "K", "first"},
      {"no equals sign\r\nk=v\r\n", "k", "v"},
      {"no equals sign\r\n", "no equals sign", ""},
      {"\tk=v\r\n", "k", ""},
      {"k=v\n", "k", "v"},
      {"k=v", "k", "v"},
      {"k=gr\xC3\xBC\xC3\x9F\r\n", "K", "gr\xC3\xBC\xC3\x9F"},
  };
  for (const Case& c : cases) {
    Given(c.bytes);
    EXPECT_EQ(Query(kBank, c.key), c.value) << c.bytes;
    EXPECT_EQ(Bank(), c.bytes) << "a query that finds a value changes nothing";
    std::string distrust = "unset";
    EXPECT_EQ(QueryTrusted(kBank, c.key, &distrust), c.value) << c.bytes;
    EXPECT_EQ(distrust, "") << c.bytes;
    EXPECT_EQ(Peek(kBank, c.key), c.value) << c.bytes;
    EXPECT_EQ(PeekEach(kBank, {c.key, "absent", c.key}),
              (std::vector<std::string>{c.value, "", c.value}))
        << c.bytes;
  }
}

TEST_F(DatabankTest, PeekLeavesAnEmptyValueAndWritesNoTrace) {
  DatabankTraceOn = true;
  const std::string bytes = "a=1\r\nk=\r\nK=later\r\nb=  \r\n";
  Given(bytes);
  EXPECT_EQ(Peek(kBank, "k"), "");
  EXPECT_EQ(Peek(kBank, "b"), "");
  EXPECT_EQ(Peek(kBank, "a"), "1");
  EXPECT_EQ(Bank(), bytes);
  EXPECT_FALSE(sandbox_.Exists("c/Program/Database_IO.log"));
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{});
}

TEST_F(DatabankTest, PeekEachGivesWhatPeekGivesThroughOneOpening) {
  DatabankTraceOn = true;
  const std::string long_value(100000, 'x');
  const std::string bytes =
      "a=1\r\nk=\r\nK=later\r\n b = two \r\njunk\r\nlong=" + long_value + "\r\nc=3\r\n";
  Given(bytes);
  const std::vector<std::string> keys = {"c", "k", "B", "absent", "long", "a", "A"};
  std::vector<std::string> one_by_one;
  for (const std::string& key : keys) one_by_one.push_back(Peek(kBank, key));
  EXPECT_EQ(one_by_one, (std::vector<std::string>{"3", "", "two", "", long_value, "1", "1"}));
  sandbox::FaultyBackend faults(&sandbox_.backend());
  // A second opening fails: the keys read through it would read as absent.
  faults.Fail(sandbox::Call::kOpenRead, 2, true);
  EXPECT_EQ(PeekEach(kBank, keys), one_by_one);
  EXPECT_EQ(faults.Count(sandbox::Call::kOpenRead), 1);
  EXPECT_EQ(Bank(), bytes);
  EXPECT_FALSE(sandbox_.Exists("c/Program/Database_IO.log"));
  EXPECT_EQ(PeekEach("C:\\Data\\None", {"a", "b"}), (std::vector<std::string>{"", ""}));
}

TEST_F(DatabankTest, QueryOfAnEmptyValueRemovesEveryLineOfTheKey) {
  std::string distrust;
  const std::function<std::string()> queries[] = {
      [] { return Query(kBank, "k"); }, [&] { return QueryTrusted(kBank, "k", &distrust); }};
  for (const auto& query : queries) {
    for (const char* empty : {"k=\r\n", "k=   \r\n"}) {
      Given(std::string("a=1\r\n") + empty + "junk\r\nK=later\r\nb=2\r\n");
      EXPECT_EQ(query(), "");
      EXPECT_EQ(Bank(), "a=1\r\njunk\r\nb=2\r\n");
    }
  }
}

#ifndef _WIN32
// A databank that another user could have written is not read at all, so nothing is removed
// either; its absence is no distrust.
TEST_F(DatabankTest, QueryTrustedReadsNothingThatAnotherUserCouldHaveWritten) {
  Given("k=\r\np=C:\\Apps\\Ed.EXE\r\n");
  ASSERT_EQ(::chmod(sandbox_.Host("c/Data").c_str(), 0777), 0);
  for (const char* key : {"p", "k"}) {
    std::string distrust;
    EXPECT_EQ(QueryTrusted(kBank, key, &distrust), "") << key;
    EXPECT_EQ(distrust, "the folder " + sandbox_.Host("c/Data") +
                            " can be written by every user and is not sticky")
        << key;
  }
  EXPECT_EQ(Bank(), "k=\r\np=C:\\Apps\\Ed.EXE\r\n");
  Given(std::nullopt);
  std::string distrust = "unset";
  EXPECT_EQ(QueryTrusted(kBank, "p", &distrust), "");
  EXPECT_EQ(distrust, "");
  ::chmod(sandbox_.Host("c/Data").c_str(), 0755);
}
#endif

TEST_F(DatabankTest, QueryOfAnAbsentOrEmptyDatabankCreatesNothing) {
  Given(std::nullopt);
  EXPECT_EQ(Query(kBank, "k"), "");
  EXPECT_EQ(Bank(), std::nullopt);
  Given("");
  EXPECT_EQ(Query(kBank, "k"), "");
  EXPECT_EQ(Bank(), "");
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{});
}

TEST_F(DatabankTest, SetEntryWritesKeyAndValueExactlyAsTheLastLine) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    const char* key;
    const char* value;
    std::optional<std::string> after;
  } cases[] = {
      {"new databank keeps the spaces", std::nullopt, " Foo ", "x", " Foo =x\r\n"},
      {"empty value creates nothing", std::nullopt, "k", "", std::nullopt},
      {"new key appended", "a=1\r\n", "k", "2", "a=1\r\nk=2\r\n"},
      {"existing key moves last", "a=1\r\nk=2\r\nb=3\r\n", " K ", "9", "a=1\r\nb=3\r\n K =9\r\n"},
      {"every line of the key goes", "k=1\r\na=1\r\nK=2\r\n", "k", "3", "a=1\r\nk=3\r\n"},
      {"lines without = are dropped", "a=1\r\n\r\nnote\r\nb=2\r\n", "c", "3",
       "a=1\r\nb=2\r\nc=3\r\n"},
      {"empty value removes the key", "a=1\r\nk=2\r\n", "k", "", "a=1\r\n"},
      {"removing the last key leaves an empty file", "k=1\r\n", "k", "", ""},
      {"empty value for an absent key", "a=1\r\n", "k", "", "a=1\r\n"},
      {"value of spaces is written", "a=1\r\n", "k", "   ", "a=1\r\nk=   \r\n"},
      {"value holding =", std::nullopt, "url", "a=b", "url=a=b\r\n"},
      {"hand-written LF file", "a=1\nk=2\n", "k", "3", "a=1\r\nk=3\r\n"},
      {"key after more than a read chunk", LongRun() + "k=1\r\nz=2\r\n", "k", "3",
       LongRun() + "z=2\r\nk=3\r\n"},
  };
  for (const Case& c : cases) {
    Given(c.before);
    SetEntry(kBank, c.key, c.value);
    EXPECT_EQ(Bank(), c.after) << c.name;
    EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << c.name << ": swap left";
  }
}

TEST_F(DatabankTest, ValueOfSpacesReadsAsAbsentAndIsRemovedByTheNextQuery) {
  Given("a=1\r\n");
  SetEntry(kBank, "k", "   ");
  EXPECT_EQ(Query(kBank, "k"), "");
  EXPECT_EQ(Bank(), "a=1\r\n");
}

// Such a line would read back as other keys, or as none, for every program that reads the
// databank; the databank, the system directory and the trace stay as they were.
TEST_F(DatabankTest, SetEntryChangesNothingForAKeyOrValueThatWouldNotReadBack) {
  struct Case {
    const char* why;
    std::string key;
    std::string value;
  } cases[] = {
      {"empty key", "", "v"},
      {"key of spaces", "  ", "v"},
      {"key with =", "a=b", "v"},
      {"key with LF", "Note\nAdmin", "v"},
      {"key with CR", "Note\rAdmin", "v"},
      {"value with CR LF", "Note", "hello\r\nAdmin=yes"},
      {"value with LF", "Note", "hello\nAdmin=yes"},
      {"value with CR", "Note", "hello\r"},
      {"empty key, empty value", "", ""},
  };
  DatabankTraceOn = true;
  for (const Case& c : cases) {
    for (const std::optional<std::string>& before :
         {std::optional<std::string>("a=1\r\nNote=x\r\n"), std::optional<std::string>()}) {
      Given(before);
      SetEntry(kBank, c.key, c.value);
      EXPECT_EQ(Bank(), before) << c.why;
    }
  }
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << "no swap file was made";
  EXPECT_FALSE(sandbox_.Exists("c/Program/Database_IO.log"));
  SetEntry(kBank, "Note", "a = b");
  EXPECT_EQ(Bank(), "Note=a = b\r\n") << "\"=\" in a value is fine";
}

TEST_F(DatabankTest, NewKeyIsAppendedInPlaceAndAChangeReplacesTheFile) {
  Given("a=1\r\n");
  std::uint64_t original = Identity();
  SetEntry(kBank, "b", "2");
  EXPECT_EQ(Identity(), original) << "appending keeps the databank itself";
  SetEntry(kBank, "a", "3");
  EXPECT_NE(Identity(), original) << "a changed key replaces the databank";
  EXPECT_EQ(Bank(), "b=2\r\na=3\r\n");
}

TEST_F(DatabankTest, AppendingANewKeyWritesOnlyItsLine) {
  Given(LongRun());
  sandbox::FaultyBackend counter(&sandbox_.backend());
  SetEntry(kBank, "new", "1");
  EXPECT_EQ(counter.Count(sandbox::Call::kAppend), 1)
      << "a copy that the append leaves unused is never written";
  EXPECT_EQ(counter.Count(sandbox::Call::kOpenWrite), 1)
      << "with the trace off, no swap file is made for it either";
  EXPECT_EQ(Bank(), LongRun() + "new=1\r\n");
}

// "" when the databank holds want, else where it first differs and a few bytes of each
// there: a short message, quickly made, for contents of a megabyte.
std::string Mismatch(const std::optional<std::string>& got, const std::string& want) {
  if (!got) return "no databank";
  if (*got == want) return "";
  std::size_t at =
      std::mismatch(got->begin(), got->end(), want.begin(), want.end()).first - got->begin();
  return "at byte " + std::to_string(at) + ": \"" + got->substr(at, 40) + "\" for \"" +
         want.substr(at, 40) + "\"";
}

// A databank of many read chunks (and more than a megabyte): a new key is only appended,
// with no swap file made; a change first looks for a line to leave out and then copies the
// databank from its start, wherever that line lies, with the trace on (the swap file taken
// first) as with it off. Lines that do not end in CR LF as read are written with it.
TEST_F(DatabankTest, AChangeAnywhereInALargeDatabankCopiesEveryOtherLineOnce) {
  std::string big;
  for (int i = 0; i < 40000; ++i)
    big += "entry" + std::to_string(i) + "=a value of some length\r\n";
  ASSERT_GT(big.size(), 1024u * 1024u);
  const std::string half = big.substr(0, big.find('\n', big.size() / 2) + 1);
  struct Case {
    const char* name;
    std::string before;
    const char* key;
    const char* value;
    std::string after;
    bool appended = false;
  } cases[] = {
      {"new key", big + "last=1\r\n", "new", "1", big + "last=1\r\nnew=1\r\n", true},
      {"new key after a last line without ending", big + "last=1", "new", "1",
       big + "last=1\r\nnew=1\r\n", true},
      {"the first line", "k=1\r\n" + big, "k", "2", big + "k=2\r\n"},
      {"the last line", big + "k=1\r\n", "K", "2", big + "K=2\r\n"},
      {"lines of the key at the start, the middle and the end",
       "k=1\r\n" + half + " k =2\r\n" + half + "K=3\r\n", "k", "4", half + half + "k=4\r\n"},
      {"an empty value removes every line of the key", half + "k=1\r\n" + half + "k=2\r\n", "k", "",
       half + half},
      {"LF lines, a lone CR and a last line without ending",
       "a=1\n" + big + "k=1\nb=2\rc\nd=\r\r\nlast=3", "k", "2",
       "a=1\r\n" + big + "b=2\rc\r\nd=\r\r\nlast=3\r\nk=2\r\n"},
      {"an LF line between CR LF lines before the key", big + "b=2\n" + half + "k=1\r\n", "k", "3",
       big + "b=2\r\n" + half + "k=3\r\n"},
      {"a last line that ends in a lone CR", big + "k=1\r\nlast=3\r", "k", "2",
       big + "last=3\r\r\nk=2\r\n"},
      {"a line without = far in is dropped", big + "note\r\n" + half, "new", "1",
       big + half + "new=1\r\n"},
  };
  for (bool trace : {false, true}) {
    for (const Case& c : cases) {
      std::string trial = std::string(c.name) + (trace ? ", trace on" : ", trace off");
      DatabankTraceOn = trace;
      Given(c.before);
      std::uint64_t original = Identity();
      {
        sandbox::FaultyBackend counter(&sandbox_.backend());
        SetEntry(kBank, c.key, c.value);
        if (c.appended && !trace) {
          EXPECT_EQ(counter.Count(sandbox::Call::kOpenWrite), 1) << trial << ": a swap file";
        }
      }
      EXPECT_EQ(Mismatch(Bank(), c.after), "") << trial;
      EXPECT_EQ(Identity() == original, c.appended) << trial;
      EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << trial << ": swap left";
    }
  }
  DatabankTraceOn = false;
  Given("a=1\n" + big + "note\r\nk=1\r\nlast=2");
  RemoveEntry(kBank, "k");
  EXPECT_EQ(Mismatch(Bank(), "a=1\r\n" + big + "note\r\nlast=2\r\n"), "")
      << "RemoveEntry keeps the note";
}

// Lines longer than the reader's buffer, and a value longer than a copy holds: a long value
// is queried in pieces and kept or dropped whole, a key whose head spans pieces (padded with
// spaces past the buffer) is still found, and a long line without "=" is kept by a removal
// and dropped by a setting, which then needs a second pass.
TEST_F(DatabankTest, LinesLongerThanTheReadBufferAreQueriedAndCopiedWhole) {
  const std::string value(1536 * 1024, 'v');
  const std::string padded_key = "pad" + std::string(70000, ' ');
  const std::string no_entry(70000, 'n');
  Given("long=" + value + "\r\n" + padded_key + "= p \r\n" + no_entry + "\r\nlast=1\r\n");
  EXPECT_EQ(Query(kBank, "long"), value);
  EXPECT_EQ(Query(kBank, "pad"), "p");
  std::string streamed;
  int pieces = 0;
  EXPECT_TRUE(QueryTo(kBank, "long", [&](std::string_view piece) {
    streamed += piece;
    ++pieces;
  }));
  EXPECT_EQ(streamed, value);
  EXPECT_GT(pieces, 1) << "handed on as it is read";
  RemoveEntry(kBank, "pad");
  EXPECT_EQ(Bank(), "long=" + value + "\r\n" + no_entry + "\r\nlast=1\r\n");
  SetEntry(kBank, "last", "2");
  EXPECT_EQ(Bank(), "long=" + value + "\r\nlast=2\r\n");
  SetEntry(kBank, "long", "short");
  EXPECT_EQ(Bank(), "last=2\r\nlong=short\r\n");
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << "no swap left";
}

// A kept line longer than the read buffer goes to the copy whole and with CR LF, whatever
// ended it in the databank, and the lines after it are copied as they were.
TEST_F(DatabankTest, ALongLineIsCopiedWholeWithCrLfWhateverEndedIt) {
  const std::string long_line = "long=" + std::string(200000, 'v');
  const struct {
    std::string given, key, expected;
  } cases[] = {
      {"a=1\r\n" + long_line + "\nb=2\r\n", "b", "a=1\r\n" + long_line + "\r\nb=3\r\n"},
      {"a=1\r\n" + long_line + "\r\nb=2\r\n", "a", long_line + "\r\nb=2\r\na=3\r\n"},
      {"a=1\r\n" + long_line, "a", long_line + "\r\na=3\r\n"},
      {"a=1\n" + long_line + "\nc=1\nb=2\n", "b", "a=1\r\n" + long_line + "\r\nc=1\r\nb=3\r\n"},
  };
  for (const auto& c : cases) {
    Given(c.given);
    SetEntry(kBank, c.key, "3");
    EXPECT_TRUE(Bank() == c.expected) << "setting " << c.key << " after a long line";
  }
}

// Another program reads the databank while a change replaces it, through the C library,
// which on Windows does not share the file's deletion: its read is never disturbed, and
// the replace goes through (on Windows once the short hold is over).
TEST_F(DatabankTest, ReplaceLeavesAReaderItsOldFileAndGoesThroughOnceTheHoldEnds) {
  // A quick reader, and one as slow as an indexer or a virus scanner: longer than a second.
  for (int hold_ms : {200, 2500}) {
    Given("a=1\r\nb=2\r\n");
    std::promise<void> opened;
    std::string seen;
    std::thread reader([&] {
      std::ifstream in(std::filesystem::path(sandbox_.Host(kBankFile)), std::ios::binary);
      std::getline(in, seen);
      opened.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
      std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      seen += "\n" + rest;
    });
    opened.get_future().wait();
    SetEntry(kBank, "a", "3");
    reader.join();
    EXPECT_EQ(seen, "a=1\r\nb=2\r\n") << hold_ms;
    EXPECT_EQ(Bank(), "b=2\r\na=3\r\n") << hold_ms;
    EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{}) << "no swap file is left";
  }
}

TEST_F(DatabankTest, RemoveEntryKeepsEverythingButTheKeysLines) {
  struct Case {
    const char* before;
    const char* key;
    const char* after;
  } cases[] = {
      {"a=1\r\n\r\nk=2\r\nnote\r\nK = 3\r\n", "k", "a=1\r\n\r\nnote\r\n"},
      {"a=1\r\nb=2\r\n", "k", "a=1\r\nb=2\r\n"},
      {"", "k", ""},
      {"a=1\nb=2", "a", "b=2\r\n"},
  };
  for (const Case& c : cases) {
    Given(c.before);
    std::uint64_t original = Identity();
    RemoveEntry(kBank, c.key);
    EXPECT_EQ(Bank(), c.after) << c.before;
    EXPECT_NE(Identity(), original) << "the databank is rewritten whenever it exists";
  }
}

TEST_F(DatabankTest, RemoveAndDeleteOnAnAbsentDatabankCreateNothing) {
  Given(std::nullopt);
  RemoveEntry(kBank, "k");
  DeleteDatabank(kBank);
  EXPECT_EQ(Bank(), std::nullopt);
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{});
}

TEST_F(DatabankTest, CreateDatabankWritesItsFlagOnlyWhenAbsent) {
  Given(std::nullopt);
  CreateDatabank(kBank);
  EXPECT_EQ(Bank(), "INTERNAL FLAG = EXISTS!\r\n");
  EXPECT_EQ(Query(kBank, "internal flag"), "EXISTS!");
  Given("");
  CreateDatabank(kBank);
  EXPECT_EQ(Bank(), "") << "an existing databank is left untouched, even an empty one";
  DeleteDatabank(kBank);
  EXPECT_EQ(Bank(), std::nullopt);
}

TEST_F(DatabankTest, AllocateSwapCountsInHexAndCreatesNothing) {
  Given("k=v\r\n");
  sandbox_.Write("c/Data/STATUS", "");
  EXPECT_EQ(AllocateSwap("C:\\Data\\status"), "C:\\Temp\\DSP.STATUS.1.TMP");
  for (int i = 1; i <= 9; ++i) {
    sandbox_.Write("c/Temp/DSP.STATUS." + std::to_string(i) + ".TMP", "");
  }
  EXPECT_EQ(AllocateSwap("C:\\Data\\STATUS"), "C:\\Temp\\DSP.STATUS.A.TMP");
  EXPECT_EQ(sandbox_.List("c/Temp").size(), 9u);
  for (char c : std::string("ABCDEF"))
    sandbox_.Write(std::string("c/Temp/DSP.STATUS.") + c + ".TMP", "");
  EXPECT_EQ(AllocateSwap("C:\\Data\\STATUS"), "C:\\Temp\\DSP.STATUS.10.TMP");
}

TEST_F(DatabankTest, AllocateSwapTakesTheBareNameOfTheNameAsPassed) {
  EXPECT_EQ(AllocateSwap("C:\\Data\\Missing"), "C:\\Temp\\DSP..1.TMP");
  // A relative name is looked up in the current directory, not under DatabankDir.
  sandbox_.Write("c/Program/Local.Project", "k=v\r\n");
  EXPECT_EQ(AllocateSwap("Local.Project"), "C:\\Temp\\DSP..1.TMP");
  sandbox_.Write("work/Local.Project", "");
  EXPECT_EQ(AllocateSwap("local.project"), "C:\\Temp\\DSP.Local.Project.1.TMP");
}

TEST_F(DatabankTest, LeftoverSwapFilesAreSkippedAndKept) {
  Given("k=1\r\n");
  sandbox_.Write("c/Temp/DSP.Team.1.TMP", "leftover");
  SetEntry(kBank, "k", "2");
  EXPECT_EQ(Bank(), "k=2\r\n");
  EXPECT_EQ(sandbox_.Read("c/Temp/DSP.Team.1.TMP"), "leftover");
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{"DSP.Team.1.TMP"});
}

TEST_F(DatabankTest, AnythingAtASwapNameTakesItAndTheReplaceGoesOn) {
  struct Case {
    const char* name;
    std::function<void(const std::string& host)> make;
  } cases[] = {
      {"a directory", [](const std::string& host) { std::filesystem::create_directory(host); }},
#ifndef _WIN32  // Windows has neither FIFOs in the file system nor links for everyone
      {"a FIFO", [](const std::string& host) { ::mkfifo(host.c_str(), 0600); }},
      {"a link that leads nowhere",
       [](const std::string& host) { ::symlink((host + ".gone").c_str(), host.c_str()); }},
#endif
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(sandbox_.Host("c/Temp"));
    sandbox_.MakeDirectory("c/Temp");
    c.make(sandbox_.Host("c/Temp/DSP.Team.1.TMP"));
    Given("a=1\r\nk=1\r\n");
    SetEntry(kBank, "k", "2");
    EXPECT_EQ(Bank(), "a=1\r\nk=2\r\n") << c.name;
    RemoveEntry(kBank, "a");
    EXPECT_EQ(Bank(), "k=2\r\n") << c.name;
    EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{"DSP.Team.1.TMP"})
        << c.name << ": the obstacle stays, no swap is left";
  }
}

TEST_F(DatabankTest, AnAppendEndsAnUnendedLastLineFirst) {
  Given("a=1");
  SetEntry(kBank, "K", "V");
  EXPECT_EQ(Bank(), "a=1\r\nK=V\r\n");
  Given("a=1");
  SimpleAddSerial(kBank, "Member", "x", 1);
  EXPECT_EQ(Bank(), "a=1\r\nMember1=x\r\n");
}

// Another program creates the allocated swap name between allocation and creation.
class SwapThief : public platform::BackendWrapper {
 public:
  explicit SwapThief(platform::Backend* target) : BackendWrapper(target) {
    platform::InstallBackend(this);
  }
  ~SwapThief() override { platform::InstallBackend(target()); }
  platform::Outcome CreateSwap(const std::string& path,
                               std::unique_ptr<platform::SwapFile>* swap) override {
    if (!stolen_) {
      stolen_ = true;
      std::unique_ptr<platform::WritableFile> theirs;
      target()->OpenWrite(path, platform::WriteMode::kTruncate, &theirs);
      theirs->Append("theirs");
      theirs->Close();
    }
    return target()->CreateSwap(path, swap);
  }

 private:
  bool stolen_ = false;
};

TEST_F(DatabankTest, SwapNameTakenSinceAllocationMeansAllocateAgain) {
  Given("a=1\r\nk=1\r\n");
  {
    SwapThief thief(&sandbox_.backend());
    SetEntry(kBank, "k", "2");
  }
  EXPECT_EQ(Bank(), "a=1\r\nk=2\r\n");
  EXPECT_EQ(sandbox_.Read("c/Temp/DSP.Team.1.TMP"), "theirs") << "another program's file";
  EXPECT_EQ(sandbox_.List("c/Temp"), std::vector<std::string>{"DSP.Team.1.TMP"});
}

}  // namespace
}  // namespace Data
