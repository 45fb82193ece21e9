#include "data/databank.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "data/databank_guard.h"
#include "data/databank_lines.h"
#include "data/databank_trace.h"
#include "data/entry_line.h"
#include "data/swap_copy.h"
#include "platform/environment.h"
#include "platform/file_trust.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/pieces.h"
#include "platform/text.h"

namespace Data {

std::string BaseDir;
std::string DatabankDir;
bool DatabankTraceOn = false;

namespace {

using platform::DecimalText;

// Keeps the entries of every key that is not wanted; drops the wanted keys' lines and the
// lines without "=". The wanted keys are without the spaces at their ends.
bool IsOtherEntry(std::string_view line, std::span<const std::string_view> wanted) {
  std::size_t equals = line.find('=');
  return equals != std::string_view::npos &&
         std::none_of(wanted.begin(), wanted.end(),
                      [&](std::string_view key) { return IsKeyPartOf(line, equals, key); });
}

void TraceSetEntry(std::string_view name, std::string_view key, std::string_view value,
                   const SwapCopy& copy, int append_number, int replace_number) {
  WriteDatabankTrace(DatabankSerial(name, copy.databank_number) + " Set [" + std::string(key) +
                     "], [" + std::string(value) + "]");
  WriteDatabankTrace("Swap serial " + DecimalText(copy.swap_number) + " Set");
  bool final_write_taken = append_number != 0 || replace_number != 0;
  if (!value.empty() && !final_write_taken) WriteDatabankTrace(" ERROR!");
  if (value.empty() && !final_write_taken) {
    WriteDatabankTrace(" Blank entry ==>> Property removed from databank");
  }
  if (append_number == 1) WriteDatabankTrace(" Append serial 1 Set");
  if (replace_number == 1) WriteDatabankTrace(" Replace serial 1 Set");
}

// Hands give the value of the key's first line among the lines of the file open for reading
// under number, in pieces as they are read (give may be empty). nullopt when the key has no
// line or nothing is open under number; otherwise whether the value holds anything.
std::optional<bool> FirstValueTo(int number, std::string_view key,
                                 const platform::PieceSink& give) {
  std::string_view wanted = platform::Trim(key);
  std::optional<bool> found;
  platform::TrimmedPieces value([&](std::string_view piece) {
    found = true;
    if (give) give(piece);
  });
  // The scan ends with the key's line, so found tells whether a piece belongs to it.
  ForEachLineHead(
      number,
      [&](std::string_view line_head, bool ends_line) {
        if (!IsLineOfKey(line_head, wanted)) return true;
        found = false;
        value.Add(line_head.substr(line_head.find('=') + 1));
        return !ends_line;
      },
      [&](std::string_view piece, bool ends_line) {
        if (!found) return true;
        value.Add(piece);
        return !ends_line;
      });
  return found;
}

// The value of the key's first line, read under number; nullopt when the key has no line.
std::optional<std::string> FirstValue(int number, const std::string& path, std::string_view key) {
  std::string value;
  std::optional<bool> found;
  if (platform::Open(number, path, platform::OpenMode::kRead)) {
    found = FirstValueTo(number, key, platform::AppendTo(&value));
  }
  platform::Close(number);
  if (!found) return std::nullopt;
  return value;
}

// True when a plain file with at least one byte is at path.
bool HasContent(const std::string& path) {
  std::optional<std::int64_t> length = platform::FileLength(path);
  return length && *length > 0;
}

// What Query does once it has opened the databank under number, or failed to: hands give
// the first value, after which number is closed, an empty key removed and the trace line
// written. Returns whether a value was given.
bool QueryOpened(std::string_view name, std::string_view key, int number,
                 const platform::PieceSink& give) {
  // The trace line holds the value, so only with the trace on is it kept.
  std::string traced;
  platform::PieceSink to = give;
  if (DatabankTraceOn) {
    to = [&](std::string_view piece) {
      traced.append(piece);
      if (give) give(piece);
    };
  }
  std::optional<bool> first = FirstValueTo(number, key, to);
  if (!platform::Close(number)) {
    // What was looked through is not the whole databank: its silence says nothing.
    platform::RecordOutcome(platform::OutcomeKind::kNotRead, DatabankPath(name));
    first.reset();
  }
  if (first && !*first) RemoveEmptyKey(name, key);
  if (DatabankTraceOn) TraceQuery(name, number, key, traced);
  return first.value_or(false);
}

}  // namespace

void RemoveEmptyKey(std::string_view name, std::string_view key) {
  std::string path = DatabankPath(name);
  platform::FileGuard guard = GuardDatabank(name, platform::IfAbsent::kLeave);
  if (guard.refused() || !guard.existed()) return;
  int number = platform::FreeFile();
  std::optional<bool> value;
  if (platform::Open(number, path, platform::OpenMode::kRead))
    value = FirstValueTo(number, key, {});
  platform::Close(number);
  if (value && !*value) RemoveEntry(name, key);
}

void InitDatabank() {
  BaseDir = platform::SystemDirectory();
  DatabankDir = platform::ProgramDirectory();
}

std::string DatabankPath(std::string_view name) {
  std::string path(name);
  if (!DatabankDir.empty() && name.find(':') == std::string_view::npos) {
    path = DatabankDir + "\\" + path;
  }
  if (!path.empty() && path.front() == '\\') path = BaseDir + path;
  return path;
}

void CreateDatabank(std::string_view name) {
  std::string path = DatabankPath(name);
  if (platform::FileExists(path)) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);
    return;
  }
  int number = platform::FreeFile();
  // Created exclusively: a databank that another program made meanwhile stays untouched.
  platform::CreateResult created = platform::CreateNew(number, path);
  bool written = created == platform::CreateResult::kCreated &&
                 platform::WriteLine(number, "INTERNAL FLAG = EXISTS!");
  written = platform::Close(number) && written;
  if (created == platform::CreateResult::kNameTaken) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);
  } else {
    platform::RecordChange(path, written);
  }
}

void DeleteDatabank(std::string_view name) {
  std::string path = DatabankPath(name);
  if (!platform::FileExists(path)) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);
    return;
  }
  platform::RecordChange(path, platform::DeleteFile(path));
}

std::string AllocateSwap(std::string_view name) { return AllocateSwapPassing(name, {}); }

std::string AllocateSwapPassing(std::string_view name, const std::vector<std::string>& refused,
                                bool found) {
  std::string bare = found ? platform::BareName(name).value_or(std::string()) : std::string();
  std::string prefix = BaseDir + "\\DSP." + bare + ".";
  std::string candidate;
  for (std::uint64_t counter = 1;; ++counter) {
    candidate = prefix + platform::HexText(counter) + ".TMP";
    if (std::find(refused.begin(), refused.end(), candidate) != refused.end()) continue;
    // Anything at the name takes it, a directory or a link as well as a file. A failed test
    // ends the search: counting on could never find a free name.
    if (!platform::NameTaken(candidate).value_or(false)) break;
  }
  if (DatabankTraceOn) {
    WriteDatabankTrace("Database " + std::string(name) + " ==>> allocated swap " + candidate);
  }
  return candidate;
}

std::string Query(std::string_view name, std::string_view key) {
  std::string value;
  QueryTo(name, key, platform::AppendTo(&value));
  return value;
}

bool QueryTo(std::string_view name, std::string_view key, const platform::PieceSink& give) {
  std::string path = DatabankPath(name);
  if (!HasContent(path)) return false;
  int number = platform::FreeFile();
  platform::Open(number, path, platform::OpenMode::kRead);
  return QueryOpened(name, key, number, give);
}

std::string QueryTrusted(std::string_view name, std::string_view key, std::string* distrust) {
  distrust->clear();
  std::string path = DatabankPath(name);
  if (!HasContent(path)) return std::string();
  int number = platform::FreeFile();
  *distrust = platform::OpenTrusted(number, path);
  if (!distrust->empty()) return std::string();
  std::string value;
  QueryOpened(name, key, number, platform::AppendTo(&value));
  return value;
}

std::string Peek(std::string_view name, std::string_view key) {
  std::string path = DatabankPath(name);
  if (!HasContent(path)) return std::string();
  return FirstValue(platform::FreeFile(), path, key).value_or(std::string());
}

std::vector<std::string> PeekEach(std::string_view name, const std::vector<std::string>& keys) {
  std::vector<std::string> values(keys.size());
  std::string path = DatabankPath(name);
  if (!HasContent(path)) return values;
  std::vector<std::string_view> wanted;
  for (const std::string& key : keys) wanted.push_back(platform::Trim(key));
  // The keys still without a line, and of those the ones whose first line is being read.
  std::vector<std::size_t> unread(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) unread[i] = i;
  std::vector<std::size_t> reading;
  std::string value;
  const int number = platform::FreeFile();
  VisitEntryValues(
      number, path,
      [&](std::string_view head, std::size_t equals) {
        reading.clear();
        for (std::size_t i : unread) {
          if (IsKeyPartOf(head, equals, wanted[i])) reading.push_back(i);
        }
        value.clear();
        return !reading.empty();
      },
      [&](std::string_view piece) { value.append(piece); },
      [&] {
        for (std::size_t i : reading) {
          values[i] = platform::Trim(value);
          std::erase(unread, i);
        }
        return !unread.empty();
      });
  // A line that a failed read cut short gives what was read of it, as Peek gives it.
  for (std::size_t i : reading) values[i] = platform::Trim(value);
  platform::Close(number);
  return values;
}

void SetEntry(std::string_view name, std::string_view key, std::string_view value) {
  ChangeEntry(name, key, value);
}

bool ChangeEntry(std::string_view name, std::string_view key, std::string_view value) {
  const Setting setting[] = {{key, value}};
  return SetEntries(name, setting);
}

namespace {

// Whether SetEntry would make the setting.
bool Storable(const Setting& setting) {
  return StorableKey(setting.key) && StorableValue(setting.value);
}

// Whether a later setting names the same key as the one at it.
bool SetAgain(std::span<const Setting> settings, std::span<const Setting>::iterator it) {
  return std::any_of(it + 1, settings.end(),
                     [&](const Setting& later) { return SameKey(later.key, it->key); });
}

// The settings that take effect, of those SetEntry would make: of a key set more than once
// only the last, which leaves that key's line where the last setting puts it.
std::vector<Setting> EffectiveSettings(std::span<const Setting> storable) {
  std::vector<Setting> effective;
  for (auto it = storable.begin(); it != storable.end(); ++it) {
    if (!SetAgain(storable, it)) effective.push_back(*it);
  }
  return effective;
}

// True when a setting gives a key a line and a later one sets that key again: made one
// after another, the later setting rewrites the databank, which drops the lines without "="
// and ends every line with CR LF, whatever else the settings do.
bool SetAgainAfterALine(std::span<const Setting> storable) {
  for (auto it = storable.begin(); it != storable.end(); ++it) {
    if (!it->value.empty() && SetAgain(storable, it)) return true;
  }
  return false;
}

}  // namespace

bool SetEntries(std::string_view name, std::span<const Setting> settings) {
  if (DatabankTraceOn && settings.size() > 1) {
    // The trace shows each setting as a SetEntry of its own.
    bool all = true;
    for (const Setting& setting : settings)
      all = ChangeEntry(name, setting.key, setting.value) && all;
    return all;
  }
  // A refused line would read back as other keys, or as none, for every program that reads it.
  std::vector<Setting> storable;
  std::copy_if(settings.begin(), settings.end(), std::back_inserter(storable), Storable);
  if (storable.empty()) return false;
  const std::vector<Setting> effective = EffectiveSettings(storable);
  const bool rewrites = SetAgainAfterALine(storable);
  const bool creates = std::any_of(storable.begin(), storable.end(),
                                   [](const Setting& setting) { return !setting.value.empty(); });
  std::vector<std::string_view> wanted;
  std::vector<std::string> lines;
  for (const Setting& setting : effective) {
    wanted.push_back(platform::Trim(setting.key));
    if (!setting.value.empty())
      lines.push_back(std::string(setting.key) + "=" + std::string(setting.value));
  }
  const std::vector<std::string_view> line_views(lines.begin(), lines.end());
  // A value may create the databank, so an absent one is made to be locked; it counts as
  // absent all the same.
  platform::FileGuard guard =
      GuardDatabank(name, creates ? platform::IfAbsent::kCreate : platform::IfAbsent::kLeave);
  if (guard.refused()) return false;
  std::string path = DatabankPath(name);
  // Allocating creates nothing; only the trace shows it, so without the trace the copy
  // allocates once it needs a swap file.
  std::string swap =
      DatabankTraceOn ? AllocateSwapPassing(name, {}, guard.existed()) : std::string();
  bool exists = guard.existed() && platform::FileExists(path);
  SwapCopy copy;
  if (exists) {
    // Most settings of new keys end by appending, so the copy is written only once a line is
    // left out, unless the settings rewrite the databank in any case.
    copy = CopyToSwap(
        name, path, swap, [&wanted](std::string_view line) { return IsOtherEntry(line, wanted); },
        rewrites ? SwapWrite::kAlways : SwapWrite::kIfLeftOut);
  }
  const bool rewrite = exists && (copy.left_out || rewrites);
  int append_number = 0;
  int replace_number = 0;
  bool changed = false;
  if (exists && !copy.read) {
    // Whether the keys have lines is unknown, so an appended line might never be read:
    // the databank stays as it is.
    DiscardSwap(copy);
  } else if (!rewrite) {
    // Nothing to drop: the lines go at the databank's end and the copy is not needed.
    changed = lines.empty();
    if (!lines.empty()) {
      append_number = platform::FreeFile();
      changed = AppendLinesToFile(append_number, path, line_views);
    }
    DiscardSwap(copy);
  } else {
    replace_number = platform::FreeFile();
    AppendToSwap(copy, replace_number, line_views);
    changed = CommitSwap(copy, path);
  }
  if (DatabankTraceOn) {
    TraceSetEntry(name, effective[0].key, effective[0].value, copy, append_number, replace_number);
  }
  if (changed && lines.empty() && !rewrite && !rewrites) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);  // no line to remove
  } else {
    platform::RecordChange(path, changed);
  }
  return changed && storable.size() == settings.size();
}

void RemoveEntry(std::string_view name, std::string_view key) { DropEntry(name, key); }

namespace {

// DropEntry, with the copy written as write says.
bool DropLines(std::string_view name, std::string_view key, SwapWrite write) {
  platform::FileGuard guard = GuardDatabank(name, platform::IfAbsent::kLeave);
  if (guard.refused()) return false;
  std::string_view wanted = platform::Trim(key);
  SwapCopy copy = RewriteDatabank(
      name, guard.existed(), [wanted](std::string_view line) { return !IsLineOfKey(line, wanted); },
      write);
  if (DatabankTraceOn) {
    WriteDatabankTrace(DatabankSerial(name, copy.databank_number) + " RemoveEntry [" +
                       std::string(key) + "]");
    WriteDatabankTrace("Swap serial " + DecimalText(copy.swap_number) + " RemoveEntry");
  }
  return copy.replaced || copy.databank_number == 0 ||
         (copy.read && !copy.left_out && write == SwapWrite::kIfLeftOut);
}

}  // namespace

bool DropEntry(std::string_view name, std::string_view key) {
  return DropLines(name, key, SwapWrite::kAlways);
}

bool DropEntryIfThere(std::string_view name, std::string_view key) {
  return DropLines(name, key, DatabankTraceOn ? SwapWrite::kAlways : SwapWrite::kIfLeftOut);
}

void ResetUnitState() {
  BaseDir.clear();
  DatabankDir.clear();
  DatabankTraceOn = false;
}

}  // namespace Data
