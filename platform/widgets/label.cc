#include "platform/widgets/label.h"

#include <QTextBoundaryFinder>
#include <QTextDocument>

#include "platform/widgets/display_text.h"

namespace platform {
namespace {

constexpr QChar kWordJoiner(0x2060);

}  // namespace

Label::Label(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void Label::SetCaption(std::string_view caption) {
  caption_ = caption;
  setText(DisplayText(caption));
}

void Label::SetToolTipText(std::string_view text) {
  tool_tip_ = text;
  // Qt shows no tooltip for an empty text, and takes a text that looks like markup for
  // markup; such a text goes in as markup that shows it as it stands.
  const QString shown = DisplayText(text);
  setToolTip(Qt::mightBeRichText(shown) ? MarkupShowingText(shown) : shown);
}

QString MarkupShowingText(const QString& text) {
  // Qt wraps markup in a tooltip wherever a line may break (after a hyphen or a slash, in
  // a version such as 2.0-beta/3); a word joiner at each such place keeps the tokens whole,
  // so lines wrap only at spaces. Spaces stay as they are, runs of them included.
  QString joined;
  joined.reserve(text.size() * 2);
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype from = 0;
  for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size();
       at = breaks.toNextBoundary()) {
    joined += QStringView(text).mid(from, at - from);
    if (text[at - 1] != QLatin1Char(' ')) joined += kWordJoiner;
    from = at;
  }
  joined += QStringView(text).mid(from);
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + joined.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace platform
