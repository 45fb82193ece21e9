// The environment as the system sees it: variables, the program's own location, and the
// system directory that the library units share.
#ifndef PLATFORM_ENVIRONMENT_H_
#define PLATFORM_ENVIRONMENT_H_

#include <string>
#include <string_view>

namespace platform {

// The value of an environment variable, "" when it is not set. KYT, TEMP and TMP come as
// Windows presents them: a host path in them is given in Windows form, and TEMP, when a
// POSIX host sets none, is the Windows form of $TMPDIR, else "C:\Temp", a folder of the
// user's own that is made (mode 0700) when it is first asked for. A relative value of
// theirs (no drive letter, no "\" or "/" in front) is made absolute against the current
// directory and given in Windows form, so that the place that the units take from it at
// start, and record for other programs, names the same folder for every program.
std::string Environ(std::string_view name);

// The directory of the running program's executable, in Windows form, without a closing
// "\" (except for a drive's root, "Z:\").
std::string ProgramDirectory();

// The name of the running program's executable, without directory and extension.
std::string ExecutableName();

// The system directory: the value of KYT, else of TEMP, else of TMP, else the program's
// own directory, taken exactly as found.
std::string SystemDirectory();

}  // namespace platform

#endif  // PLATFORM_ENVIRONMENT_H_
