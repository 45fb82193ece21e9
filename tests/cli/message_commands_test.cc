// kyt send, receive and shell, run as a subprocess in a sandbox, with the test in the part of
// the post office that moves messages from the PO input file to the receivers' files.
#include <gtest/gtest.h>

#include "data/databank.h"
#include "file/entry_files.h"
#include "file/envelope.h"
#include "tests/support/kyt_runner.h"
#include "tests/support/library_fixture.h"

namespace cli {
namespace {

using sandbox::RunKyt;

class MessageCommandsTest : public sandbox::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The receiver's mail lies on a drive of its own.
    sandbox_.MakeDirectory("mail");
    sandbox_.SetEnv("KYT_DRIVE_M", sandbox_.Host("mail"));
    sandbox_.MakeDirectory("c/PO");
    Data::SetEntry("C:\\FileLoc", "KYTC PO Input", "C:\\PO\\input.POF");
    Data::SetEntry("C:\\FileLoc", "Receiver interface", "M:\\Receiver.interface.POF");
  }

  // Takes the next entry from the PO input, as the post office does.
  std::optional<File::Envelope> TakeFromPoInput() {
    std::string entry = File::ReadTopEntry("C:\\PO\\input.POF");
    File::DeleteTopEntry("C:\\PO\\input.POF");
    return File::ParseEnvelope(entry);
  }
};

TEST_F(MessageCommandsTest, SendThenReceiveThroughThePostOffice) {
  sandbox::KytRun sent = RunKyt(sandbox_, {"send", "10.1.2.3", "Receiver", "-"}, "two\r\nlines");
  ASSERT_EQ(sent.status, 0) << sent.err;
  std::optional<File::Envelope> envelope = TakeFromPoInput();
  ASSERT_TRUE(envelope.has_value());
  EXPECT_EQ(envelope->Source, "10.1.2.3");
  ASSERT_EQ(envelope->Body, "SENDTO [Receiver] two\r\nlines");
  File::WriteEntry("M:\\Receiver.interface.POF",
                   File::BuildEnvelope(envelope->Source, "two\r\nlines"));

  sandbox::KytRun received = RunKyt(sandbox_, {"receive", "Receiver", "0", "--source"});
  EXPECT_EQ(received.status, 0) << received.err;
  EXPECT_EQ(received.out, "10.1.2.3\ntwo\r\nlines");
  EXPECT_EQ(sandbox_.Read("mail/Receiver.interface.POF"), "");
  EXPECT_EQ(RunKyt(sandbox_, {"receive", "Receiver", "0"}).out, "") << "taken once only";
}

// kyt send reads the PO input file's name from the location databank as the library reads a
// key: its first line, case and the spaces at the ends of key and value aside, and only
// lines that hold "=". Without a name it posts nothing.
TEST_F(MessageCommandsTest, SendFindsThePoInputFileByItsKeysFirstLine) {
  struct Case {
    const char* name;
    std::string locations;
    bool named;  // the databank names C:\\PO\\input.POF
  } cases[] = {
      {"case and spaces aside", "  kytc po INPUT  =  C:\\PO\\input.POF  \r\n", true},
      {"the first line of the key",
       "KYTC PO Input=C:\\PO\\input.POF\r\nKYTC PO Input=C:\\PO\\other.POF\r\n", true},
      {"a line without = is no entry",
       "KYTC PO Input C:\\PO\\other.POF\r\nKYTC PO Input=C:\\PO\\input.POF\r\n", true},
      {"a longer key is another key",
       "KYTC PO Input2=C:\\PO\\other.POF\r\nKYTC PO Input=C:\\PO\\input.POF", true},
      {"an empty value names no file", "KYTC PO Input=   \r\nx=C:\\PO\\other.POF\r\n", false},
      {"no line of the key", "KYTC PO=C:\\PO\\other.POF\r\n", false},
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/FileLoc", c.locations);
    sandbox::KytRun sent = RunKyt(sandbox_, {"send", "10.1.2.3", "Receiver", "hello"});
    EXPECT_EQ(sent.status, c.named ? 0 : 3) << c.name << ": " << sent.err;
    EXPECT_EQ(sent.err.find("names no PO input file") != std::string::npos, !c.named)
        << c.name << ": " << sent.err;
    std::optional<File::Envelope> envelope = TakeFromPoInput();
    ASSERT_TRUE(envelope.has_value()) << c.name;
    EXPECT_EQ(envelope->Body, c.named ? "SENDTO [Receiver] hello" : "") << c.name;
    EXPECT_FALSE(sandbox_.Exists("c/PO/other.POF")) << c.name;
  }
}

TEST_F(MessageCommandsTest, ReceiveAnswersTheProbe) {
  File::WriteEntry("M:\\Receiver.interface.POF", File::BuildEnvelope("10.1.2.3", "!"));
  EXPECT_EQ(RunKyt(sandbox_, {"receive", "Receiver", "0"}).out, "!");
  std::optional<File::Envelope> answer = TakeFromPoInput();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Source, "0.0.0.0");
  EXPECT_EQ(answer->Body, "SENDTO [10.1.2.3] User:!!");
}

// A message whose take cannot be made is left for the next receive, with nothing printed,
// and kyt says so with 3, as for any change that did not take effect.
TEST_F(MessageCommandsTest, AReceiveThatCannotRemoveTheMessagePrintsNothingAndFails) {
  File::WriteEntry("M:\\Receiver.interface.POF", File::BuildEnvelope("10.1.2.3", "kept"));
  const std::optional<std::string> bytes = sandbox_.Read("mail/Receiver.interface.POF");
  // Without its system directory the entry file cannot be renamed away.
  sandbox_.SetEnv("KYT", "C:\\Missing");
  sandbox::KytRun result = RunKyt(sandbox_, {"receive", "Receiver", "0", "--source"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("did not take effect"), std::string::npos) << result.err;
  EXPECT_EQ(sandbox_.Read("mail/Receiver.interface.POF"), bytes) << "left for the next receive";
  sandbox_.SetEnv("KYT", "C:\\Temp");
  EXPECT_EQ(RunKyt(sandbox_, {"receive", "Receiver", "0"}).out, "kept");
}

TEST_F(MessageCommandsTest, FirstReceiveRegistersTheDefaultFile) {
  sandbox::KytRun result = RunKyt(sandbox_, {"receive", "Other", "1", "--source"});
  EXPECT_EQ(result.status, 1) << "nothing taken this time: " << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Data::Query("C:\\FileLoc", "Other outbox"), "C:\\Program\\Input.outbox.POF");
  EXPECT_NE(Data::Query("C:\\FileLoc", "STATUS"), "") << "the window's start order ran";
}

TEST_F(MessageCommandsTest, ShellSendsItsNumberedCommand) {
  struct Case {
    std::vector<std::string> args;
    const char* source;
    const char* body;
  } cases[] = {
      {{"shell", "8", "--echo", "ping", "--source", "10.1.2.3"},
       "10.1.2.3",
       "DO Shell: Return, ping: Echo reply"},
      {{"shell", "1", "--arg", "10.1.2.9"}, "0.0.0.0", "DO Shell: IP,10.1.2.9"},
      {{"shell", "4", "--arg", "unused"}, "0.0.0.0", "DO Shell: Send ID List"},
  };
  for (const Case& c : cases) {
    sandbox::KytRun result = RunKyt(sandbox_, c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    std::optional<File::Envelope> sent = TakeFromPoInput();
    ASSERT_TRUE(sent.has_value()) << c.body;
    EXPECT_EQ(sent->Source, c.source);
    EXPECT_EQ(sent->Body, c.body);
  }
}

}  // namespace
}  // namespace cli
