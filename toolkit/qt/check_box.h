// A check box with three values: 0 unchecked, 1 checked, 2 greyed (the third state).
#ifndef TOOLKIT_QT_CHECK_BOX_H_
#define TOOLKIT_QT_CHECK_BOX_H_

#include <QCheckBox>

namespace platform {

class CheckBox : public QCheckBox {
  Q_OBJECT

 public:
  // An unchecked box with an empty caption.
  explicit CheckBox(QWidget* parent = nullptr);

  // Sets the value 0, 1 or 2. Fails for any other value and leaves the box as it was.
  bool SetValue(int value);

  // The value that the box shows: 0, 1 or 2.
  int Value() const;

 protected:
  // The user's click switches between unchecked and checked; only the code greys a box.
  void nextCheckState() override;
};

}  // namespace platform

#endif  // TOOLKIT_QT_CHECK_BOX_H_
