// What every fuzz target shares: one private sandbox for the whole run (drive C and the
// system directory inside a temporary directory made at start, so that no input ever
// reaches $HOME or the real drive mappings), and the plain models of lines and entries
// against which the targets check what the library does.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sandbox.h"

namespace fuzz {

// The run's sandbox, made on first use and removed when the fuzzer exits normally.
sandbox::Sandbox& Box();

// Empties the sandbox's drive C and system directory and every library unit's state, then
// initialises the databank and entry-file units as a program start does.
void FreshStart();

// The lines that the platform's reader must give for these bytes: split at LF, one CR
// before the LF dropped, a lone CR kept, a last line without ending still a line.
std::vector<std::string> Lines(std::string_view bytes);

// True when the line is a header line of an entry file: it begins with "---".
bool IsHeader(std::string_view line);

// Stops the run with a report on standard error when ok is false, so that libFuzzer saves
// the input that broke the invariant.
void Check(bool ok, std::string_view what);

// The names in the system directory (C:\Temp) that a finished operation must not leave:
// databank and entry swap files ("DSP.*.TMP", "CFP.*.TMP"), and the partial copies of a
// move across devices. Other files there (locks, logs) are no concern of the targets.
std::vector<std::string> LeftoverSwapFiles();

}  // namespace fuzz

#endif  // FUZZ_FUZZ_SUPPORT_H_
