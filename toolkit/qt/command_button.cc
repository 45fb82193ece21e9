#include "toolkit/qt/command_button.h"

#include <QKeyEvent>

#include "toolkit/qt/display_text.h"

namespace platform {

CommandButton::CommandButton(std::string_view caption, QWidget* parent)
    : QPushButton(CaptionText(caption), parent) {
  // Outside a dialog no button is a default one; Return belongs to the focused button.
  setAutoDefault(false);
}

void CommandButton::OnClick(std::function<void()> handler) {
  connect(this, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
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
