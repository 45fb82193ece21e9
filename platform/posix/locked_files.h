// Files held by their locks on a POSIX host: the file a change guards, locked on its own
// open file description, and the swap files that a change writes, which are ours from their
// exclusive creation to their rename. Nothing here trusts a name in a folder that others may
// write: what is created there is created exclusively and used through its descriptor, and
// what is renamed or removed there is first checked to be the file that is held.
#ifndef PLATFORM_POSIX_LOCKED_FILES_H_
#define PLATFORM_POSIX_LOCKED_FILES_H_

#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform::posix {

// Backend::OpenLock, Backend::CreateSwap and Backend::RemoveUnused of the POSIX host.
Outcome OpenLock(const std::string& path, bool create, bool* created,
                 std::unique_ptr<FileLock>* lock);
Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap);
Outcome RemoveUnused(const std::string& path, const Settle& settle);

// Opens the existing file at path for a change (appending or not), creating it with mode
// (less the creation mask) when absent and create is true; *created tells whether this call
// made it. A file that is there and read-only is left alone: kReadOnly. A link at path is
// followed, as the family's programs follow it. fd is -1 unless kOk.
Outcome OpenToChange(const std::string& path, bool append, bool create, mode_t mode, int* fd,
                     bool* created = nullptr);

// Who owns the file of which info is the stat, and who may change it.
Ownership OwnershipFrom(const struct stat& info);

// The outcome that an errno of a failed call means.
Outcome OutcomeOf(int error);

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_LOCKED_FILES_H_
