/*
 * A three-state Win32 button. Its value is read from and written to the control by messages, never
 * cached. Clicks move it only between 0 and 1.
 */
#include "toolkit/win32/check_box.h"

namespace platform {

CheckBox::CheckBox(Control* parent) : Control(parent) {
  // Not an automatic box: the click's next state is this class's own rule.
  Create(L"BUTTON", BS_3STATE | WS_TABSTOP, 0, L"");
}

bool CheckBox::SetValue(int value) {
  static constexpr WPARAM kStates[] = {BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE};
  if (value < 0 || value > 2) return false;
  if (value == Value()) return true;
  ::SendMessageW(Handle(), BM_SETCHECK, kStates[value], 0);
  return true;
}

int CheckBox::Value() const {
  switch (::SendMessageW(Handle(), BM_GETCHECK, 0, 0)) {
    case BST_CHECKED:
      return 1;
    case BST_INDETERMINATE:
      return 2;
    default:
      return 0;
  }
}

void CheckBox::OnCommand(WORD code) {
  // A click on a greyed box (2) unchecks it, because only 0 turns to 1.
  if (code == BN_CLICKED) SetValue(Value() == 0 ? 1 : 0);
}

}  // namespace platform
