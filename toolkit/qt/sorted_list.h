// A list box that keeps its items sorted.
#ifndef TOOLKIT_QT_SORTED_LIST_H_
#define TOOLKIT_QT_SORTED_LIST_H_

#include <QListWidget>
#include <string_view>

namespace platform {

class SortedList : public QListWidget {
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
