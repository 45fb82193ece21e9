/*
 * Paints the widget's whole rectangle in the stored fill colour at every repaint, with no border.
 */
#include "toolkit/qt/filled_rectangle.h"

#include <QPainter>

namespace platform {

FilledRectangle::FilledRectangle(Colour fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

void FilledRectangle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(fill_.red, fill_.green, fill_.blue));
}

}  // namespace platform
