// A command button: raises its click when pressed while enabled, by the mouse, by Space, and
// by Return or the keypad's Enter while it has the focus, as a button on Windows does.
#ifndef TOOLKIT_WIN32_COMMAND_BUTTON_H_
#define TOOLKIT_WIN32_COMMAND_BUTTON_H_

#include <functional>
#include <string_view>

#include "toolkit/win32/control.h"

namespace platform {

class CommandButton : public Control {
 public:
  // An enabled button with the caption; "&" shows as itself.
  CommandButton(std::string_view caption, Control* parent);

  // What a press runs; replaces the one before.
  void OnClick(std::function<void()> on_click) { on_click_ = std::move(on_click); }

  // Presses the button as the user does: runs the handler when the button is enabled.
  void Press();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnCommand(WORD code) override;

 private:
  std::function<void()> on_click_;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_COMMAND_BUTTON_H_
