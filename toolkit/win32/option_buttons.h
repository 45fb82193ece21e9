// An array of option buttons that form one group: at most one of them is on. The user's
// pick raises the array's click with the button's index; the code turns buttons on and off
// silently.
#ifndef TOOLKIT_WIN32_OPTION_BUTTONS_H_
#define TOOLKIT_WIN32_OPTION_BUTTONS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/option_group.h"
#include "toolkit/win32/control.h"

namespace platform {

// One option button. A click anywhere on its area picks it, and a pick of the user's always
// leaves it on, also when it was on. The focus reaching it picks nothing.
class OptionButton : public Control {
 public:
  explicit OptionButton(Control* parent);

  // Sets the caption, kept exactly as given; "&" shows as itself.
  void SetCaption(std::string_view caption);
  const std::string& Caption() const { return caption_; }

  // Turns the button on or off without a pick.
  void SetChecked(bool on);

  // True when the button is on.
  bool On() const;

  // Picks the button as the user does: it is on, the others of its array off, and the
  // array runs its click handler.
  void Press();

  // What the user's pick runs; replaces the one before.
  void OnPicked(std::function<void()> on_picked) { on_picked_ = std::move(on_picked); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnCommand(WORD code) override;

 private:
  std::string caption_;
  std::function<void()> on_picked_;
  bool focusing_ = false;  // true while the button takes the focus
};

class OptionButtonArray : public Owned, public OptionGroup<OptionButton> {
 public:
  // Creates count buttons, all off with empty captions, each a child of parent, which owns
  // the array too.
  OptionButtonArray(int count, Control* parent);

  // What the user's pick of a button runs, with its index, once it is the only one on.
  void OnClick(std::function<void(int)> on_click) { on_click_ = std::move(on_click); }

 private:
  std::function<void(int)> on_click_;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_OPTION_BUTTONS_H_
