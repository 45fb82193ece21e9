// A label: one caption of plain text and a tooltip, both kept exactly as given.
#ifndef PLATFORM_WIDGETS_LABEL_H_
#define PLATFORM_WIDGETS_LABEL_H_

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

  // Sets the tooltip text; an empty one shows no tooltip.
  void SetToolTipText(std::string_view text);
  const std::string& ToolTipText() const { return tool_tip_; }

 private:
  std::string caption_;
  std::string tool_tip_;
};

// Markup that shows text exactly as it stands, spaces included, and lets a line wrap only
// at a space.
QString MarkupShowingText(const QString& text);

}  // namespace platform

#endif  // PLATFORM_WIDGETS_LABEL_H_
