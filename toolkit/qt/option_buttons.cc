#include "toolkit/qt/option_buttons.h"

#include "toolkit/qt/display_text.h"

namespace platform {

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {
  // The array keeps the group itself, so that the code can also turn every button off.
  setAutoExclusive(false);
}

void OptionButton::SetCaption(std::string_view caption) {
  caption_ = caption;
  setText(CaptionText(caption));
}

bool OptionButton::hitButton(const QPoint& point) const { return rect().contains(point); }

void OptionButton::nextCheckState() { setChecked(true); }

OptionButtonArray::OptionButtonArray(int count, QWidget* parent) : QObject(parent) {
  for (int index = 0; index < count; ++index) {
    auto* button = new OptionButton(parent);
    connect(button, &QAbstractButton::clicked, this, [this, index] { OnPicked(index); });
    buttons_.push_back(button);
  }
}

bool OptionButtonArray::SetValue(int index, bool on) {
  if (index < 0 || index >= Count()) return false;
  if (on) {
    for (OptionButton* other : buttons_) other->setChecked(false);
  }
  Button(index)->setChecked(on);
  return true;
}

bool OptionButtonArray::Value(int index) const {
  return index >= 0 && index < Count() && Button(index)->isChecked();
}

bool OptionButtonArray::SetCaption(int index, std::string_view caption) {
  if (index < 0 || index >= Count()) return false;
  Button(index)->SetCaption(caption);
  return true;
}

std::string OptionButtonArray::Caption(int index) const {
  return index >= 0 && index < Count() ? Button(index)->Caption() : std::string();
}

void OptionButtonArray::OnClick(std::function<void(int)> handler) {
  connect(this, &OptionButtonArray::Click, this, std::move(handler));
}

void OptionButtonArray::OnPicked(int index) {
  for (int other = 0; other < Count(); ++other) {
    if (other != index) Button(other)->setChecked(false);
  }
  emit Click(index);
}

}  // namespace platform
