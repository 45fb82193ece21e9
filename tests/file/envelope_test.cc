// The message envelope: building, splitting and its failures, and TrimLineBreaks.
#include "file/envelope.h"

#include <gtest/gtest.h>

namespace File {
namespace {

TEST(EnvelopeTest, BuildPutsTheSourceLineBeforeTheText) {
  struct Case {
    const char* source;
    const char* text;
    const char* envelope;
  } cases[] = {
      {"10.1.2.3", "hello", "SET SOURCE = 10.1.2.3\r\nhello"},
      {"", "hello", "SET SOURCE = 0.0.0.0\r\nhello"},
      {"   ", "hello", "SET SOURCE = 0.0.0.0\r\nhello"},
      {" 10.1.2.3 ", "a\r\nb", "SET SOURCE =  10.1.2.3 \r\na\r\nb"},
      {"a=b", "", "SET SOURCE = a=b\r\n"},
  };
  for (const Case& c : cases) {
    // The source is printed in brackets so that an empty source and a source of spaces can be told
    // apart in a failure.
    EXPECT_EQ(BuildEnvelope(c.source, c.text), c.envelope) << "[" << c.source << "]";
  }
}

TEST(EnvelopeTest, ParseSplitsSourceAndBody) {
  struct Case {
    const char* name;
    std::string message;
    std::string source;
    std::string body;
  } cases[] = {
      {"as the entry reader gives it", "SET SOURCE = 10.1.2.3\r\nhello\r\n", "10.1.2.3", "hello"},
      {"lower case opens an envelope too", "set source = Host\r\nx", "Host", "x"},
      {"any text may follow the ten characters", "SET SOURCEX=1\r\nx", "1", "x"},
      {"a source holding =", "SET SOURCE = a=b\r\nx", "a=b", "x"},
      {"= directly before the line break", "SET SOURCE =\r\ntext", "", "text"},
      {"no = takes the whole first line", "SET SOURCE 10.1.2.3\r\nx", "SET SOURCE 10.1.2.3", "x"},
      {"spaces go before line breaks", "SET SOURCE = s\r\n  \r\nx\r\n  ", "s", "x"},
      {"one line break at each end only", "SET SOURCE = s\r\n\r\n\r\nx\r\n\r\n", "s", "\r\nx\r\n"},
      {"a space before the closing line break stays", "SET SOURCE = s\r\n x \r\n", "s", "x "},
      {"inner line breaks stay", "SET SOURCE = s\r\na\r\nb", "s", "a\r\nb"},
      {"empty body", "SET SOURCE = s\r\n", "s", ""},
      {"no envelope", "hello\r\n", "0.0.0.0", "hello\r\n"},
      {"SET SOURCE further on is no envelope", "x\r\nSET SOURCE = s\r\ny\r\n", "0.0.0.0",
       "x\r\nSET SOURCE = s\r\ny\r\n"},
      {"too short to open one", "SET SOURC", "0.0.0.0", "SET SOURC"},
      {"empty", "", "0.0.0.0", ""},
  };
  for (const Case& c : cases) {
    std::optional<Envelope> envelope = ParseEnvelope(c.message);
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(envelope.has_value()) << c.name;
    EXPECT_EQ(envelope->Source, c.source) << c.name;
    EXPECT_EQ(envelope->Body, c.body) << c.name;
  }
}

// ParseEnvelope gives nullopt when there is no line break, or when the first = stands after the
// first line break, since the source would then end before it starts.
TEST(EnvelopeTest, ParseFailsWhenTheSourceWouldEndBeforeItStarts) {
  for (const char* message : {
           "SET SOURCE = 10.1.2.3",        // no line break at all
           "SET SOURCE\r\nx=y\r\n",        // the first = stands after the line break
           "SET SOURCE 10.1.2.3\r\n=\r\n"  // likewise
       }) {
    EXPECT_EQ(ParseEnvelope(message), std::nullopt) << message;
  }
}

TEST(EnvelopeTest, ParseOfBuildTrimsSourceAndText) {
  struct Case {
    const char* source;
    const char* text;
    const char* parsed_source;
    const char* parsed_body;
  } cases[] = {
      {" 10.1.2.3 ", " hello ", "10.1.2.3", "hello"},
      {"", "x", "0.0.0.0", "x"},
      {"s", "\r\n\r\nx\r\n", "s", "\r\nx"},
      {"s", "!", "s", "!"},
  };
  for (const Case& c : cases) {
    std::optional<Envelope> envelope = ParseEnvelope(BuildEnvelope(c.source, c.text));
    ASSERT_TRUE(envelope.has_value()) << c.source;
    EXPECT_EQ(envelope->Source, c.parsed_source);
    EXPECT_EQ(envelope->Body, c.parsed_body);
  }
}

// The reader of pieces gives what ParseEnvelope gives, and for a message that it cannot
// split the message itself, however the message is cut into pieces, and all of it by the
// time the message has passed.
TEST(EnvelopeTest, TheReaderOfPiecesGivesWhatParseGives) {
  // These are the parse and failure cases, plus bodies ending in a lone CR or in "\r\r\n", so that
  // a cut can also fall between the CR and the LF.
  const std::string messages[] = {
      "SET SOURCE = 10.1.2.3\r\nhello\r\n",
      "set source = Host\r\nx",
      "SET SOURCE = a=b\r\nx",
      "SET SOURCE =\r\ntext",
      "SET SOURCE 10.1.2.3\r\nx",
      "SET SOURCE = s\r\n  \r\nx\r\n  ",
      "SET SOURCE = s\r\n\r\n\r\nx\r\n\r\n",
      "SET SOURCE = s\r\n x \r\n",
      "SET SOURCE = s\r\n\r\n",
      "SET SOURCE = s\r\n\r",
      "SET SOURCE = s\r\n\r\r\n",
      "SET SOURCE = s\r\n!",
      "SET SOURCE = s\r\n",
      "hello\r\n",
      "hi\r\nmore than ten bytes\r\n",
      "x\r\nSET SOURCE = s\r\ny\r\n",
      "SET SOURC",
      "",
      "SET SOURCE = 10.1.2.3",
      "SET SOURCE\r\nx=y\r\n",
      "SET SOURCE 10.1.2.3\r\n=\r\n",
  };
  for (const std::string& message : messages) {
    std::optional<Envelope> parsed = ParseEnvelope(message);
    std::string source = parsed ? parsed->Source : "0.0.0.0";
    std::string body = parsed ? parsed->Body : message;
    // The cut runs from 0 to the size inclusive, so either piece can be empty and every position
    // is tried, including one inside SET SOURCE.
    for (std::size_t cut = 0; cut <= message.size(); ++cut) {
      std::string_view first = std::string_view(message).substr(0, cut);
      std::string_view second = std::string_view(message).substr(cut);
      EnvelopeReader reader;
      // Both pieces are looked at before any is given, so the source is known before the first
      // Give.
      reader.Look(first);
      reader.Look(second);
      EXPECT_EQ(reader.Source(), source) << "[" << message << "] cut at " << cut;
      std::string out;
      platform::PieceSink sink = [&](std::string_view piece) {
        // A sink must never be handed an empty piece.
        EXPECT_FALSE(piece.empty());
        out += piece;
      };
      reader.Give(first, sink);
      reader.Give(second, sink);
      // All of the body must be out after the last Give, so Finish is checked to add nothing.
      EXPECT_EQ(out, body) << "[" << message << "] cut at " << cut
                           << ": all given once the message has passed";
      reader.Finish(sink);
      EXPECT_EQ(out, body) << "[" << message << "] cut at " << cut << ": Finish adds nothing";
    }
  }
}

// TrimLineBreaks removes one CR LF at each end first and then spaces, so "\r\n x \r\n" becomes
// "x", but in " \r\nx" the leading space shields the line break.
TEST(EnvelopeTest, TrimLineBreaksRemovesLineBreaksFirstAndSpacesLast) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"\r\nx\r\n", "x"},   {" \r\nx", "\r\nx"},  // the line break stands behind a space
      {"\r\n x \r\n", "x"}, {"\r\n\r\nx\r\n\r\n", "\r\nx\r\n"},
      {"\r\n", ""},         {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimLineBreaks(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace File
