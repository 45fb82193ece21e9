/*
 * Builds a databank's guard from the full path that DatabankPath gives its name.
 */
#include "data/databank_guard.h"

#include "data/databank.h"

namespace Data {

platform::FileGuard GuardDatabank(std::string_view name, platform::IfAbsent if_absent) {
  return platform::FileGuard(DatabankPath(name), if_absent);
}

}  // namespace Data
