#include "file/entry_files.h"

#include "data/databank.h"
#include "data/swap_copy.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_guard.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/pieces.h"
#include "platform/swap_file.h"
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

// Copies the lines of an entry file from its second header line on, the queue without its
// top entry, in pieces as they are read. It can go on where it stopped, for lines that a
// program which takes no lock appends meanwhile.
class RestCopy {
 public:
  // Copies from the file open for reading under from, from where its reading stands to its
  // end, to the file open for writing under to. Returns false once a write failed.
  bool Copy(int from, int to) {
    platform::ForEachLinePiece(from, [&](std::string_view piece, bool ends) {
      if (line_start_) {
        in_header_ = IsHeaderLine(piece);
        headers_ += in_header_;
      }
      line_start_ = ends;
      if (ends) last_was_header_ = in_header_;
      if (headers_ >= 2) written_ = platform::WriteLinePiece(to, piece, ends) && written_;
      return true;
    });
    return written_;
  }

  // True when the last line copied is a header line: where the file ends there, the writer
  // of that entry has not written its text yet.
  bool ends_with_header() const { return last_was_header_; }

 private:
  int headers_ = 0;
  bool line_start_ = true;
  bool in_header_ = false;
  bool last_was_header_ = false;
  bool written_ = true;
};

// Copies on what was appended to the file open for reading under from since its reading
// reached offset *read, and sets *read to where it stands then. Returns whether anything
// was read and every line written.
bool CopyAppended(RestCopy& rest, int from, int to, std::uint64_t* read, bool* grew) {
  bool copied = platform::SeekRead(from, *read) && rest.Copy(from, to);
  std::uint64_t now = platform::ReadOffset(from).value_or(*read);
  *grew = now != *read;
  *read = now;
  return copied;
}

// How long a removal waits, at most, for the text of an entry whose header line ends the file:
// a program that takes no lock writes the two lines of an entry one after the other.
constexpr int kEntryTextWaitMs = 50;

// Copies on what was appended to the file open for reading under from, as CopyAppended does,
// until nothing more comes, and then, while the file ends with a header line, a little
// longer, so that an entry whose writer is between its two lines comes over whole.
bool CopyAllAppended(RestCopy& rest, int from, int to, std::uint64_t* read) {
  bool copied = true;
  for (int waited = 0;; ++waited) {
    bool grew = true;
    while (copied && grew) copied = CopyAppended(rest, from, to, read, &grew);
    if (!copied || !rest.ends_with_header() || waited == kEntryTextWaitMs) return copied;
    platform::Pause(1);
  }
}

// Makes the entry swap file for the entry file at path under number, at the allocated name
// or, while another program takes that, the next free one.
std::unique_ptr<platform::Swap> MakeEntrySwap(const std::string& path, std::string* swap,
                                              int number) {
  std::unique_ptr<platform::Swap> made;
  while (platform::Swap::Create(number, *swap, &made) == platform::CreateResult::kNameTaken) {
    *swap = AllocateEntrySwap(path);
  }
  return made;
}

// Removes the top entry of the entry file at path, whose guard this process holds; true when
// the file no longer holds it. The entries after it are copied to an entry swap file, which
// then takes the file's place in one rename: at every moment the file at the name holds the
// whole old queue or the whole new one, and a reader never finds it absent. *swap receives
// the swap file's name, *old_number and *new_number the numbers of the file read and of the
// swap file written, for the trace.
//
// A program of the family that takes no lock may append an entry meanwhile. What it appends
// before the rename is copied on before the rename; what it appends to the old file after
// the rename, through a handle it opened before, is copied once more after it; and where the
// old file ends with a header line, whose text is still to come, the copy waits for it a
// little. Only an entry written to the old file after that last look is lost, as the
// family's own order of steps loses one written after its copy back.
bool RemoveTopEntry(const std::string& path, bool existed, std::string* swap, int* old_number,
                    int* new_number) {
  // A file that the guard made for this removal holds one empty entry first, as the
  // allocation of a swap name makes a missing one.
  if (!existed) WriteEntry(path, "");
  *swap = AllocateEntrySwap(path);
  *old_number = platform::FreeFile();
  bool read = platform::Open(*old_number, path, platform::OpenMode::kRead);
  *new_number = platform::FreeFile();
  std::unique_ptr<platform::Swap> rest_file = MakeEntrySwap(path, swap, *new_number);
  RestCopy rest;
  bool written = rest_file && read && rest.Copy(*old_number, *new_number);
  std::uint64_t copied = platform::ReadOffset(*old_number).value_or(0);
  written = written && CopyAllAppended(rest, *old_number, *new_number, &copied);
  written = platform::Close(*new_number) && written;
  bool replaced = written && rest_file->Replace(path);
  if (replaced && platform::Open(*new_number, path, platform::OpenMode::kAppend)) {
    CopyAllAppended(rest, *old_number, *new_number, &copied);
    platform::Close(*new_number);
  }
  platform::Close(*old_number);
  return replaced;
}

TakeResult NothingToTake(const std::string& path) {
  platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);
  return TakeResult::kNone;
}

bool DeleteTopEntryAt(const std::string& path) {
  platform::Randomize(platform::SecondsSinceMidnight());
  platform::FileGuard guard = GuardEntryFile(path, platform::IfAbsent::kCreate);
  if (guard.refused()) return false;
  std::string swap;
  int swap_number = 0;
  int entry_number = 0;
  // The swap file is named after the file where it really lies.
  std::optional<std::string> real = platform::FollowLinks(path);
  bool removed = real && RemoveTopEntry(*real, guard.existed(), &swap, &swap_number, &entry_number);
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

// What a removal needs that can be seen before it starts, besides the guard (which refuses a
// file that may not be written): a link at the name that leads somewhere, and the system
// directory for the swap file. Records why not where it cannot.
bool RemovalPossible(const std::string& path) {
  std::optional<std::string> real = platform::FollowLinks(path);
  if (!real || (!EntryBaseDir.empty() && !platform::DirectoryExists(EntryBaseDir))) {
    platform::RecordOutcome(platform::OutcomeKind::kNotReached, path);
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
TakeResult GiveAndRemove(const std::string& path, const platform::PieceSink& give,
                         const std::function<bool()>& delivered) {
  if (!RemovalPossible(path)) return TakeResult::kNotRemoved;
  TopEntry top = ScanAndTrace(path, give);
  if (top.read && !top.has_lines) return NothingToTake(path);
  // Part of an entry must not pass for all of it, nor an entry that did not reach its
  // reader for one that did: it stays.
  if (!top.read || (delivered && !delivered())) {
    platform::RecordChange(path, false);
    return TakeResult::kNotRemoved;
  }
  return DeleteTopEntryAt(path) ? TakeResult::kTaken : TakeResult::kNotRemoved;
}

}  // namespace

void InitEntryFiles() { EntryBaseDir = platform::SystemDirectory(); }

platform::FileGuard GuardEntryFile(std::string_view path, platform::IfAbsent if_absent) {
  return platform::FileGuard(path, if_absent);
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
  platform::FileGuard guard = GuardEntryFile(path, platform::IfAbsent::kCreate);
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
                          const platform::PieceSink& look, const std::function<bool()>& delivered) {
  std::string path = EntryFilePath(name);
  platform::FileGuard guard = GuardEntryFile(path, platform::IfAbsent::kLeave);
  if (guard.refused()) return TakeResult::kNotRemoved;
  if (!guard.existed()) return NothingToTake(path);
  for (;;) {
    if (!HoldsBytes(path)) return NothingToTake(path);
    TopEntry top = ScanTopEntry(path, look);
    if (!top.read) {
      // Whether an entry is there is not known: the file stays as it is.
      platform::RecordOutcome(platform::OutcomeKind::kNotRead, path);
      return TakeResult::kNotRemoved;
    }
    if (top.has_lines) return GiveAndRemove(path, give, delivered);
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
  // Guarded, so that a line that the disk could take only part of is cut off again before
  // another process of ours appends behind it.
  platform::FileGuard guard = GuardEntryFile(path, platform::IfAbsent::kCreate);
  if (guard.refused()) return;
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
