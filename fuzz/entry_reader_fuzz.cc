// The entry-file reader over arbitrary file content: ReadTopEntry must give the top entry's
// body lines, and each DeleteTopEntry must remove exactly the top entry, keeping every later
// line, until the file is empty. No entry swap file may stay behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file/entry_files.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

namespace {

constexpr std::string_view kEntryFile = "C:\\Queue.POF";
constexpr std::string_view kHostFile = "c/Queue.POF";

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += lines[i] + "\r\n";
  return text;
}

// The index of the second header line, or lines.size() when there is none.
std::size_t SecondHeader(const std::vector<std::string>& lines) {
  int headers = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (fuzz::IsHeader(lines[i]) && ++headers == 2) return i;
  }
  return lines.size();
}

// The top entry's body: the lines before the first header and those after it, up to the
// second.
std::string TopBody(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < SecondHeader(lines); ++i) {
    if (!fuzz::IsHeader(lines[i])) text += lines[i] + "\r\n";
  }
  return text;
}

// Reads and removes the top entry of a file that holds bytes. Returns false when the
// removal left the file as it was.
bool TakeTop(const std::string& before) {
  std::vector<std::string> lines = fuzz::Lines(before);
  std::size_t second = SecondHeader(lines);
  // An entry that the file's end closes may still be being written: a reader may leave it
  // unread and in place, but may not give or keep anything else.
  bool may_wait = second == lines.size();
  std::string body = File::ReadTopEntry(kEntryFile);
  fuzz::Check(body == TopBody(lines) || (may_wait && body.empty()), "ReadTopEntry");
  if (File::HasEmptyTopEntry(kEntryFile)) fuzz::Check(TopBody(lines).empty(), "empty top entry");

  File::DeleteTopEntry(kEntryFile);
  std::optional<std::string> after = fuzz::Box().Read(kHostFile);
  fuzz::Check(after.has_value(), "the entry file exists after a removal");
  fuzz::Check(fuzz::LeftoverSwapFiles().empty(), "no entry swap file left");
  if (may_wait && *after == before) return false;
  fuzz::Check(*after == Joined(lines, second, lines.size()), "only the top entry removed");
  return *after != before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz::FreshStart();
  File::EntryTraceOn = input.ConsumeBool();
  std::string text = input.ConsumeRandomLengthString(64);
  std::string content = input.ConsumeRemainingBytesAsString();
  fuzz::Box().Write(kHostFile, content);

  // Each removal takes one header line away, so this ends.
  std::string before = content;
  while (!before.empty() && TakeTop(before)) before = *fuzz::Box().Read(kHostFile);

  // A new entry in the emptied file is its header line, then the text as given.
  if (before.empty()) {
    File::WriteEntry(kEntryFile, text);
    std::string written = fuzz::Box().Read(kHostFile).value_or("");
    std::string header = written.substr(0, written.find("\r\n"));
    fuzz::Check(fuzz::IsHeader(header) && written == header + "\r\n" + text + "\r\n", "WriteEntry");
  }
  return 0;
}
