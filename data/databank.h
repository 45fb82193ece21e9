// Databanks: text files of key=value lines, each ended by CR LF, shared by every program of
// the family with no server between them. Our own processes hold a databank's guard
// (data/databank_guard.h) for each operation that reads it and then changes it.
//
// An entry is a line "key=value". Its key is the text before the first "=" and its value
// the text after it, both without the spaces at their ends; keys match without regard to
// ASCII case. The first line of a key is the one that counts; an empty value means the key
// is absent. Every operation opens what it needs, reads from the first line and closes
// everything before it returns. A change either appends one line to the databank or writes
// the whole new content to a swap file in the system directory, which then takes the
// databank's place in one atomic step: a failed step never leaves a databank deleted or
// partly written. No operation reports a failure; a step that fails is skipped. Each
// operation that changes a databank, here and in the serial lists, records in the last
// outcome (platform/last_outcome.h) whether its change was written, or that there was
// nothing to change.
#ifndef DATA_DATABANK_H_
#define DATA_DATABANK_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pieces.h"

namespace Data {

// The location databank: shared by every program of the family on the machine, it names
// where the family's shared files lie (the status databank, the message files).
inline constexpr std::string_view kLocationDatabank = "C:\\FileLoc";

// The system directory, as InitDatabank found it. Swap files are made here.
extern std::string BaseDir;
// The directory under which a databank name without ":" is placed: the program's own.
extern std::string DatabankDir;
// When true, the operations write their trace lines to "Database_IO.log" beside the
// program. False at start.
extern bool DatabankTraceOn;

// Sets BaseDir to the system directory (KYT, else TEMP, else TMP, else the program's own
// directory) and DatabankDir to the program's own directory. Runs before any other
// operation of any unit.
void InitDatabank();

// The full path that a databank name denotes: a name without ":" is placed under
// DatabankDir, and a path that then begins with "\" gets BaseDir in front. Nothing else
// changes.
std::string DatabankPath(std::string_view name);

// Creates the databank with the single line "INTERNAL FLAG = EXISTS!" when no file is at its
// path; an existing file is left untouched.
void CreateDatabank(std::string_view name);

// Deletes the databank's file when there is one.
void DeleteDatabank(std::string_view name);

// The first swap file name in the system directory at which nothing stands (no file,
// directory, link or other entry):
// BaseDir "\DSP." <the databank file's bare name> "." <counter in hex> ".TMP". Creates
// nothing. When the existence test itself fails, that candidate is returned.
std::string AllocateSwap(std::string_view name);

// The value of the key's first line, or "" when the key has no line. A key whose first
// line has an empty value is removed with all its lines. Lines without "=" are passed over;
// a databank that cannot be read gives "" and is not changed.
std::string Query(std::string_view name, std::string_view key);

// The streaming core of Query, which does all that Query does but hands the value to give
// in pieces as it is read, so that memory does not grow with a long value. Returns whether
// a value was given: false when the key has no line or an empty value, or the databank
// cannot be read.
bool QueryTo(std::string_view name, std::string_view key, const platform::PieceSink& give);

// The value as Query gives it, read only from a databank that may name the programs that
// this process starts (platform::OpenTrusted), judged and read through one open file.
// Otherwise "", with the reason in *distrust; *distrust is "" whenever the databank was
// read, and when it is absent or empty (then "" as Query gives).
std::string QueryTrusted(std::string_view name, std::string_view key, std::string* distrust);

// The value that Query gives, but a key whose first line has an empty value is left as it
// is and no trace is written: for a reader that must change nothing, such as a window that
// shows again what another program changed.
std::string Peek(std::string_view name, std::string_view key);

// What Peek gives for each of the keys, in their order, read through one opening of the
// databank: one pass over the file rather than one per key, and the values of one version of
// it, even while another program replaces it.
std::vector<std::string> PeekEach(std::string_view name, const std::vector<std::string>& keys);

// Makes "key=value", written exactly as given, the key's only line and the last line of
// the databank; an empty value removes the key. Lines without "=" are dropped whenever the
// databank is rewritten. A new key in a databank of entries only is appended in place.
// Changes nothing, and writes no trace, for a key or value that StorableKey or StorableValue
// refuses (an empty key, one with "=" or a line break, a value with a line break).
void SetEntry(std::string_view name, std::string_view key, std::string_view value);

// Does what SetEntry does and returns whether the databank holds the change afterwards, so
// that an operation made of several steps can stop when one did not take effect.
bool ChangeEntry(std::string_view name, std::string_view key, std::string_view value);

// One key and the value that SetEntries gives it.
struct Setting {
  std::string_view key;
  std::string_view value;
};

// Does what SetEntry does for each setting in turn, leaving the bytes that those settings
// one after another leave, in one change of the databank: nobody sees it between two of them,
// and it is written once. With the trace on, the settings are made one after another, each
// traced as SetEntry traces it. A setting that SetEntry would refuse is passed over. Returns
// whether the databank holds every change afterwards.
bool SetEntries(std::string_view name, std::span<const Setting> settings);

// What Query does with a key whose first line it read with an empty value: removes every
// line of the key, unless another process has given it a value since (that change must not
// go with the empty line). The serial lists, which stand in for Query's probes, do the same.
void RemoveEmptyKey(std::string_view name, std::string_view key);

// Removes every line of the key, keeping all other lines, also those without "=". The
// databank is rewritten whenever it exists.
void RemoveEntry(std::string_view name, std::string_view key);

// Does what RemoveEntry does and returns whether the databank holds no line of the key
// afterwards: true also when there is no databank.
bool DropEntry(std::string_view name, std::string_view key);

// DropEntry that leaves a databank holding no line of the key as it is, rather than
// rewriting it; with the trace on, which shows RemoveEntry's steps, it is DropEntry.
bool DropEntryIfThere(std::string_view name, std::string_view key);

// Empties the unit's state, as at program start.
void ResetUnitState();

}  // namespace Data

#endif  // DATA_DATABANK_H_
