#include "toolkit/qt/command_button.h"

#include <QKeyEvent>

namespace platform {

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
  // Outside a dialog no button is a default one; Return belongs to the focused button.
  setAutoDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter) {
    QPushButton::keyPressEvent(event);
    return;
  }
  // A key held down presses once.
  if (!event->isAutoRepeat()) animateClick();
  event->accept();
}

}  // namespace platform
