// A label: one caption of plain text and a tooltip, both kept exactly as given.
#ifndef TOOLKIT_QT_LABEL_H_
#define TOOLKIT_QT_LABEL_H_

#include <QLabel>
#include <string>
#include <string_view>

namespace platform {

class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent = nullptr);

  // Sets the caption; it shows as plain text.
  void SetCaption(std::string_view caption);
  const std::string& Caption() const { return caption_; }

  // Sets the tooltip text; an empty one shows no tooltip. Every tooltip looks the same,
  // whatever its text: one line up to kToolTipWidth characters, longer texts wrapped at
  // spaces.
  void SetToolTipText(std::string_view text);
  const std::string& ToolTipText() const { return tool_tip_; }

  // Shows the caption in a font of the family, size and weight given, instead of the
  // window's.
  void SetFont(std::string_view family, double points, bool bold);

  // Sets the caption against the label's right edge.
  void AlignRight();

 private:
  std::string caption_;
  std::string tool_tip_;
};

// How wide a tooltip's line grows before the text wraps, in average characters of its font.
inline constexpr int kToolTipWidth = 60;

// Markup that shows text exactly as it stands, spaces and what looks like markup included,
// in lines no wider than width pixels in font: the text breaks only at spaces, and a word
// wider than that stands on a line of its own. The markup fixes the lines itself, so the
// tooltip's own layout wraps nothing.
QString ToolTipMarkup(const QString& text, const QFont& font, int width);

}  // namespace platform

#endif  // TOOLKIT_QT_LABEL_H_
