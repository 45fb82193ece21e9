// For platform/'s own write paths: the host path of a file to be written, and the record of
// why a write failed where the system said why (platform/last_outcome.h).
#ifndef PLATFORM_WRITE_HOST_H_
#define PLATFORM_WRITE_HOST_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace platform {

// The host path of path for a write; an unmapped drive is recorded as not reached.
std::optional<std::string> WriteHost(std::string_view path);

// Records why a write to path failed, where the system said why, and passes outcome on.
Outcome NoteWrite(Outcome outcome, std::string_view path);

}  // namespace platform

#endif  // PLATFORM_WRITE_HOST_H_
