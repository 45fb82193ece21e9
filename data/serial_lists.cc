#include "data/serial_lists.h"

#include <optional>
#include <string>

#include "data/databank.h"
#include "data/databank_guard.h"
#include "data/databank_trace.h"
#include "data/entry_line.h"
#include "data/list_scan.h"
#include "data/searches.h"
#include "data/swap_copy.h"
#include "platform/files.h"
#include "platform/last_outcome.h"
#include "platform/text.h"

namespace Data {

std::int32_t NextSerialIndex(std::string_view name, std::string_view list_key) {
  return WalkList(name, list_key, ScanList(name, list_key)).next;
}

void AppendSerial(std::string_view name, std::string_view list_key, std::string_view value) {
  // Held from the first probe to the SetEntry: another appender must not take the same
  // index. An absent databank is made to be locked only where an element will be written.
  bool writes = !value.empty() && StorableValue(value) && StorableKey(ElementKey(list_key, 1));
  platform::FileGuard guard =
      GuardDatabank(name, writes ? platform::IfAbsent::kCreate : platform::IfAbsent::kLeave);
  if (guard.refused()) return;
  if (DatabankTraceOn) {
    WriteDatabankTrace("Database " + std::string(name) + " Append serial [" +
                       std::string(list_key) + "] [" + std::string(value) + "]");
  }
  ListScan scan = ScanList(name, list_key);
  ListWalk walk = WalkList(name, list_key, scan);
  std::string key = ElementKey(list_key, walk.next);
  // The scan has just read the whole databank. When no probe changed it, no line lacks "="
  // and the new element has no line, SetEntry would read it again, leave nothing out and
  // append. Without the trace, which would show SetEntry's own numbers, the line goes on at
  // once, under SetEntry's rule for what may be written.
  if (!DatabankTraceOn && !value.empty() && StorableKey(key) && StorableValue(value) &&
      scan.complete && !walk.removed && !scan.lacks_equals && !HasLine(scan, walk.next)) {
    std::string path = DatabankPath(name);
    platform::RecordChange(
        path, AppendLineToFile(platform::FreeFile(), path, key + "=" + std::string(value)));
    return;
  }
  SetEntry(name, key, value);
}

void SimpleAddSerial(std::string_view name, std::string_view list_key, std::string_view value,
                     std::int32_t index) {
  platform::FileGuard guard = GuardDatabank(name, platform::IfAbsent::kCreate);
  if (guard.refused()) return;
  std::string path = DatabankPath(name);
  std::string key = ElementKey(platform::Trim(list_key), index);
  // Taken before RemoveEntry, which closes its own files, so the number is free again for
  // the append.
  int number = platform::FreeFile();
  // An older line of the key that stayed would still be the one that readers get, so the
  // line goes on only once none is left; a databank without one is not rewritten.
  bool dropped = DropEntryIfThere(name, key);
  bool appended = dropped && AppendLineToFile(number, path, key + "=" + std::string(value));
  if (DatabankTraceOn) {
    WriteDatabankTrace(DatabankSerial(name, number) + " SimpleAddSerial [" + std::string(list_key) +
                       "], [" + std::string(value) + "]");
  }
  platform::RecordChange(path, appended);
}

void RemoveSerial(std::string_view name, std::string_view list_key, std::string_view value) {
  platform::FileGuard guard = GuardDatabank(name, platform::IfAbsent::kLeave);
  if (guard.refused()) return;
  // One read serves the probes of NextSerialIndex, the FindSerial and the Query of the last
  // element, as long as no probe changed the databank.
  ListScan scan = ScanList(name, list_key, &value);
  ListWalk walk = WalkList(name, list_key, scan);
  std::string path = DatabankPath(name);
  std::int32_t count = walk.next - 1;
  if (count == 0) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);
    return;
  }
  std::string found;
  if (walk.removed) {
    found = FindSerial(name, list_key, value);
  } else {
    found = scan.found;
    if (DatabankTraceOn) TraceFindSerial(name, scan.number, found);
  }
  // Only an element of the list that holds the value may go: "" means that no line holds
  // it, and a key beyond a gap or one that merely contains the list key is no element.
  std::optional<std::int32_t> index = ElementIndex(found, list_key);
  if (!index || *index > count) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);
    return;
  }
  std::string last_key = ElementKey(list_key, count);
  if (count > 1) {
    std::string last_value;
    if (walk.removed) {
      last_value = Query(name, last_key);
    } else {
      last_value = ElementValue(scan, count);
      if (DatabankTraceOn) TraceQuery(name, scan.number, last_key, last_value);
    }
    // The last value must have reached its new place before its own element goes;
    // otherwise it would be lost.
    if (last_value.empty()) {
      platform::RecordChange(path, false);
      return;
    }
    if (!ChangeEntry(name, found, last_value)) return;
  }
  RemoveEntry(name, last_key);
}

void RemoveAllSerials(std::string_view name, std::string_view text) {
  platform::FileGuard guard = GuardDatabank(name, platform::IfAbsent::kLeave);
  if (guard.refused()) return;
  std::string_view part = platform::Trim(text);
  SwapCopy copy = RewriteDatabank(name, guard.existed(), [part](std::string_view line) {
    std::optional<EntryLine> entry = SplitEntry(line);
    return !entry || !platform::Contains(entry->key, part, true);
  });
  if (DatabankTraceOn) {
    WriteDatabankTrace(DatabankSerial(name, copy.databank_number) + " RemoveAllSerials [" +
                       std::string(text) + "]");
    WriteDatabankTrace("Swap serial " + platform::DecimalText(copy.swap_number) +
                       " RemoveAllSerials");
  }
}

}  // namespace Data
