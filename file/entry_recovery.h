// What a removal of the top entry that was cut short (a process killed, a machine that went
// down) may leave in the system directory: an entry swap file. One that this library's
// removal left holds part of the queue without its top entry, while the entry file is whole;
// one that the family's own removal left, which renames the entry file away before it copies
// the rest back, holds the whole old queue, of which the entry file may hold nothing. Either
// way the entries past the swap file's first belong in the entry file.
#ifndef FILE_ENTRY_RECOVERY_H_
#define FILE_ENTRY_RECOVERY_H_

#include <memory>
#include <string_view>

#include "platform/backend.h"

namespace File {

enum class PutBack {
  kDone,     // the entry file holds every entry of the swap file past its first
  kFailed,   // a file could not be read, or the entry file not written
  kUnclear,  // the entry file holds entries, none of the swap file's: nothing was done
};

// Puts back into the entry file at entry (resolved) the entries of an entry swap file, whose
// content swap gives from its first byte, from its second entry on, that the entry file
// lacks, once, under the entry file's guard. Where the entry file holds the swap file's second
// entry, the bytes that follow it in both are compared, and what the swap file holds past the
// point where they part is appended from the start of the entry in which they part; where the
// entry file is absent or holds no entry, all of them are. Where the entry file begins with a
// later entry of the swap file and holds the rest of it, the entries before were taken since,
// and nothing is put back. Where it holds entries but none of the swap file's, they may have
// been taken since as well as lost, and nothing is put back (kUnclear). The swap file's first entry
// is the one that the removal was taking, which its reader was given already. kDone means the swap
// file may go.
PutBack PutBackEntries(std::unique_ptr<platform::ReadableFile> swap, std::string_view entry);

}  // namespace File

#endif  // FILE_ENTRY_RECOVERY_H_
