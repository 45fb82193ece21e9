// A rectangle filled with one colour, without a border.
#ifndef TOOLKIT_QT_FILLED_RECTANGLE_H_
#define TOOLKIT_QT_FILLED_RECTANGLE_H_

#include <QColor>
#include <QWidget>

namespace platform {

class FilledRectangle : public QWidget {
  Q_OBJECT

 public:
  // A rectangle that paints fill over its whole area.
  FilledRectangle(QColor fill, QWidget* parent = nullptr);

  // The colour that fills it.
  QColor Fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

}  // namespace platform

#endif  // TOOLKIT_QT_FILLED_RECTANGLE_H_
