#include "platform/widgets/label.h"

#include <QTextDocument>

#include "platform/widgets/display_text.h"

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void Label::SetCaption(std::string_view caption) {
  caption_ = caption;
  setText(DisplayText(caption));
}

void Label::SetToolTipText(std::string_view text) {
  tool_tip_ = text;
  // Qt shows no tooltip for an empty text. A text that Qt would take for markup is turned
  // into markup that shows it as it stands.
  const QString shown = DisplayText(text);
  setToolTip(Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown) : shown);
}

}  // namespace platform
