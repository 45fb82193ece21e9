// What kyt looks at, through the platform layer, to tell how a command ended: whether a
// databank or file can be reached, and what a databank holds. It only reads: no trace line,
// no file change. Whether a change was written comes from the library itself
// (cli/outcome.h).
#ifndef CLI_PROBE_H_
#define CLI_PROBE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pieces.h"

namespace cli {

// Hands the entry lines of the databank at path (a full Windows path), in the order of the
// lines, to begin(key), the key without the spaces at its ends, which returns whether to
// follow the line. A line followed gives its value to value in pieces as it is read, without
// the spaces at its ends, and then calls end, which returns whether to go on. Lines without
// "=" are no entries. Memory does not grow with a value's length: of a line only its key is
// held (the whole line, for one without "="), and a line not followed is passed over in
// pieces. Returns false when the file is there but cannot be read; an absent file holds no
// entries.
bool ForEachEntry(std::string_view path, const std::function<bool(std::string_view key)>& begin,
                  const platform::PieceSink& value, const std::function<bool()>& end);

// ForEachEntry for a reader of keys alone: hands visit the key of each entry line, without
// the spaces at its ends, and holds no value, however long. Returns as ForEachEntry does.
bool ForEachKey(std::string_view path, const std::function<bool(std::string_view key)>& visit);

// The value of the key's first line, as a reader gets it; nullopt when the key has no line or
// the databank cannot be read.
std::optional<std::string> FirstValue(std::string_view path, std::string_view key);

// True when the drive of path is available and the directory that would hold the file exists.
bool DirectoryReachable(std::string_view path);

// True when DirectoryReachable(path) and the file, when there is one, can be opened for
// reading.
bool Reachable(std::string_view path);

// The path followed by the host path that it names, in brackets, when that differs: what a
// user can go and look at.
std::string Shown(std::string_view path);

// Says on standard error that path could not be reached, and why; gives kUnreachable.
int Unreachable(std::string_view path);

// kNothingFound when path can be reached; otherwise Unreachable(path).
int NothingFoundAt(std::string_view path);

}  // namespace cli

#endif  // CLI_PROBE_H_
