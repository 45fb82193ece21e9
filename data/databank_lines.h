// Reading a databank line by line from its first line, as the unit's scans read one. Lines
// come as views into the reader's buffer, so a scan allocates nothing per line.
#ifndef DATA_DATABANK_LINES_H_
#define DATA_DATABANK_LINES_H_

#include <string_view>

#include "platform/files.h"

namespace Data {

// Opens the file at path for reading under number and hands visit its lines from the first,
// until visit returns false or the file ends (a read that fails ends it too). A line is
// valid only during its call. Returns whether the file could be opened; the caller closes
// number in any case.
template <typename Visit>
bool VisitLines(int number, std::string_view path, Visit&& visit) {
  if (!platform::Open(number, path, platform::OpenMode::kRead)) return false;
  platform::ForEachLine(number, visit);
  return true;
}

}  // namespace Data

#endif  // DATA_DATABANK_LINES_H_
