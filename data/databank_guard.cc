#include "data/databank_guard.h"

#include "data/databank.h"

namespace Data {

platform::FileGuard GuardDatabank(std::string_view name) {
  return platform::FileGuard(BaseDir, DatabankPath(name));
}

}  // namespace Data
