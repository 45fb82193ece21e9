// The message exchange: what goes into the PO input file, and every way a message is taken
// from an interface or outbox file.
#include "io/message_exchange.h"

#include <gtest/gtest.h>

#include "data/databank.h"
#include "file/entry_files.h"
#include "platform/files.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/library_fixture.h"

namespace IO {
namespace {

// Every expected file holds this header line verbatim, so each entry the code under test writes
// must start with exactly this text in this fixture.
constexpr std::string_view kHeader = "--- Entry by CFP Default on 03-05-2026 14:07:09\r\n";
// Databank section under which the PO input and each program's interface and outbox paths are
// registered; every SetEntry and Query here uses it.
constexpr std::string_view kLocations = "C:\\FileLoc";

// One expected entry is the header followed by a body that carries its own CR LF endings; joining
// two results gives a file of two entries.
std::string Entry(std::string_view body) { return std::string(kHeader) + std::string(body); }

class MessageExchangeTest : public sandbox::LibraryTest {
 protected:
  // Each test starts with empty PO and Mail folders, the PO input registered at C:\PO\input.POF
  // and the interface of program Prog at C:\Mail\Prog.interface.POF, which ReceiveMessage("Prog",
  // 0) reads.
  void SetUp() override {
    LibraryTest::SetUp();
    sandbox_.MakeDirectory("c/PO");
    sandbox_.MakeDirectory("c/Mail");
    Data::SetEntry(kLocations, "KYTC PO Input", "C:\\PO\\input.POF");
    Data::SetEntry(kLocations, "Prog interface", "C:\\Mail\\Prog.interface.POF");
  }

  // Gives nullopt when the file does not exist, which the tests use to show that nothing was sent.
  std::optional<std::string> PoInput() const { return sandbox_.Read("c/PO/input.POF"); }
  // Cases clear the file first because SendMessage appends to it rather than overwriting it.
  void ClearPoInput() const { platform::DeleteFile("C:\\PO\\input.POF"); }
};

TEST_F(MessageExchangeTest, SendMessageAppendsAnEnvelopeToThePoInput) {
  struct Case {
    const char* source;
    const char* destination;
    const char* text;
    const char* lines;
  } cases[] = {
      {"10.1.2.3", "10.1.2.9", "hello", "SET SOURCE = 10.1.2.3\r\nSENDTO [10.1.2.9] hello\r\n"},
      {"10.1.2.3", "0.0.0.0", "x", "SET SOURCE = 10.1.2.3\r\nDO x\r\n"},
      {"10.1.2.3", "", "x", "SET SOURCE = 10.1.2.3\r\nDO x\r\n"},
      {"10.1.2.3", "  ", "x", "SET SOURCE = 10.1.2.3\r\nSENDTO [  ] x\r\n"},
      {"10.1.2.3", " 0.0.0.0", "x", "SET SOURCE = 10.1.2.3\r\nSENDTO [ 0.0.0.0] x\r\n"},
      {"", "d", "x", "SET SOURCE = 0.0.0.0\r\nSENDTO [d] x\r\n"},
      {"  ", "d", "x", "SET SOURCE = 0.0.0.0\r\nSENDTO [d] x\r\n"},
      {"s", "d", "a\r\nb", "SET SOURCE = s\r\nSENDTO [d] a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    ClearPoInput();
    SendMessage(c.source, c.destination, c.text);
    EXPECT_EQ(PoInput(), Entry(c.lines)) << "[" << c.source << "] [" << c.destination << "]";
  }
  // Two sends with no clear in between give two entries, each with its own header, in call order.
  ClearPoInput();
  SendMessage("a", "", "1");
  SendMessage("b", "", "2");
  EXPECT_EQ(PoInput(), Entry("SET SOURCE = a\r\nDO 1\r\n") + Entry("SET SOURCE = b\r\nDO 2\r\n"));
}

// With an empty registered path nothing is written anywhere, nothing is made under C:\Program
// where default files go, and the empty entry is not replaced by a default.
TEST_F(MessageExchangeTest, WithoutAPoInputPathTheMessageGoesNowhere) {
  Data::SetEntry(kLocations, "KYTC PO Input", "");
  SendMessage("s", "d", "lost");
  EXPECT_FALSE(PoInput().has_value());
  EXPECT_EQ(sandbox_.List("c/Program"), std::vector<std::string>{});
  EXPECT_EQ(Data::Query(kLocations, "KYTC PO Input"), "") << "no default is registered";
}

TEST_F(MessageExchangeTest, ShellCommandsTravelAsDoMessages) {
  // Numbers 1 to 9 pick a fixed text after DO Shell:; numbers 1, 5, 6, 7 and 9 add the fourth
  // argument after a comma, and 8 adds the first argument. Any other number gives a bare DO with
  // nothing after it.
  struct Case {
    int number;
    const char* body;
  } cases[] = {
      {1, "DO Shell: IP,10.1.2.3"},
      {2, "DO Shell: Please synchronize"},
      {3, "DO Shell: Send ID"},
      {4, "DO Shell: Send ID List"},
      {5, "DO Shell: ID,10.1.2.3"},
      {6, "DO Shell: Remove,10.1.2.3"},
      {7, "DO Shell: Status,10.1.2.3"},
      {8, "DO Shell: Return, ping: Echo reply"},
      {9, "DO Shell: KYT Plug,10.1.2.3"},
      {0, "DO "},
      {10, "DO "},
      {-1, "DO "},
  };
  for (const Case& c : cases) {
    ClearPoInput();
    // The second argument becomes the source, and no destination is given, so each command goes
    // out as a DO line.
    SendShellCommand("ping", "10.9.9.9", c.number, "10.1.2.3");
    EXPECT_EQ(PoInput(), Entry("SET SOURCE = 10.9.9.9\r\n" + std::string(c.body) + "\r\n"))
        << c.number;
  }
}

TEST_F(MessageExchangeTest, FirstReceiveRegistersTheDefaultFileAndTheNextReadsIt) {
  // For an unregistered file, the first receive registers C:\Program\Input.<kind>.POF under
  // "<name> <kind>" and returns nothing. Kind 0 is interface and 1 is outbox; any other number
  // gives an empty kind, hence the key "New " and the double dot in the path.
  struct Case {
    int kind;
    const char* key;
    const char* default_path;
  } cases[] = {
      {0, "New interface", "C:\\Program\\Input.interface.POF"},
      {1, "New outbox", "C:\\Program\\Input.outbox.POF"},
      {2, "New ", "C:\\Program\\Input..POF"},
      {-1, "New ", "C:\\Program\\Input..POF"},
  };
  for (const Case& c : cases) {
    Data::SetEntry(kLocations, c.key, "");
    // LastSource is set beforehand, so the check shows that a receive which finds no entry resets
    // it to 0.0.0.0.
    LastSource = "earlier";
    EXPECT_EQ(ReceiveMessage("New", c.kind), "") << c.kind;
    EXPECT_EQ(LastSource, "0.0.0.0") << c.kind;
    EXPECT_EQ(Data::Query(kLocations, c.key), c.default_path) << c.kind;

    // Writing to the path just registered shows that the next receive reads exactly that file.
    File::WriteEntry(c.default_path, "SET SOURCE = 10.1.2.3\r\nhi");
    EXPECT_EQ(ReceiveMessage("New", c.kind), "hi") << c.kind;
    EXPECT_EQ(LastSource, "10.1.2.3") << c.kind;
  }
}

TEST_F(MessageExchangeTest, ReceiveTakesAndRemovesTheTopEntry) {
  // An envelope's source line is stripped and its body trimmed. Without one, the text comes back
  // with CR LF on each line. Lines before the first header belong to the top entry. A SET SOURCE
  // line without " = " is no envelope. Header-only entries are dropped until text is found, but a
  // header that ends the file stays: for "---h1\r\n---h2\r\n", h1 goes and h2 stays.
  struct Case {
    const char* name;
    std::string before;
    std::string message;
    std::string source;
    std::string after;
  } cases[] = {
      {"an envelope gives its trimmed body",
       Entry("SET SOURCE = 10.1.2.3\r\n  hello\r\n") + Entry("next\r\n"), "hello", "10.1.2.3",
       Entry("next\r\n")},
      {"no envelope gives every line with CR LF", Entry("a\r\nb\r\n") + Entry("next\r\n"),
       "a\r\nb\r\n", "0.0.0.0", Entry("next\r\n")},
      {"an empty text gives CR LF alone", Entry("\r\n"), "\r\n", "0.0.0.0", ""},
      {"leading lines come with the top entry", "lead\r\n" + Entry("b\r\n"), "lead\r\nb\r\n",
       "0.0.0.0", ""},
      {"an envelope with an empty body names its sender", Entry("SET SOURCE = 10.1.2.3\r\n"), "",
       "10.1.2.3", ""},
      {"an envelope that cannot be split is given back as read",
       Entry("SET SOURCE 10.1.2.3\r\nx=y\r\n") + Entry("next\r\n"),
       "SET SOURCE 10.1.2.3\r\nx=y\r\n", "0.0.0.0", Entry("next\r\n")},
      {"an empty top entry is removed and the next one taken",
       "---h1\r\n" + Entry("SET SOURCE = s\r\nm\r\n") + Entry("rest\r\n"), "m", "s",
       Entry("rest\r\n")},
      {"so are several", "---h1\r\n---h2\r\n---h3\r\n" + Entry("x\r\n"), "x\r\n", "0.0.0.0", ""},
      {"a header line that ends the file opens an entry still being written: it stays", "---h1\r\n",
       "", "0.0.0.0", "---h1\r\n"},
      {"empty entries go up to one still being written", "---h1\r\n---h2\r\n", "", "0.0.0.0",
       "---h2\r\n"},
      {"an empty file gives nothing", "", "", "0.0.0.0", ""},
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/Mail/Prog.interface.POF", c.before);
    LastSource = "earlier";
    EXPECT_EQ(ReceiveMessage("Prog", 0), c.message) << c.name;
    EXPECT_EQ(LastSource, c.source) << c.name;
    EXPECT_EQ(sandbox_.Read("c/Mail/Prog.interface.POF"), c.after) << c.name;
    // None of these bodies is the lone "!" probe, so no answer may reach the PO input.
    EXPECT_FALSE(PoInput().has_value()) << "answered: " << c.name;
  }
}

// A header that ends the file is left while it has no text; once text follows, the whole entry is
// taken and the file emptied.
TEST_F(MessageExchangeTest, AnEntryStillBeingWrittenIsTakenOnceItsTextIsThere) {
  sandbox_.Write("c/Mail/Prog.interface.POF", "---h1\r\n");
  EXPECT_EQ(ReceiveMessage("Prog", 0), "");
  sandbox_.Write("c/Mail/Prog.interface.POF", "---h1\r\nSET SOURCE = s\r\nlate\r\n");
  EXPECT_EQ(ReceiveMessage("Prog", 0), "late");
  EXPECT_EQ(sandbox_.Read("c/Mail/Prog.interface.POF"), "");
}

TEST_F(MessageExchangeTest, AnEntryThatCannotBeRemovedIsNotGivenAndStays) {
  const std::string bytes = Entry("SET SOURCE = s\r\nkept\r\n");
  sandbox_.Write("c/Mail/Prog.interface.POF", bytes);
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    // Only the first replace fails, and only within this block; the receive then returns nothing
    // and leaves the file unchanged. A message is handed out only after its removal succeeds.
    faulty.Fail(sandbox::Call::kReplace, 1);
    EXPECT_EQ(ReceiveMessage("Prog", 0), "");
  }
  EXPECT_EQ(sandbox_.Read("c/Mail/Prog.interface.POF"), bytes);
  EXPECT_EQ(ReceiveMessage("Prog", 0), "kept") << "taken once the removal works";
}

// A missing file also resets LastSource to 0.0.0.0.
TEST_F(MessageExchangeTest, AMissingFileGivesNothing) {
  LastSource = "earlier";
  EXPECT_EQ(ReceiveMessage("Prog", 0), "");
  EXPECT_EQ(LastSource, "0.0.0.0");
}

TEST_F(MessageExchangeTest, TheProbeIsAnsweredToItsSender) {
  struct Case {
    const char* name;
    std::string entry;
    std::string message;
    std::optional<std::string> answer;
  } cases[] = {
      {"from a sender", "SET SOURCE = 10.1.2.3\r\n  !\r\n", "!",
       Entry("SET SOURCE = 0.0.0.0\r\nSENDTO [10.1.2.3] User:!!\r\n")},
      {"from an unknown sender", "SET SOURCE = 0.0.0.0\r\n!\r\n", "!",
       Entry("SET SOURCE = 0.0.0.0\r\nDO User:!!\r\n")},
      {"from an empty sender", "SET SOURCE =\r\n!\r\n", "!",
       Entry("SET SOURCE = 0.0.0.0\r\nDO User:!!\r\n")},
      {"without an envelope it is no probe", "!\r\n", "!\r\n", std::nullopt},
      {"nor with more text", "SET SOURCE = 10.1.2.3\r\n!!\r\n", "!!", std::nullopt},
  };
  for (const Case& c : cases) {
    ClearPoInput();
    sandbox_.Write("c/Mail/Prog.interface.POF", Entry(c.entry));
    EXPECT_EQ(ReceiveMessage("Prog", 0), c.message) << c.name;
    EXPECT_EQ(PoInput(), c.answer) << c.name;
  }
}

TEST_F(MessageExchangeTest, AFileThatCannotBeReadLosesNothing) {
  const std::string bytes = Entry("SET SOURCE = s\r\nkept\r\n");
  sandbox_.Write("c/Mail/Prog.interface.POF", bytes);
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    // From the second open for reading on, every open fails, so the file is found but cannot be
    // read. The receive gives nothing and the entry survives for the next call.
    faulty.Fail(sandbox::Call::kOpenRead, 2, /*from_then_on=*/true);  // after the location
    EXPECT_EQ(ReceiveMessage("Prog", 0), "");
  }
  EXPECT_EQ(sandbox_.Read("c/Mail/Prog.interface.POF"), bytes);
  EXPECT_EQ(ReceiveMessage("Prog", 0), "kept");
}

TEST_F(MessageExchangeTest, AnEmptyTopEntryThatCannotBeRemovedEndsTheCall) {
  const std::string bytes = "---h1\r\n" + Entry("x\r\n");
  sandbox_.Write("c/Mail/Prog.interface.POF", bytes);
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    // Removing the leading empty entry fails and the call stops there: Count shows that one
    // replace was tried, x is not taken, and the file stays unchanged.
    faulty.Fail(sandbox::Call::kReplace, 1, /*from_then_on=*/true);
    EXPECT_EQ(ReceiveMessage("Prog", 0), "");
    EXPECT_EQ(faulty.Count(sandbox::Call::kReplace), 1);
  }
  EXPECT_EQ(sandbox_.Read("c/Mail/Prog.interface.POF"), bytes);
}

// The sender goes first, once, then the body in pieces as it is read; a body that trims to
// nothing is taken without either.
TEST_F(MessageExchangeTest, ReceiveMessageToHandsOnTheSourceThenTheBodyInPieces) {
  // The 150000-byte line gives a body long enough to arrive in pieces; only their joined text is
  // checked.
  const std::string line(150000, 'x');
  // A body of spaces still gives kReceived and empties the file, but neither callback is called;
  // in every case the file ends empty.
  struct Case {
    const char* name;
    std::string entry;
    Receipt receipt;
    std::string out;  // "[source]" and the body
  } cases[] = {
      {"a long body", "SET SOURCE = 10.1.2.3\r\n" + line + "\r\nend  \r\n", Receipt::kReceived,
       "[10.1.2.3]" + line + "\r\nend  "},
      {"no envelope", line + "\r\n", Receipt::kReceived, "[0.0.0.0]" + line + "\r\n"},
      {"a body of spaces", "SET SOURCE = s\r\n  \r\n", Receipt::kReceived, ""},
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/Mail/Prog.interface.POF", Entry(c.entry));
    std::string out;
    int begins = 0;
    Receipt receipt = ReceiveMessageTo(
        "Prog", 0,
        [&](std::string_view source) {
          ++begins;
          out += "[" + std::string(source) + "]";
        },
        [&](std::string_view piece) {
          // Every piece must come after exactly one source call.
          EXPECT_EQ(begins, 1) << c.name;
          out += piece;
        });
    EXPECT_EQ(receipt, c.receipt) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(sandbox_.Read("c/Mail/Prog.interface.POF"), "") << c.name;
  }
}

TEST_F(MessageExchangeTest, ReceiveMessageToSaysWhenTheMessageWasNotRemoved) {
  const std::string bytes = Entry("SET SOURCE = s\r\nkept\r\n");
  sandbox_.Write("c/Mail/Prog.interface.POF", bytes);
  std::string body;
  {
    sandbox::FaultyBackend faulty(&sandbox_.backend());
    // Every replace fails, so the result is kNotRemoved, no answer is written and the file keeps
    // its bytes; a null source callback is accepted.
    faulty.Fail(sandbox::Call::kReplace, 1, true);
    EXPECT_EQ(ReceiveMessageTo("Prog", 0, nullptr, platform::AppendTo(&body)),
              Receipt::kNotRemoved);
  }
  EXPECT_EQ(LastSource, "0.0.0.0");
  EXPECT_EQ(PoInput(), std::nullopt) << "no answer to a message not taken";
  EXPECT_EQ(sandbox_.Read("c/Mail/Prog.interface.POF"), bytes);
  // Kind 2 has no registered key, so the call reports kNone; as the registration test shows, such
  // a call registers a default path rather than reading.
  EXPECT_EQ(ReceiveMessageTo("Prog", 2, nullptr, platform::AppendTo(&body)), Receipt::kNone)
      << "a file never registered gives nothing";
}

}  // namespace
}  // namespace IO
