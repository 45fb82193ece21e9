/*
 * Option buttons that run their own group. Each button's clicked signal goes through the array,
 * which calls TurnOthersOff with that button's index and then emits Click. So a handler runs only
 * after the other buttons are handled, and the code's own SetChecked raises no Click, since
 * setChecked never emits clicked.
 */
#include "toolkit/qt/option_buttons.h"

#include "toolkit/qt/display_text.h"

namespace platform {

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {
  // The array keeps the group itself, so that the code can also turn every button off.
  setAutoExclusive(false);
}

void OptionButton::SetCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setText(CaptionText(caption));
}

bool OptionButton::hitButton(const QPoint& point) const { return rect().contains(point); }

// A click never turns a checked button off; it only sets it on again.
void OptionButton::nextCheckState() { setChecked(true); }

OptionButtonArray::OptionButtonArray(int count, QWidget* parent) : QObject(parent) {
  for (int index = 0; index < count; ++index) {
    auto* button = new OptionButton(parent);
    connect(button, &QAbstractButton::clicked, this, [this, index] {
      TurnOthersOff(index);
      emit Click(index);
    });
    Add(button);
  }
}

void OptionButtonArray::OnClick(std::function<void(int)> handler) {
  connect(this, &OptionButtonArray::Click, this, std::move(handler));
}

}  // namespace platform
