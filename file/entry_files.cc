#include "file/entry_files.h"

#include "platform/environment.h"

namespace File {

std::string EntryBaseDir;

void InitEntryFiles() { EntryBaseDir = platform::SystemDirectory(); }

void ResetUnitState() { EntryBaseDir.clear(); }

}  // namespace File
