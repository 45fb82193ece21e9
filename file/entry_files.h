// Entry files: plain text files to which writers append entries, each opened by a header
// line (any line that begins with "---"), and from which a reader takes the entries first in,
// first out: it reads the top entry, then removes it. Also dated log lines, and the trace of
// the entry-file operations in "CFP_use.log" beside the program while EntryTraceOn is true.
// No operation reports a failure; a step that fails is skipped. Each operation that changes
// a file records in the last outcome (platform/last_outcome.h) whether its change was
// written; TakeTopEntry records nothing found when there was no entry to take.
#ifndef FILE_ENTRY_FILES_H_
#define FILE_ENTRY_FILES_H_

#include <functional>
#include <string>
#include <string_view>

#include "platform/file_guard.h"
#include "platform/pieces.h"

namespace File {

// The system directory as this unit holds it; entry swap files are made here.
extern std::string EntryBaseDir;
// When true, WriteEntry, ReadTopEntry and DeleteTopEntry write trace lines to
// "CFP_use.log" in the program's own directory. False at start.
extern bool EntryTraceOn;

// Sets EntryBaseDir to the system directory (KYT, else TEMP, else TMP, else the program's
// own directory), taken exactly as found. Runs once at start-up.
void InitEntryFiles();

// The guard of the entry file at path (resolved), on the file itself (platform/file_guard.h);
// an absent file is made empty to be locked when if_absent says so. Every change of an entry file
// by this unit holds it. Re-entrant.
platform::FileGuard GuardEntryFile(std::string_view path, platform::IfAbsent if_absent);

// The full path of an entry file or log: a name without ":" is placed under the program's
// own directory, and a path that then begins with "\" gets the databank unit's BaseDir in
// front. A resolved path comes back unchanged.
std::string EntryFilePath(std::string_view name);

// Appends one entry: the header line "--- Entry by CFP Default on <date> <time>", then the
// text as one more line (a text with CR LF in it gives several body lines, an empty text
// one empty line). A file that cannot be opened receives nothing.
void WriteEntry(std::string_view name, std::string_view text);

// The top entry's body lines, each followed by CR LF: the lines before the first header
// line and those after it up to the second. "" when the file is absent, empty, cannot be
// read, or its top entry holds no line.
std::string ReadTopEntry(std::string_view name);

// The streaming core of ReadTopEntry: hands the top entry to give in pieces as it is read,
// rather than holding it, so that memory does not grow with the entry. Returns false when
// the file could not be read to the entry's end; what give got then is part of the entry.
bool ReadTopEntryTo(std::string_view name, const platform::PieceSink& give);

// True when the file can be read and its top entry holds no line although another entry
// follows it: its first line is a header line followed directly by another header line.
// Such an entry reads as "" although the file holds entries. A header line followed by the
// end of the file is no empty entry but one still being written.
bool HasEmptyTopEntry(std::string_view name);

// Removes the top entry: copies everything from the second header line on to an entry swap
// file, which then takes the file's place in one rename, so that the file at its name holds
// the whole old queue or the whole new one at every moment. An entry that another program
// appends meanwhile is copied on as well. A missing file is left existing and empty. When
// any step fails, the file keeps all its entries and the swap file goes.
void DeleteTopEntry(std::string_view name);

enum class TakeResult {
  kTaken,       // the entry was read and removed
  kNone,        // no entry to take: none, or the top one is still being written
  kNotRemoved,  // the top entry could not be removed; it stays for the next take
};

// Reads the top entry and removes it, as one step among our processes (under the file's
// guard). Empty top entries (a header line followed directly by another) are removed and
// passed over. *entry receives the entry as ReadTopEntry gives it, only when it was
// removed; "" otherwise. A top entry whose header line is followed by the end of the file
// is still being written and stays.
TakeResult TakeTopEntry(std::string_view name, std::string* entry);

// The streaming core of TakeTopEntry: hands the top entry to give in pieces as it is read,
// rather than holding it, and then removes it, all under the file's guard. look, when not
// empty, gets the entry's pieces first, in a read that tells whether an entry is there to
// take; give gets them in a second read, only then. delivered, when not empty, is asked
// after give got the whole entry and before it is removed whether it reached the reader:
// false keeps it. kTaken: give got the whole entry and it was removed. kNone: give got
// nothing. kNotRemoved: the entry stays for the next take; give got nothing when the removal
// was seen to be impossible before (the guard, a read-only file, a link that leads nowhere,
// no system directory) or the file could not be read (the last outcome then says kNotRead),
// else some or all of it, which does not count as taken. Memory does not grow with the entry
// or the file.
TakeResult TakeTopEntryTo(std::string_view name, const platform::PieceSink& give,
                          const platform::PieceSink& look = {},
                          const std::function<bool()>& delivered = {});

// A name for an entry swap file of the entry file at path (already resolved) that no file
// has: EntryBaseDir "\CFP." <bare name> "." <counter> "." <random 0 to FFF> ".TMP", in
// upper-case hex. Creates the entry file with one empty entry when it is missing; creates
// no swap file. Does not seed the random generator.
std::string AllocateEntrySwap(std::string_view path);

// Appends line and CR LF to the file, creating it when absent.
void AppendLine(std::string_view name, std::string_view line);

// The name of the entry-file trace log, which lies in the program's own directory.
inline constexpr std::string_view kEntryTraceLog = "CFP_use.log";

// The full path of a log: EntryFilePath of the name, with ".log" appended when that path holds
// no "." at all.
std::string LogFilePath(std::string_view name);

// Appends the log line "<date> <time>| text" to the log at LogFilePath(name).
void WriteLogLine(std::string_view name, std::string_view text);

// Empties the unit's state, as at program start.
void ResetUnitState();

}  // namespace File

#endif  // FILE_ENTRY_FILES_H_
