#include "file/entry_files.h"

#include "data/databank.h"
#include "data/swap_copy.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_guard.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/pieces.h"
#include "platform/text.h"

namespace File {

std::string EntryBaseDir;
bool EntryTraceOn = false;

namespace {

using platform::NumberText;

bool IsHeaderLine(std::string_view line) { return line.starts_with("---"); }

void Trace(std::string_view text) {
  platform::KeepLastOutcome kept;  // the trace is no part of the operation's outcome
  WriteLogLine(kEntryTraceLog, text);
}

// What reading the top entry of a file found.
struct TopEntry {
  int number = 0;              // the file number it was read under
  bool read = false;           // the file was opened and read without an error
  bool second_header = false;  // a header line ended the entry, not the end of the file
  bool has_lines = false;      // the entry holds at least one body line
};

// Reads the top entry of the file at path and hands its body lines to give (when it is not
// empty) in pieces as they are read, each line followed by CR LF.
TopEntry ScanTopEntry(const std::string& path, const platform::PieceSink& give) {
  TopEntry top;
  top.number = platform::FreeFile();
  bool opened = platform::Open(top.number, path, platform::OpenMode::kRead);
  bool header_met = false;
  bool line_start = true;  // the next piece begins a line
  bool in_header = false;  // the pieces belong to a header line
  platform::ForEachLinePiece(top.number, [&](std::string_view piece, bool ends) {
    // A line's first piece holds at least its first 64 KiB - 1 bytes, so "---" shows in it.
    if (line_start && IsHeaderLine(piece)) {
      top.second_header = header_met;
      if (header_met) return false;
      header_met = true;
      in_header = true;
    }
    line_start = ends;
    if (in_header) {
      in_header = !ends;
      return true;
    }
    top.has_lines = true;
    if (give) {
      if (!piece.empty()) give(piece);
      if (ends) give("\r\n");
    }
    return true;
  });
  top.read = platform::Close(top.number) && opened;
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
  bool line_start = true;
  platform::ForEachLinePiece(swap_number, [&](std::string_view piece, bool ends) {
    if (line_start && IsHeaderLine(piece)) ++headers;
    line_start = ends;
    if (headers >= 2) written = platform::WriteLinePiece(entry_number, piece, ends) && written;
    return true;
  });
  return written;
}

// Renames the entry file at path to a free entry swap name. A name that another program took
// since it was chosen is passed over for the next.
bool RenameToSwap(const std::string& path, std::string* swap) {
  for (;;) {
    if (platform::RenameFile(path, *swap)) return true;
    if (!platform::NameTaken(*swap).value_or(false) || !platform::FileExists(path)) return false;
    *swap = AllocateEntrySwap(path);
  }
}

// Removes the top entry of the entry file at path; true when the entry file no longer holds
// it. *swap_number and *entry_number receive the file numbers taken for the trace.
bool RemoveTopEntry(const std::string& path, std::string* swap, int* swap_number,
                    int* entry_number) {
  *swap = AllocateEntrySwap(path);
  // When the rename fails, or must not be tried on a file that may not be written, the file
  // keeps all its entries and there is nothing to copy; the numbers are taken all the same,
  // as the steps that find no swap file take them.
  bool read_only = platform::ReadOnly(path);
  if (read_only) platform::RecordOutcome(platform::OutcomeKind::kReadOnly, path);
  if (read_only || !RenameToSwap(path, swap)) {
    *swap_number = platform::FreeFile();
    *entry_number = platform::FreeFile();
    return false;
  }
  *swap_number = platform::FreeFile();
  bool read = platform::Open(*swap_number, *swap, platform::OpenMode::kRead);
  *entry_number = platform::FreeFile();
  // Opened for appending, not created anew: an entry that another program appended since
  // the rename stays, and the remaining entries follow it. The file takes the old one's
  // shape, so that an entry file kept for its owner or a group stays so.
  bool recreated = platform::OpenAppendLike(*entry_number, path, *swap);
  bool written = read && recreated && CopyFromSecondHeader(*swap_number, *entry_number);
  written = platform::Close(*entry_number) && written;
  read = platform::Close(*swap_number) && read;
  if (!recreated) {
    // The name is free again: the old file goes back under it, or stays as the swap file.
    platform::RenameFile(*swap, path);
    return false;
  }
  if (!read || !written) {
    // The new file holds at most part of the remaining entries: the old one replaces it.
    platform::ReplaceFile(*swap, path);
    return false;
  }
  platform::DeleteFile(*swap);
  return true;
}

TakeResult NothingToTake(const std::string& path) {
  platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);
  return TakeResult::kNone;
}

bool DeleteTopEntryAt(const std::string& path) {
  platform::Randomize(platform::SecondsSinceMidnight());
  platform::FileGuard guard = GuardEntryFile(path);
  if (guard.refused()) return false;
  std::string swap;
  int swap_number = 0;
  int entry_number = 0;
  // The entry file is re-made where it really lies, so that a link to it stays a link; one
  // that may not be written is left as it is.
  std::optional<std::string> real = platform::FollowLinks(path);
  bool removed = real && RemoveTopEntry(*real, &swap, &swap_number, &entry_number);
  if (EntryTraceOn) {
    Trace("Deleted top entry from " + path + "," + NumberText(swap_number) + ", swap " + swap +
          "," + NumberText(entry_number));
  }
  platform::RecordChange(path, removed);
  return removed;
}

// ScanTopEntry that writes the trace line of a read, when the trace is on and the entry was
// read whole and holds lines. That line holds the entry, which is kept only for it.
TopEntry ScanAndTrace(const std::string& path, const platform::PieceSink& give) {
  if (!EntryTraceOn) return ScanTopEntry(path, give);
  std::string traced;
  TopEntry top = ScanTopEntry(path, [&](std::string_view piece) {
    traced.append(piece);
    if (give) give(piece);
  });
  if (top.read && top.has_lines) {
    Trace("Read (" + path + "," + NumberText(top.number) + "): [" + traced + "]");
  }
  return top;
}

// What a removal needs that can be seen before it starts: a link at the name that leads
// somewhere, a file that may be changed, and the system directory for the swap file.
// Records why not where it cannot.
bool RemovalPossible(const std::string& path) {
  std::optional<std::string> real = platform::FollowLinks(path);
  if (!real || (!EntryBaseDir.empty() && !platform::DirectoryExists(EntryBaseDir))) {
    platform::RecordOutcome(platform::OutcomeKind::kNotReached, path);
    return false;
  }
  if (platform::ReadOnly(*real)) {
    platform::RecordOutcome(platform::OutcomeKind::kReadOnly, path);
    return false;
  }
  return true;
}

// Gives the top entry of the entry file at path, which holds lines, and then removes it.
//
// Given first, removed after: until the removal the entry stays in the file, so an output
// that breaks off (a closed pipe, a killed process) leaves it for the next take, and no
// entry is ever lost. Removing first and giving from the swap file afterwards would lose
// it in just those cases, with the swap file as its only copy. The price is a removal that
// fails after the entry was given: kNotRemoved tells the caller that what it got is not
// taken and will come again. What is known to stop a removal is checked before anything is
// given, so that it gives nothing in those cases.
//
// The entry is read here a second time rather than given from the read that found it: give
// gets nothing until one read went through the whole entry without an error, so a read that
// fails partway through it gives nothing and finds nothing, and look (TakeTopEntryTo) has
// seen all of the entry before give gets any of it, as a message's envelope needs. Holding
// the entry between the two reads instead would make memory grow with it.
TakeResult GiveAndRemove(const std::string& path, const platform::PieceSink& give) {
  if (!RemovalPossible(path)) return TakeResult::kNotRemoved;
  TopEntry top = ScanAndTrace(path, give);
  // Part of an entry must not pass for all of it: it stays.
  if (!top.read) {
    platform::RecordChange(path, false);
    return TakeResult::kNotRemoved;
  }
  if (!top.has_lines) return NothingToTake(path);
  return DeleteTopEntryAt(path) ? TakeResult::kTaken : TakeResult::kNotRemoved;
}

}  // namespace

void InitEntryFiles() { EntryBaseDir = platform::SystemDirectory(); }

platform::FileGuard GuardEntryFile(std::string_view path) {
  return platform::FileGuard(EntryBaseDir, path);
}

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
  platform::FileGuard guard = GuardEntryFile(path);
  if (guard.refused()) return;
  int number = platform::FreeFile();
  // Header and text in one write: another writer can never land between them.
  bool written = platform::Open(number, path, platform::OpenMode::kAppend) &&
                 platform::WriteLine(number, header + "\r\n" + std::string(text));
  written = platform::Close(number) && written;
  if (EntryTraceOn) {
    Trace("Wrote down (" + path + "," + NumberText(number) + "): " + std::string(text));
  }
  platform::RecordChange(path, written);
}

bool ReadTopEntryTo(std::string_view name, const platform::PieceSink& give) {
  std::string path = EntryFilePath(name);
  if (!HoldsBytes(path)) return true;
  return ScanAndTrace(path, give).read;
}

std::string ReadTopEntry(std::string_view name) {
  std::string text;
  // A reader removes what it was given: part of an entry must not pass for all of it.
  if (!ReadTopEntryTo(name, platform::AppendTo(&text))) text.clear();
  return text;
}

bool HasEmptyTopEntry(std::string_view name) {
  std::string path = EntryFilePath(name);
  if (!HoldsBytes(path)) return false;
  TopEntry top = ScanTopEntry(path, {});
  return top.read && !top.has_lines && top.second_header;
}

void DeleteTopEntry(std::string_view name) { DeleteTopEntryAt(EntryFilePath(name)); }

TakeResult TakeTopEntry(std::string_view name, std::string* entry) {
  std::string text;
  TakeResult taken = TakeTopEntryTo(name, platform::AppendTo(&text));
  // Left for the next take, an entry given now would be given again.
  *entry = taken == TakeResult::kTaken ? std::move(text) : std::string();
  return taken;
}

TakeResult TakeTopEntryTo(std::string_view name, const platform::PieceSink& give,
                          const platform::PieceSink& look) {
  std::string path = EntryFilePath(name);
  platform::FileGuard guard = GuardEntryFile(path);
  if (guard.refused()) return TakeResult::kNotRemoved;
  for (;;) {
    if (!HoldsBytes(path)) return NothingToTake(path);
    TopEntry top = ScanTopEntry(path, look);
    if (!top.read) return NothingToTake(path);
    if (top.has_lines) return GiveAndRemove(path, give);
    // Only an entry that a header line closes is empty; one that the end of the file
    // closes is still being written.
    if (!top.second_header) return NothingToTake(path);
    if (!DeleteTopEntryAt(path)) return TakeResult::kNotRemoved;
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
    // Anything at the name takes it. A failed test ends the search too: counting on could
    // never find a name.
    if (!platform::NameTaken(candidate).value_or(false)) break;
  }
  return candidate;
}

void AppendLine(std::string_view name, std::string_view line) {
  std::string path = EntryFilePath(name);
  platform::RecordChange(path, Data::AppendLineToFile(platform::FreeFile(), path, line));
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
