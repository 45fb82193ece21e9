#include "toolkit/qt/filled_rectangle.h"

#include <QPainter>

namespace platform {

FilledRectangle::FilledRectangle(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

void FilledRectangle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
}

}  // namespace platform
