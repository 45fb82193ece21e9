// A label: one caption of plain text and a tooltip, both kept exactly as given.
#ifndef TOOLKIT_WIN32_LABEL_H_
#define TOOLKIT_WIN32_LABEL_H_

#include <string>
#include <string_view>

#include "toolkit/win32/control.h"

namespace platform {

// How wide a tooltip's line grows before the text wraps at spaces, in average characters of
// its font.
inline constexpr int kToolTipWidth = 60;

class Label : public Control {
 public:
  explicit Label(Control* parent);
  ~Label() override;

  // Sets the caption; it shows as plain text ("&" as itself).
  void SetCaption(std::string_view caption);
  const std::string& Caption() const { return caption_; }

  // Sets the tooltip text; an empty one shows no tooltip. One line up to kToolTipWidth
  // characters, longer texts wrapped at spaces.
  void SetToolTipText(std::string_view text);
  const std::string& ToolTipText() const { return tool_tip_; }

  // The tooltip's text as the tooltip control holds it, in UTF-8; "" when it has none.
  std::string ShownToolTip() const;

  // Shows the caption in the font family at points points (at the form's dpi), bold or not.
  void SetFont(std::string_view family, double points, bool bold);

  // Aligns the caption with the right edge.
  void AlignRight();

 private:
  std::string caption_;
  std::string tool_tip_;
  HWND tool_tip_window_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_LABEL_H_
