// A list box that keeps its items sorted.
#ifndef TOOLKIT_WIN32_SORTED_LIST_H_
#define TOOLKIT_WIN32_SORTED_LIST_H_

#include <string_view>

#include "toolkit/win32/control.h"

namespace platform {

class SortedList : public Control {
 public:
  // An empty list.
  explicit SortedList(Control* parent);

  // Adds an item in its sorted place.
  void AddItem(std::string_view item);

  // The number of items.
  int Count() const;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_SORTED_LIST_H_
