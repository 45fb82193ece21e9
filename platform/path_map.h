// The mapping between the system's Windows paths and the host's paths.
//
// Every path inside the system is a Windows path ("C:\FileLoc"). On a POSIX host a drive
// letter names a host directory: the environment variable KYT_DRIVE_<letter>, else for C the
// directory $XDG_DATA_HOME/kyt/drive_c (~/.local/share/kyt/drive_c), else for Z the host
// root. A drive without a mapping is not available. Names are found without regard to ASCII
// case when no exact match exists, as a Windows file system finds them.
//
// On Windows the paths are used as they stand, except that a drive named by KYT_DRIVE_<letter>
// lies in that directory (a sandbox). The file system finds names without regard to case by
// itself; the last name of a path that exists takes the case that the file system stores.
#ifndef PLATFORM_PATH_MAP_H_
#define PLATFORM_PATH_MAP_H_

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The host directory of a drive letter (either case), without a closing "/"; nullopt when
// the drive has no mapping.
std::optional<std::string> DriveRoot(char letter);

// The host path that a Windows path names. "X:\rest" lies under the drive's directory and
// never climbs above it; a path that begins with "\" or "/" counts from the host root, any
// other from the current directory. Each name that has no exact match takes the name of an
// existing entry that differs only in ASCII case. Creates the default directory of drive C
// when it is first needed. nullopt when the path's drive is not available. On Windows, see
// above.
std::optional<std::string> HostPath(std::string_view windows_path);

// The Windows form of a host path: the drive whose directory holds the path, the longest
// such directory winning, else Z. A relative path counts from the current directory. On
// Windows a path in no mapped drive's directory keeps its drive, in the "\\?\" form when
// its letter is mapped elsewhere.
std::string WindowsPath(std::string_view host_path);

// True when value is a host path that the system sees in another form, so that a directory
// variable holding it is given in its WindowsPath form: on a POSIX host an absolute path, on
// Windows one in a mapped drive's directory.
bool NeedsWindowsForm(std::string_view value);

// A host path of name inside the host directory.
std::string HostJoin(const std::string& directory, std::string_view name);

// The last name of a host path and the directory that holds it ("" when it has none).
std::string_view HostBaseName(std::string_view host_path);
std::string HostDirectory(std::string_view host_path);

}  // namespace platform

#endif  // PLATFORM_PATH_MAP_H_
