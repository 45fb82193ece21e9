#include "file/entry_files.h"

#include "data/databank.h"
#include "data/swap_copy.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"

namespace File {

std::string EntryBaseDir;
bool EntryTraceOn = false;

namespace {

using platform::NumberText;

bool IsHeaderLine(std::string_view line) { return line.starts_with("---"); }

void Trace(std::string_view text) { WriteLogLine(kEntryTraceLog, text); }

// What reading the top entry of a file found.
struct TopEntry {
  int number = 0;     // the file number it was read under
  bool read = false;  // the file was opened and read without an error
  std::string text;   // the body lines, each followed by CR LF
};

TopEntry ScanTopEntry(const std::string& path) {
  TopEntry top;
  top.number = platform::FreeFile();
  bool opened = platform::Open(top.number, path, platform::OpenMode::kRead);
  bool header_met = false;
  while (!platform::AtEnd(top.number)) {
    std::optional<std::string> line = platform::ReadLine(top.number);
    if (!line) break;
    if (IsHeaderLine(*line)) {
      if (header_met) break;
      header_met = true;
      continue;
    }
    top.text += *line;
    top.text += "\r\n";
  }
  top.read = platform::Close(top.number) && opened;
  // A reader removes what it was given: part of an entry must not pass for all of it.
  if (!top.read) top.text.clear();
  return top;
}

bool HoldsBytes(const std::string& path) {
  std::optional<std::int64_t> length = platform::FileLength(path);
  return length && *length > 0;
}

// Copies every line from the second header line on. Returns whether each was written.
bool CopyFromSecondHeader(int swap_number, int entry_number) {
  bool written = true;
  int headers = 0;
  while (!platform::AtEnd(swap_number)) {
    std::optional<std::string> line = platform::ReadLine(swap_number);
    if (!line) break;
    if (IsHeaderLine(*line)) ++headers;
    if (headers >= 2) written = platform::WriteLine(entry_number, *line) && written;
  }
  return written;
}

}  // namespace

void InitEntryFiles() { EntryBaseDir = platform::SystemDirectory(); }

std::string EntryFilePath(std::string_view name) {
  std::string path(name);
  if (path.find(':') == std::string::npos) path = platform::ProgramDirectory() + "\\" + path;
  if (path.starts_with('\\')) path = Data::BaseDir + path;
  return path;
}

void WriteEntry(std::string_view name, std::string_view text) {
  std::string path = EntryFilePath(name);
  platform::LocalTime now = platform::Now();
  std::string header =
      "--- Entry by CFP Default on " + platform::DateText(now) + " " + platform::TimeText(now);
  int number = platform::FreeFile();
  if (platform::Open(number, path, platform::OpenMode::kAppend)) {
    platform::WriteLine(number, header);
    platform::WriteLine(number, text);
  }
  platform::Close(number);
  if (EntryTraceOn) {
    Trace("Wrote down (" + path + "," + NumberText(number) + "): " + std::string(text));
  }
}

std::string ReadTopEntry(std::string_view name) {
  std::string path = EntryFilePath(name);
  if (!HoldsBytes(path)) return std::string();
  TopEntry top = ScanTopEntry(path);
  if (EntryTraceOn && !top.text.empty()) {
    Trace("Read (" + path + "," + NumberText(top.number) + "): [" + top.text + "]");
  }
  return top.text;
}

bool HasEmptyTopEntry(std::string_view name) {
  std::string path = EntryFilePath(name);
  if (!HoldsBytes(path)) return false;
  TopEntry top = ScanTopEntry(path);
  return top.read && top.text.empty();
}

void DeleteTopEntry(std::string_view name) {
  platform::Randomize(platform::SecondsSinceMidnight());
  std::string path = EntryFilePath(name);
  std::string swap = AllocateEntrySwap(path);
  int swap_number = 0;
  int entry_number = 0;
  // When the rename fails the file keeps all its entries and there is nothing to copy.
  if (platform::RenameFile(path, swap)) {
    swap_number = platform::FreeFile();
    bool read = platform::Open(swap_number, swap, platform::OpenMode::kRead);
    entry_number = platform::FreeFile();
    // Opened for appending, not created anew: an entry that another program appended since
    // the rename stays, and the remaining entries follow it.
    bool recreated = platform::Open(entry_number, path, platform::OpenMode::kAppend);
    bool written = read && recreated && CopyFromSecondHeader(swap_number, entry_number);
    written = platform::Close(entry_number) && written;
    read = platform::Close(swap_number) && read;
    if (!recreated) {
      // The name is free again: the old file goes back under it, or stays as the swap file.
      platform::RenameFile(swap, path);
    } else if (!read || !written) {
      // The new file holds at most part of the remaining entries: the old one replaces it.
      platform::ReplaceFile(swap, path);
    } else {
      platform::DeleteFile(swap);
    }
  }
  if (EntryTraceOn) {
    Trace("Deleted top entry from " + path + "," + NumberText(swap_number) + ", swap " + swap +
          "," + NumberText(entry_number));
  }
}

std::string AllocateEntrySwap(std::string_view path) {
  std::optional<std::string> bare = platform::BareName(path);
  // Only a file known to be missing is created: a failed test must not add an entry.
  if (bare && bare->empty()) {
    WriteEntry(path, "");
    bare = platform::BareName(path);
  }
  std::string prefix = EntryBaseDir + "\\CFP." + bare.value_or(std::string()) + ".";
  std::string candidate;
  for (std::uint64_t counter = 1;; ++counter) {
    std::int32_t random = platform::ToInt32(platform::Random() * 4095).value_or(0);
    candidate = prefix + platform::HexText(counter) + "." + platform::HexText(random) + ".TMP";
    // A failed existence test ends the search too: counting on could never find a name.
    if (!platform::FileExists(candidate)) break;
  }
  return candidate;
}

void AppendLine(std::string_view name, std::string_view line) {
  Data::AppendLineToFile(platform::FreeFile(), EntryFilePath(name), line);
}

std::string LogFilePath(std::string_view name) {
  std::string path = EntryFilePath(name);
  if (path.find('.') == std::string::npos) path += ".log";
  return path;
}

void WriteLogLine(std::string_view name, std::string_view text) {
  AppendLine(LogFilePath(name), platform::StampedLine(text));
}

void ResetUnitState() {
  EntryBaseDir.clear();
  EntryTraceOn = false;
}

}  // namespace File
