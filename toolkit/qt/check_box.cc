/*
 * Keeps the box tristate so the code can grey it, and maps Qt's three check states to 0, 1 and 2
 * in both directions.
 */
#include "toolkit/qt/check_box.h"

namespace platform {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) { setTristate(true); }

bool CheckBox::SetValue(int value) {
  // The box repaints at every state it is given, also its own.
  if (value == Value()) return true;
  switch (value) {
    case 0:
      setCheckState(Qt::Unchecked);
      return true;
    case 1:
      setCheckState(Qt::Checked);
      return true;
    case 2:
      setCheckState(Qt::PartiallyChecked);
      return true;
    default:
      return false;
  }
}

int CheckBox::Value() const {
  switch (checkState()) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

void CheckBox::nextCheckState() {
  // A click on a greyed box unchecks it, since only an unchecked box goes to checked.
  setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace platform
