// Files held by their locks on a Windows host: the file a change guards, locked on its own
// handle, and the swap files that a change writes, which are ours from their exclusive
// creation to their rename. They are renamed and removed through their handles, so that what
// moves or goes is always the file that is held, never whatever holds its name by then.
#ifndef PLATFORM_WIN32_LOCKED_FILES_H_
#define PLATFORM_WIN32_LOCKED_FILES_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform::win32 {

// Backend::OpenLock, Backend::CreateSwap and Backend::RemoveUnused of the Windows host.
Outcome OpenLock(const std::string& path, bool create, bool* created,
                 std::unique_ptr<FileLock>* lock);
Outcome CreateSwap(const std::string& path, std::unique_ptr<SwapFile>* swap);
Outcome RemoveUnused(const std::string& path, const Settle& settle);

// Where the system cannot replace a file that is held open, a replace of ours moves the old
// file aside ("<path>.~N", still locked by its guard) before the new one takes the name, and
// for that moment no file has it. look makes one attempt at the file at path and returns the
// Windows error it met (ERROR_SUCCESS when it found the file); while that is
// ERROR_FILE_NOT_FOUND and a replace is under way, it is made again, for a moment at most,
// and once more when none is, for a replace that ended between the look and the search.
// Returns the last attempt's error, which is also the thread's last error then.
DWORD WaitOutReplace(const std::string& path, const std::function<DWORD()>& look);

// Opens the file at path, which must exist, with access, shared with every other program
// (OpenHandle), through a replace under way (WaitOutReplace).
HANDLE OpenExisting(const std::string& path, DWORD access);

}  // namespace platform::win32

#endif  // PLATFORM_WIN32_LOCKED_FILES_H_
