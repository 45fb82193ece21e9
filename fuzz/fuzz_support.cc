/*
 * Shared helpers for the fuzz targets: one sandbox built on first use, a reset that empties its
 * drive and re-creates library state, the line and header models that targets check the library
 * against, an aborting check, and a scan for leftover swap files. FreshStart goes first in a
 * target that uses files, since each input must start from an empty drive.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "data/databank.h"
#include "file/entry_files.h"
#include "platform/files.h"

namespace fuzz {

sandbox::Sandbox& Box() {
  static sandbox::Sandbox box;
  return box;
}

void FreshStart() {
  sandbox::Sandbox& box = Box();
  platform::CloseAllFiles();
  // Temp and Program stay as folders; only their contents go, below.
  for (const std::string& name : box.List("c")) {
    if (name != "Temp" && name != "Program") box.Remove("c/" + name);
  }
  for (const std::string& name : box.List("c/Temp")) box.Remove("c/Temp/" + name);
  for (const std::string& name : box.List("c/Program")) box.Remove("c/Program/" + name);
  Data::ResetUnitState();
  File::ResetUnitState();
  Data::InitDatabank();
  File::InitEntryFiles();
}

std::vector<std::string> Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      lines.emplace_back(bytes);
      break;
    }
    // Only a CR right before the LF is dropped: "a\r\r\nb" gives "a\r" then "b".
    std::size_t end = (lf > 0 && bytes[lf - 1] == '\r') ? lf - 1 : lf;
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

bool IsHeader(std::string_view line) { return line.substr(0, 3) == "---"; }

void Check(bool ok, std::string_view what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::vector<std::string> LeftoverSwapFiles() {
  std::vector<std::string> left;
  for (const std::string& name : Box().List("c/Temp")) {
    // "DSP.1.TMP" counts, "DSP.1" does not; any name holding ".~" counts as a partial copy.
    bool swap = (name.starts_with("DSP.") || name.starts_with("CFP.")) && name.ends_with(".TMP");
    if (swap || name.find(".~") != std::string::npos) left.push_back(name);
  }
  return left;
}

}  // namespace fuzz
