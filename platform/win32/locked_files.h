// Files held by their locks on a Windows host: the file a change guards, locked on its own
// handle, and the swap files that a change writes, which are ours from their exclusive
// creation to their rename. They are renamed and removed through their handles, so that what
// moves or goes is always the file that is held, never whatever holds its name by then.
#ifndef PLATFORM_WIN32_LOCKED_FILES_H_
#define PLATFORM_WIN32_LOCKED_FILES_H_

#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform::win32 {

// Backend::OpenLock, Backend::CreateSwap and Backend::RemoveUnused of the Windows host.
Outcome OpenLock(const std::string& path, bool create, bool* created,
                 std::unique_ptr<FileLock>* lock);
Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap);
Outcome RemoveUnused(const std::string& path, const Settle& settle);

}  // namespace platform::win32

#endif  // PLATFORM_WIN32_LOCKED_FILES_H_
