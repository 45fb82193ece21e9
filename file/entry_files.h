// Entry files: plain text files to which writers append entries, each opened by a header
// line ("---"), and from which a reader takes the entries first in, first out.
#ifndef FILE_ENTRY_FILES_H_
#define FILE_ENTRY_FILES_H_

#include <string>

namespace File {

// The system directory as this unit holds it; entry swap files are made here.
extern std::string EntryBaseDir;

// Sets EntryBaseDir to the system directory (KYT, else TEMP, else TMP, else the program's
// own directory), taken exactly as found. Runs once at start-up.
void InitEntryFiles();

// Empties the unit's state, as at program start.
void ResetUnitState();

}  // namespace File

#endif  // FILE_ENTRY_FILES_H_
