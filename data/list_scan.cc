#include "data/list_scan.h"

#include <limits>

#include "data/databank.h"
#include "data/databank_lines.h"
#include "data/databank_trace.h"
#include "data/piece_match.h"
#include "platform/files.h"
#include "platform/text.h"

namespace Data {

std::string ElementKey(std::string_view list_key, std::int32_t index) {
  return std::string(list_key) + platform::DecimalText(index);
}

namespace {

// What an element key begins with: keys match trimmed, and an element key ends in a digit,
// so only the list key's leading spaces fall away.
std::string_view ElementPrefix(std::string_view list_key) {
  std::size_t first = list_key.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : list_key.substr(first);
}

// ElementIndex with the prefix worked out once per scan; key is already trimmed.
std::optional<std::int32_t> IndexAfter(std::string_view key, std::string_view prefix) {
  if (key.size() <= prefix.size() || key.size() > prefix.size() + 10 ||
      !platform::EqualsIgnoreCase(key.substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  std::string_view digits = key.substr(prefix.size());
  if (digits.front() == '0') return std::nullopt;
  std::int64_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + (c - '0');
  }
  if (index > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(index);
}

// The text without the spaces at its ends, calling out only when there are any: the scan
// does this for every line.
std::string_view TrimFast(std::string_view text) {
  if (text.empty() || (text.front() != ' ' && text.back() != ' ')) return text;
  return platform::Trim(text);
}

// Takes the spaces at both ends off the value that ends values and begins at value.at, and
// sets value.size: the value is gathered as it was read, and trimmed once it is whole.
void TrimLastValue(std::string& values, ListScan::Value& value) {
  std::string_view whole = std::string_view(values).substr(value.at);
  std::size_t first = whole.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    values.erase(value.at);
    value.size = 0;
    return;
  }
  values.erase(value.at + whole.find_last_not_of(' ') + 1);
  values.erase(value.at, first);
  value.size = values.size() - value.at;
}

}  // namespace

std::optional<std::int32_t> ElementIndex(std::string_view key, std::string_view list_key) {
  return IndexAfter(key, ElementPrefix(list_key));
}

ListScan ScanList(std::string_view name, std::string_view list_key,
                  const std::string_view* find_value) {
  ListScan scan;
  std::string path = DatabankPath(name);
  std::optional<std::int64_t> length = platform::FileLength(path);
  scan.probed = length && *length > 0;
  if (!scan.probed) return scan;

  struct Element {
    std::int32_t index;
    ListScan::Value value;
  };
  std::vector<Element> elements;
  std::string_view part = platform::Trim(list_key);
  std::string_view wanted = find_value ? platform::Trim(*find_value) : std::string_view();
  scan.number = platform::FreeFile();
  std::string_view prefix = ElementPrefix(list_key);
  // Of the line at hand: its element index, its key while its value may be the one to find,
  // and what is done with its value's pieces. An element's value is kept however long it
  // is, for the scan returns it; any other line's value is only compared as it passes.
  std::optional<std::int32_t> line_index;
  std::string key;
  std::optional<TrimmedEquals> compared;
  bool opened = VisitEntryValues(
      scan.number, path,
      [&](std::string_view head, std::size_t equals) {
        if (equals == std::string_view::npos) {
          scan.lacks_equals = true;
          return false;
        }
        std::string_view line_key = TrimFast(head.substr(0, equals));
        line_index = IndexAfter(line_key, prefix);
        bool holds_part = find_value && platform::Contains(line_key, part, true);
        if (!line_index && !holds_part) return false;
        if (line_index) elements.push_back({*line_index, {scan.values.size(), 0, true}});
        if (holds_part) {
          key.assign(line_key);
          compared.emplace(wanted);
        }
        return true;
      },
      [&](std::string_view piece) {
        if (line_index) scan.values.append(piece);
        if (compared) compared->Add(piece);
      },
      [&] {
        if (line_index) TrimLastValue(scan.values, elements.back().value);
        if (compared && compared->matched()) scan.found = key;
        compared.reset();
        return true;
      });
  scan.complete = platform::Close(scan.number) && opened;

  // A walk reaches index i only past i - 1 elements, so no further than one past the
  // number of element lines; the first line of each index is the one a Query reads.
  scan.firsts.resize(elements.size() + 2);
  for (const Element& element : elements) {
    std::size_t index = static_cast<std::size_t>(element.index);
    if (index < scan.firsts.size() && !scan.firsts[index].seen) {
      scan.firsts[index] = element.value;
    }
  }
  return scan;
}

bool HasLine(const ListScan& scan, std::int32_t index) {
  std::size_t at = static_cast<std::size_t>(index);
  return index >= 1 && at < scan.firsts.size() && scan.firsts[at].seen;
}

std::string_view ElementValue(const ListScan& scan, std::int32_t index) {
  std::size_t at = static_cast<std::size_t>(index);
  if (!HasLine(scan, index)) return {};
  return std::string_view(scan.values).substr(scan.firsts[at].at, scan.firsts[at].size);
}

ListWalk WalkList(std::string_view name, std::string_view list_key, const ListScan& scan) {
  ListWalk walk;
  // An absent or empty databank answers every probe at once, without a trace line.
  if (!scan.probed) return walk;
  while (walk.next < std::numeric_limits<std::int32_t>::max()) {
    std::string_view value = ElementValue(scan, walk.next);
    if (HasLine(scan, walk.next) && value.empty()) {
      // Query removes a key whose first line has an empty value, before its trace line.
      RemoveEmptyKey(name, ElementKey(list_key, walk.next));
      walk.removed = true;
    }
    if (DatabankTraceOn) TraceQuery(name, scan.number, ElementKey(list_key, walk.next), value);
    if (value.empty()) break;
    ++walk.next;
  }
  return walk;
}

}  // namespace Data
