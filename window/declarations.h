// The two integers that the window's handlers share: which overview item stands in the
// panel's top row, and which item the user chose last.
#ifndef WINDOW_DECLARATIONS_H_
#define WINDOW_DECLARATIONS_H_

#include <cstdint>

namespace Declarations {

// The number of the overview item shown in the panel's top row; 0 at start.
extern std::int16_t OverviewTop;

// The number of the overview item that the user chose last; 0 (none) at start.
extern std::int16_t OverviewSelected;

// Sets both integers to 0, as at program start.
void ResetUnitState();

}  // namespace Declarations

#endif  // WINDOW_DECLARATIONS_H_
