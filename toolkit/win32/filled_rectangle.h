// A rectangle filled with one colour, without a border.
#ifndef TOOLKIT_WIN32_FILLED_RECTANGLE_H_
#define TOOLKIT_WIN32_FILLED_RECTANGLE_H_

#include "toolkit/colour.h"
#include "toolkit/win32/control.h"

namespace platform {

class FilledRectangle : public Control {
 public:
  // A rectangle that paints fill over its whole area.
  FilledRectangle(Colour fill, Control* parent);
  ~FilledRectangle() override;

  // The colour that fills it.
  Colour Fill() const { return fill_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  Colour fill_;
  HBRUSH brush_;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_FILLED_RECTANGLE_H_
