#include "toolkit/win32/command_button.h"

namespace platform {
namespace {

// Bit 30 of a key message's lParam: the key was down already (a repeat).
constexpr LPARAM kKeyWasDown = 1 << 30;

}  // namespace

CommandButton::CommandButton(std::string_view caption, Control* parent) : Control(parent) {
  Create(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, PlainCaption(caption));
}

LRESULT CommandButton::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETDLGCODE: {
      // Return belongs to the focused button, not to the dialog manager's default button.
      const auto* key = reinterpret_cast<const MSG*>(lparam);
      LRESULT code = CallDefault(message, wparam, lparam);
      if (key != nullptr && key->wParam == VK_RETURN &&
          (key->message == WM_KEYDOWN || key->message == WM_CHAR)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_KEYDOWN:
      if (wparam != VK_RETURN) break;
      // A key held down presses once.
      if ((lparam & kKeyWasDown) == 0) Press();
      return 0;
    case WM_CHAR:
      if (wparam == L'\r') return 0;  // no beep for the Return that pressed
      break;
    default:
      break;
  }
  return Control::HandleMessage(message, wparam, lparam);
}

void CommandButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) Press();
}

void CommandButton::Press() {
  if (Enabled() && on_click_) on_click_();
}

}  // namespace platform
