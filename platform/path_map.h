// The mapping between the system's Windows paths and the host's paths.
//
// Every path inside the system is a Windows path ("C:\FileLoc"). On this host a drive letter
// names a host directory: the environment variable KYT_DRIVE_<letter>, else for C the
// directory $XDG_DATA_HOME/kyt/drive_c (~/.local/share/kyt/drive_c), else for Z the host
// root. A drive without a mapping is not available. Names are found without regard to ASCII
// case when no exact match exists, as a Windows file system finds them.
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
// when it is first needed. nullopt when the path's drive is not available.
std::optional<std::string> HostPath(std::string_view windows_path);

// The Windows form of a host path: the drive whose directory holds the path, the longest
// such directory winning, else Z. A relative path counts from the current directory.
std::string WindowsPath(std::string_view host_path);

}  // namespace platform

#endif  // PLATFORM_PATH_MAP_H_
