// The floors that the databank operations are measured against: the least work that their
// job needs, written as a plain C program would write it, with POSIX calls on host paths.
#ifndef BENCH_FLOORS_H_
#define BENCH_FLOORS_H_

#include <string>
#include <string_view>

namespace floors {

// Reads the file from its start, line by line through one buffer, until a line whose key
// (the text before its first "=", without spaces at its ends) equals key without regard to
// ASCII case. Returns whether one was found; with an absent key this is one whole scan.
bool ScanForKey(const std::string& path, std::string_view key);

// A durable replace: reads the file, writes every line but those of key and then line to a
// new file beside it, through one buffer of its own, flushes that to disk, renames it over
// the file and flushes the directory. Returns whether every step worked.
bool DurableReplace(const std::string& path, std::string_view key, std::string_view line);

// Reads the whole file for key, as ScanForKey does, then appends line and CR LF to it.
bool ReadAndAppend(const std::string& path, std::string_view key, std::string_view line);

// ReadAndAppend, then flushes the file to disk.
bool ReadAndAppendDurably(const std::string& path, std::string_view key, std::string_view line);

// Tests whether each of the paths names a file, one stat call each; returns how many do.
int StatEach(const std::string* paths, int count);

}  // namespace floors

#endif  // BENCH_FLOORS_H_
