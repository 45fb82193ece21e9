#include "data/searches.h"

#include <algorithm>
#include <optional>

#include "data/databank.h"
#include "data/databank_lines.h"
#include "data/databank_trace.h"
#include "data/entry_line.h"
#include "data/list_scan.h"
#include "platform/files.h"
#include "platform/text.h"

namespace Data {
namespace {

// When a plain file is at path, opens it for reading under the lowest free number and hands
// visit its lines from the first, until visit returns false or the file ends. The file stays
// open for the caller to close. Returns the number, 0 when no databank exists.
template <typename Visit>
int ReadDatabank(const std::string& path, Visit&& visit) {
  if (!platform::FileExists(path)) return 0;
  int number = platform::FreeFile();
  VisitLines(number, path, visit);
  return number;
}

}  // namespace

std::string FindSerial(std::string_view name, std::string_view list_key, std::string_view value) {
  std::string_view part = platform::Trim(list_key);
  std::string_view wanted = platform::Trim(value);
  std::string result;
  int number = ReadDatabank(DatabankPath(name), [&](std::string_view line) {
    std::optional<EntryLine> entry = SplitEntry(line);
    if (entry && HoldsSerialValue(*entry, part, wanted)) result = entry->key;
    return true;
  });
  platform::Close(number);
  if (DatabankTraceOn) TraceFindSerial(name, number, result);
  return result;
}

std::int32_t FindSerialIndex(std::string_view name, std::string_view list_key,
                             std::string_view value) {
  std::string key = FindSerial(name, list_key, value);
  std::string_view rest = std::string_view(key).substr(std::min(list_key.size(), key.size()));
  return platform::ToInt32(platform::TextValue(rest)).value_or(0);
}

std::string FindEntry(std::string_view name, std::string_view text) {
  std::string_view part = platform::Trim(text);
  std::string result;
  int number = ReadDatabank(DatabankPath(name), [&](std::string_view line) {
    std::optional<EntryLine> entry = SplitEntry(line);
    // A line without "=" may hold the text, but it has no key to give.
    if (entry && platform::Contains(entry->value, part, true)) result = entry->key;
    return true;
  });
  platform::Close(number);
  if (DatabankTraceOn) {
    WriteDatabankTrace(DatabankSerial(name, number) + " FindEntry [" + std::string(text) +
                       "] ==>> [" + result + "]");
  }
  return result;
}

KeyValue QueryByLineNumber(std::string_view name, std::int32_t n) {
  KeyValue record;
  std::int64_t count = 0;
  bool reached = false;
  int number = ReadDatabank(DatabankPath(name), [&](std::string_view line) {
    std::optional<EntryLine> entry = SplitEntry(line);
    if (entry) {
      record.Key = entry->key;
      record.Value = entry->value;
    } else {
      // No key can be split off, so Key keeps what the line before gave.
      record.Value = platform::Trim(line);
    }
    reached = ++count == n;
    return !reached;
  });
  if (!reached) record = KeyValue();
  if (DatabankTraceOn) {
    WriteDatabankTrace(DatabankSerial(name, number) + " QueryByLineNumber [" +
                       platform::DecimalText(n) + "] ==>> [" + record.Key + "=" + record.Value +
                       "]");
  }
  platform::Close(number);
  return record;
}

std::string NextNumberedFile(std::string_view dir) {
  std::string prefix(dir);
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  std::string candidate;
  for (std::int64_t n = 1;; ++n) {
    candidate = prefix + platform::DecimalText(n);
    std::optional<std::string> taken = platform::BareName(candidate);
    // A failed test ends the search: counting on could never find a free name.
    if (!taken || taken->empty()) break;
  }
  return candidate;
}

}  // namespace Data
