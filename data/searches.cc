#include "data/searches.h"

#include <algorithm>
#include <optional>

#include "data/databank.h"
#include "data/databank_lines.h"
#include "data/databank_trace.h"
#include "data/list_scan.h"
#include "data/piece_match.h"
#include "platform/files.h"
#include "platform/pieces.h"
#include "platform/text.h"

namespace Data {
namespace {

// When a plain file is at path, opens it for reading under the lowest free number and hands
// its lines from the first to begin, value and end as ForEachEntryValue does, until end
// returns false or the file ends. The file stays open for the caller to close. Returns the
// number, 0 when no databank exists.
template <typename Begin, typename Value, typename End>
int ReadDatabank(const std::string& path, Begin&& begin, Value&& value, End&& end) {
  if (!platform::FileExists(path)) return 0;
  int number = platform::FreeFile();
  VisitEntryValues(number, path, begin, value, end);
  return number;
}

// The key of the last line whose key passes key_fits and whose value, in pieces, then
// satisfies a Match built from match_with (Add(piece), matched()). Only the key at hand is
// held: values are matched as they pass.
template <typename Match, typename KeyFits>
std::string FindLastKey(std::string_view name, std::string_view match_with, KeyFits&& key_fits,
                        int& number) {
  std::string result;
  std::string key;
  std::optional<Match> match;
  number = ReadDatabank(
      DatabankPath(name),
      [&](std::string_view head, std::size_t equals) {
        // A line without "=" may hold the text, but it has no key to give.
        if (equals == std::string_view::npos) return false;
        std::string_view line_key = platform::Trim(head.substr(0, equals));
        if (!key_fits(line_key)) return false;
        key.assign(line_key);
        match.emplace(match_with);
        return true;
      },
      [&](std::string_view piece) { match->Add(piece); },
      [&] {
        if (match->matched()) result = key;
        return true;
      });
  platform::Close(number);
  return result;
}

}  // namespace

std::string FindSerial(std::string_view name, std::string_view list_key, std::string_view value) {
  std::string_view part = platform::Trim(list_key);
  int number = 0;
  std::string result = FindLastKey<TrimmedEquals>(
      name, platform::Trim(value),
      [part](std::string_view key) { return platform::Contains(key, part, true); }, number);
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
  int number = 0;
  // The text is trimmed, so it is held by a value exactly when it is held by the value
  // with its spaces at its ends.
  std::string result = FindLastKey<PieceSearch>(
      name, platform::Trim(text), [](std::string_view) { return true; }, number);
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
  // Of the lines before line n only the key is kept; line n's value is the result, so it is
  // held however long it is.
  std::optional<platform::TrimmedPieces> value;
  int number = ReadDatabank(
      DatabankPath(name),
      [&](std::string_view head, std::size_t equals) {
        reached = ++count == n;
        if (equals == std::string_view::npos) {
          // No key can be split off, so Key keeps what the line before gave. The line is the
          // value: a long one comes as its head and the pieces after it.
          if (reached) {
            value.emplace(platform::AppendTo(&record.Value));
            value->Add(head);
          }
          return reached;
        }
        record.Key = platform::Trim(head.substr(0, equals));
        if (reached) value.emplace(platform::AppendTo(&record.Value));
        return reached;
      },
      [&](std::string_view piece) { value->Add(piece); }, [] { return false; });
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
