// A list box that shows plainly where the keyboard is: while it has the focus, a solid frame
// marks its current item, or the whole list when it has none (an empty list too). The
// style's own mark is a faint dotted line, and an empty list shows none at all.
#ifndef TOOLKIT_QT_FRAMED_LIST_H_
#define TOOLKIT_QT_FRAMED_LIST_H_

#include <QListWidget>

namespace platform {

class FramedList : public QListWidget {
 public:
  explicit FramedList(QWidget* parent = nullptr) : QListWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace platform

#endif  // TOOLKIT_QT_FRAMED_LIST_H_
