// A command button: raises clicked when pressed while enabled, by the mouse, by Space, and
// by Return or the keypad's Enter while it has the focus, as a button on Windows does.
#ifndef TOOLKIT_QT_COMMAND_BUTTON_H_
#define TOOLKIT_QT_COMMAND_BUTTON_H_

#include <QPushButton>
#include <functional>
#include <string_view>

namespace platform {

class CommandButton : public QPushButton {
  Q_OBJECT

 public:
  // An enabled button with the caption.
  explicit CommandButton(std::string_view caption, QWidget* parent = nullptr);

  // Runs handler at every press.
  void OnClick(std::function<void()> handler);

  // Presses the button as the user does: runs the handlers when it is enabled.
  void Press() { click(); }

  void SetEnabled(bool enabled) { setEnabled(enabled); }
  bool Enabled() const { return isEnabled(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace platform

#endif  // TOOLKIT_QT_COMMAND_BUTTON_H_
