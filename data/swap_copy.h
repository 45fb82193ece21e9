// Rewriting a databank through a swap file: the filtered copy of its lines goes to a swap
// file of its own, which replaces the databank only once it is complete.
#ifndef DATA_SWAP_COPY_H_
#define DATA_SWAP_COPY_H_

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/swap_file.h"

namespace Data {

// AllocateSwap, passing over the names in refused as well: names that an exclusive create
// found taken although nothing was seen at them when they were chosen. With found false the
// databank counts as absent, as its guard found it (FileGuard::existed), whatever it made
// there for the change: the name then holds no bare name.
std::string AllocateSwapPassing(std::string_view name, const std::vector<std::string>& refused,
                                bool found = true);

struct SwapCopy {
  std::unique_ptr<platform::Swap> swap;  // the swap file this copy made, until it goes
  int swap_number = 0;                   // the number the swap file was created under
  int databank_number = 0;               // the number the databank was read under
  bool read = false;                     // the databank was read to its end and closed cleanly
  bool complete = false;  // read, and every kept line written and the swap file closed
  bool left_out = false;  // at least one line was not kept
  bool replaced = false;  // RewriteDatabank: the copy took the databank's place
};

// When the kept lines reach the swap file.
enum class SwapWrite {
  kAlways,     // as they are read
  kIfLeftOut,  // only once a line is left out: until then the databank is only looked
               // through, and once one is, copied from its start; a copy that leaves
               // nothing out writes nothing
};

// Creates the swap file (platform/swap_file.h) under the next free number (allocating a name
// when swap_path is empty, and a new one while another program takes the allocated one),
// then reads the databank at path under the next number and writes the lines for which keep
// is true to the swap file, as write says. Both numbers are closed on return; the swap file
// stays the copy's. The databank is
// read to its end even when the swap file could not be created, so that left_out tells
// whether any line would be dropped. With kIfLeftOut and the trace off, nobody sees the file
// numbers, so the swap file is taken only once a line is left out: a copy that leaves
// nothing out then allocates and creates no swap file at all. keep judges a line by its key:
// it sees the whole line, or of a line longer than the reader's buffer (64 KiB) its head, up
// to its first "=" and maybe more, or, when such a line holds no "=", its first 64 KiB or
// so: keep must judge every line without "=" alike. The rest of such a line is copied in
// pieces, so memory does not grow with a long value or a long line without "=".
SwapCopy CopyToSwap(std::string_view name, const std::string& path, std::string swap_path,
                    const std::function<bool(std::string_view line)>& keep,
                    SwapWrite write = SwapWrite::kAlways);

// Rewrites the databank that name denotes without the lines for which keep (as CopyToSwap
// calls it) is false. A swap name is allocated in any case; when a databank exists, its kept
// lines are copied to the swap file, as write says, which then takes the databank's place
// (CommitSwap); with kIfLeftOut a databank that has no line to leave out stays as it is.
// found is what the databank's guard found (FileGuard::existed): a databank that was not
// there when the guard was taken is not there for the rewrite either. Returns the copy: its
// file numbers stay 0 when no databank exists. Records the outcome
// (platform/last_outcome.h): done when lines were dropped, nothing found when no line was to
// be dropped.
SwapCopy RewriteDatabank(std::string_view name, bool found,
                         const std::function<bool(std::string_view line)>& keep,
                         SwapWrite write = SwapWrite::kAlways);

// Appends the lines to the complete swap file under number, through the swap file's own
// descriptor; on failure the copy is no longer complete.
void AppendToSwap(SwapCopy& copy, int number, std::span<const std::string_view> lines);

// Puts a complete swap file in the databank's place at path in one atomic step
// (platform::Swap::Replace). When the copy is incomplete or the replace fails, the databank
// stays as it was and the swap file is removed. Returns whether the databank was replaced.
bool CommitSwap(SwapCopy& copy, const std::string& path);

// Removes the swap file, when the copy made one.
void DiscardSwap(SwapCopy& copy);

// Writes the lines at the end of the file at path under number, in one write when they fit
// the file's buffer, creating the file when it is absent. Returns whether the lines were
// written and the file closed cleanly.
bool AppendLinesToFile(int number, std::string_view path, std::span<const std::string_view> lines);

// AppendLinesToFile of one line.
bool AppendLineToFile(int number, std::string_view path, std::string_view line);

}  // namespace Data

#endif  // DATA_SWAP_COPY_H_
