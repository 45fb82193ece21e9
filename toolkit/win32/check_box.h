// A check box with three values: 0 unchecked, 1 checked, 2 greyed (the third state).
#ifndef TOOLKIT_WIN32_CHECK_BOX_H_
#define TOOLKIT_WIN32_CHECK_BOX_H_

#include "toolkit/win32/control.h"

namespace platform {

class CheckBox : public Control {
 public:
  // An unchecked box with an empty caption.
  explicit CheckBox(Control* parent);

  // Sets the value 0, 1 or 2. Fails for any other value and leaves the box as it was.
  bool SetValue(int value);

  // The value that the box shows: 0, 1 or 2.
  int Value() const;

 protected:
  // The user's click switches between unchecked and checked; only the code greys a box.
  void OnCommand(WORD code) override;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_CHECK_BOX_H_
