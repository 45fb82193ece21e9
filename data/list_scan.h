// One read of a databank in place of the element-by-element walk of a serial list. The walk
// queries the list key followed by 1, 2, 3, ... until a value is empty, reading the databank
// once per element; the scan reads it once, keeps the first line of every element key, and
// then replays the walk over what it kept: the same probes, the same trace lines, and the
// same removal of an element whose first line has an empty value.
#ifndef DATA_LIST_SCAN_H_
#define DATA_LIST_SCAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Data {

// The key of element index of the list: list_key exactly as passed, then index in decimal.
std::string ElementKey(std::string_view list_key, std::int32_t index);

// The index i for which key, an entry's key part, is the element key list_key followed by i
// (list_key without its leading spaces, compared case-blind; i in decimal without sign or
// leading zero, at least 1). nullopt for any other key.
std::optional<std::int32_t> ElementIndex(std::string_view key, std::string_view list_key);

struct ListScan {
  // Whether any probe reads the databank: it exists and is not empty, as Query checks.
  bool probed = false;
  // The number under which the databank was read (what each probe would have taken).
  int number = 0;
  // The databank was opened, read to its end and closed without a failed read.
  bool complete = false;
  // Some line holds no "=".
  bool lacks_equals = false;
  // firsts[i]: where the value of the first line of element i lies in values, for every i
  // that a walk can reach (no more than the number of element lines plus one). The values
  // of the list's own elements are held, however long: they are what the scan gives. Any
  // other line is judged by its key and, for find_value, compared in pieces as it passes,
  // so that a long line of another key costs no memory.
  struct Value {
    std::size_t at = 0;
    std::size_t size = 0;
    bool seen = false;
  };
  std::vector<Value> firsts;
  std::string values;
  // What FindSerial with the scan's value gives over the same lines, when a value was asked.
  std::string found;
};

// Reads the databank once for the list list_key. With a find_value, also finds what
// FindSerial (name, list_key, *find_value) would find in the same lines.
ListScan ScanList(std::string_view name, std::string_view list_key,
                  const std::string_view* find_value = nullptr);

struct ListWalk {
  std::int32_t next = 1;  // NextSerialIndex's result
  bool removed = false;   // a probe met an empty element and removed it from the databank
};

// Replays NextSerialIndex's probes over the scan: writes each probe's Query trace line and
// runs the RemoveEntry that a probe of an empty element runs, in the order the walk would.
ListWalk WalkList(std::string_view name, std::string_view list_key, const ListScan& scan);

// True when the scan found a line of element index.
bool HasLine(const ListScan& scan, std::int32_t index);

// The value of element index as the scan found it: that of its first line; "" for none.
std::string_view ElementValue(const ListScan& scan, std::int32_t index);

}  // namespace Data

#endif  // DATA_LIST_SCAN_H_
