// A list box that keeps its items sorted; while it has the focus, a solid frame marks its
// current item, or the whole list while it is empty.
#ifndef TOOLKIT_QT_SORTED_LIST_H_
#define TOOLKIT_QT_SORTED_LIST_H_

#include <string_view>

#include "toolkit/qt/framed_list.h"

namespace platform {

class SortedList : public FramedList {
  Q_OBJECT

 public:
  // An empty list.
  explicit SortedList(QWidget* parent = nullptr);

  // Adds an item in its sorted place.
  void AddItem(std::string_view item);

  int Count() const { return count(); }
};

}  // namespace platform

#endif  // TOOLKIT_QT_SORTED_LIST_H_
