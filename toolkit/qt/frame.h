// A frame: a titled border around a group of controls. The border line runs through the
// middle of the title, which interrupts it near its left end, so that controls placed
// from the title's height down lie inside the border and never over its line.
#ifndef TOOLKIT_QT_FRAME_H_
#define TOOLKIT_QT_FRAME_H_

#include <QGroupBox>
#include <QRect>

namespace platform {

class Frame : public QGroupBox {
  Q_OBJECT

 public:
  // The width of the etched border line, in pixels: a dark line and a light one.
  static constexpr int kLineWidth = 2;

  // An empty frame with the given title, shown as plain text.
  explicit Frame(const QString& title, QWidget* parent = nullptr);

  // Where the border line runs: the whole width and height less the upper half of the
  // title's line.
  QRect BorderRect() const;

  // Where the title stands, with a little room on both sides that the line leaves free.
  QRect TitleRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform

#endif  // TOOLKIT_QT_FRAME_H_
