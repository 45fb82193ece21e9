#include "toolkit/qt/frame.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QRegion>
#include <QStyle>

namespace platform {
namespace {

// Where the title begins, and the room left free on each side of it, in pixels.
constexpr int kTitleIndent = 6;
constexpr int kTitleRoom = 2;

}  // namespace

Frame::Frame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

QRect Frame::BorderRect() const {
  const int half_title = fontMetrics().height() / 2;
  return rect().adjusted(0, half_title, 0, 0);
}

QRect Frame::TitleRect() const {
  const QFontMetrics metrics = fontMetrics();
  return QRect(kTitleIndent, 0, metrics.horizontalAdvance(title()) + 2 * kTitleRoom,
               metrics.height());
}

void Frame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn here rather than by the style, which sets a group box's line below its title.
  const QRect title_rect = TitleRect();
  painter.setClipRegion(QRegion(rect()).subtracted(title_rect));
  qDrawShadeRect(&painter, BorderRect(), palette(), /*sunken=*/true, kLineWidth / 2);
  painter.setClipping(false);
  style()->drawItemText(&painter, title_rect.adjusted(kTitleRoom, 0, -kTitleRoom, 0),
                        Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), title(),
                        QPalette::WindowText);
}

}  // namespace platform
