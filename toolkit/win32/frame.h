// A frame: a titled etched border around a group of controls. The border line runs through
// the middle of the title, which interrupts it near its left end; controls placed inside
// the frame are positioned relative to its top-left corner.
#ifndef TOOLKIT_WIN32_FRAME_H_
#define TOOLKIT_WIN32_FRAME_H_

#include <string>
#include <string_view>

#include "toolkit/win32/control.h"

namespace platform {

class Frame : public Control {
 public:
  // An empty frame with the given title, shown as plain text.
  Frame(std::string_view title, Control* parent);

  // The title exactly as given.
  const std::string& Title() const { return title_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Paint();

  std::string title_;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_FRAME_H_
