// Where a host path really leads. A file of the family may be reached through links (at its
// name, on a folder above it, on a drive's mapping); its changes land on the real file, and
// a watch of it watches the real file.
#ifndef PLATFORM_REAL_PATH_H_
#define PLATFORM_REAL_PATH_H_

#include <optional>
#include <string>

namespace platform {

// The host path that host leads to, every link followed and "." and ".." resolved: for a
// name that nothing holds yet, its folder's real path and the name. host itself where
// neither can be found, or the host keeps no links (Windows).
std::string RealHostPath(const std::string& host);

// The real path of the file that a link at host's name leads to; host itself when no link
// stands there (links on folders above it need no following: the system follows those).
// nullopt for a link that leads nowhere.
std::optional<std::string> FollowLinkAtName(const std::string& host);

}  // namespace platform

#endif  // PLATFORM_REAL_PATH_H_
