#include "toolkit/win32/option_buttons.h"

#include <memory>

namespace platform {

OptionButton::OptionButton(Control* parent) : Control(parent) {
  // Not an automatic button: the array keeps the group itself, so that the code can also
  // turn every button off, and its own changes raise nothing.
  Create(L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP, 0, L"");
}

void OptionButton::SetCaption(std::string_view caption) {
  // A button repaints at every caption it is given, also its own.
  if (caption == caption_) return;
  caption_ = caption;
  ::SetWindowTextW(Handle(), PlainCaption(caption).c_str());
}

void OptionButton::SetChecked(bool on) {
  if (on == On()) return;
  ::SendMessageW(Handle(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool OptionButton::On() const { return ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

LRESULT OptionButton::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_SETFOCUS) return Control::HandleMessage(message, wparam, lparam);
  // Windows' option buttons report a click when the keyboard brings them the focus; moving
  // the focus is no pick.
  focusing_ = true;
  const LRESULT result = Control::HandleMessage(message, wparam, lparam);
  focusing_ = false;
  return result;
}

void OptionButton::OnCommand(WORD code) {
  if (code == BN_CLICKED && !focusing_) Press();
}

void OptionButton::Press() {
  SetChecked(true);
  if (on_picked_) on_picked_();
}

OptionButtonArray::OptionButtonArray(int count, Control* parent) {
  for (int index = 0; index < count; ++index) {
    auto* button = new OptionButton(parent);
    button->OnPicked([this, index] {
      TurnOthersOff(index);
      if (on_click_) on_click_(index);
    });
    Add(button);
  }
  parent->Adopt(std::unique_ptr<Owned>(this));
}

}  // namespace platform
