#include "toolkit/qt/framed_list.h"

#include <QPainter>

namespace platform {
namespace {

// The focus frame: its width in pixels, and how much darker than the selection's colour.
constexpr int kFocusWidth = 2;
constexpr int kFocusDarker = 160;

}  // namespace

void FramedList::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (!hasFocus()) return;
  QListWidgetItem* current = currentItem();
  const QRect marked = current != nullptr ? visualItemRect(current) : viewport()->rect();
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight).darker(kFocusDarker), kFocusWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(
      marked.adjusted(kFocusWidth / 2, kFocusWidth / 2, -kFocusWidth / 2, -kFocusWidth / 2));
}

// The frame may stand around the whole list, more than the view repaints on a focus change.
void FramedList::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  viewport()->update();
}

void FramedList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace platform
