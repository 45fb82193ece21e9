/*
 * Defines both shared overview integers, each starting at 0.
 */
#include "window/declarations.h"

namespace Declarations {

std::int16_t OverviewTop = 0;
std::int16_t OverviewSelected = 0;

void ResetUnitState() {
  OverviewTop = 0;
  OverviewSelected = 0;
}

}  // namespace Declarations
