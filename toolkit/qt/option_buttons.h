// An array of option buttons that form one group: at most one of them is on. The user's
// pick raises Click with the button's index; the code turns buttons on and off silently.
#ifndef TOOLKIT_QT_OPTION_BUTTONS_H_
#define TOOLKIT_QT_OPTION_BUTTONS_H_

#include <QObject>
#include <QRadioButton>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/option_group.h"

namespace platform {

// One option button. A click anywhere on its area picks it, also where no caption stands,
// and a pick of the user's always leaves it on, also when it was on.
class OptionButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit OptionButton(QWidget* parent = nullptr);

  // Sets the caption, kept exactly as given; "&" shows as itself.
  void SetCaption(std::string_view caption);
  const std::string& Caption() const { return caption_; }

  // Picks the button as the user does: it is on, the others of its array off, and the
  // array raises Click.
  void Press() { click(); }

  // Turns the button on or off without a pick.
  void SetChecked(bool on) {
    if (on != isChecked()) setChecked(on);
  }

  // True when the button is on.
  bool On() const { return isChecked(); }

 protected:
  bool hitButton(const QPoint& point) const override;
  void nextCheckState() override;

 private:
  std::string caption_;
};

class OptionButtonArray : public QObject, public OptionGroup<OptionButton> {
  Q_OBJECT

 public:
  // Creates count buttons, all off with empty captions, each a child of parent.
  OptionButtonArray(int count, QWidget* parent);

  // Runs handler with the index at every Click.
  void OnClick(std::function<void(int)> handler);

 signals:
  // The user picked button index, which is now the only one on.
  void Click(int index);
};

}  // namespace platform

#endif  // TOOLKIT_QT_OPTION_BUTTONS_H_
