// The guard of a databank among our own processes: each operation that reads a databank
// and then changes it holds it from its first read to its last write.
#ifndef DATA_DATABANK_GUARD_H_
#define DATA_DATABANK_GUARD_H_

#include <string_view>

#include "platform/file_guard.h"

namespace Data {

// The guard of the databank that name denotes (platform/file_guard.h); an absent databank
// is made empty to be locked when if_absent says so, for an operation that would create it.
// Re-entrant, so that an operation made of others holds it once for all of them.
platform::FileGuard GuardDatabank(std::string_view name, platform::IfAbsent if_absent);

}  // namespace Data

#endif  // DATA_DATABANK_GUARD_H_
