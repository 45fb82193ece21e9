// A rectangle filled with one colour, without a border.
#ifndef TOOLKIT_QT_FILLED_RECTANGLE_H_
#define TOOLKIT_QT_FILLED_RECTANGLE_H_

#include <QWidget>

#include "toolkit/colour.h"

namespace platform {

class FilledRectangle : public QWidget {
  Q_OBJECT

 public:
  // A rectangle that paints fill over its whole area.
  explicit FilledRectangle(Colour fill, QWidget* parent = nullptr);

  // The colour that fills it.
  Colour Fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colour fill_;
};

}  // namespace platform

#endif  // TOOLKIT_QT_FILLED_RECTANGLE_H_
