/*
 * Resolves host paths through the current backend's RealPath. For a name that cannot be resolved,
 * RealHostPath resolves its folder instead and joins the base name back on.
 */
#include "platform/real_path.h"

#include "platform/backend.h"
#include "platform/path_map.h"

namespace platform {

std::string RealHostPath(const std::string& host) {
  Backend& backend = CurrentBackend();
  if (std::optional<std::string> real = backend.RealPath(host)) return *real;
  std::string directory = HostDirectory(host);
  std::optional<std::string> real_directory = backend.RealPath(directory.empty() ? "." : directory);
  if (!real_directory) return host;
  return HostJoin(*real_directory, HostBaseName(host));
}

std::optional<std::string> FollowLinkAtName(const std::string& host) {
  Backend& backend = CurrentBackend();
  std::optional<Ownership> at_name = backend.OwnershipOf(host);
  // Without an ownership answer, or with no link at the name, host comes back unchanged.
  if (!at_name || !at_name->is_link) return host;
  return backend.RealPath(host);
}

}  // namespace platform
