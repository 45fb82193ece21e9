#include "toolkit/qt/label.h"

#include <QFontMetrics>
#include <QStringList>
#include <QToolTip>

#include "toolkit/qt/display_text.h"

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void Label::SetCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setText(DisplayText(caption));
}

void Label::SetToolTipText(std::string_view text) {
  if (text == tool_tip_) return;
  tool_tip_ = text;
  // Qt shows a plain text on one line however long, and wraps a text that looks like markup
  // into a narrow box; as markup of fixed lines, every text shows the same way.
  const QFont font = QToolTip::font();
  const int width = QFontMetrics(font).averageCharWidth() * kToolTipWidth;
  setToolTip(text.empty() ? QString() : ToolTipMarkup(DisplayText(text), font, width));
}

void Label::SetFont(std::string_view family, double points, bool bold) {
  QFont font(DisplayText(family));
  font.setPointSizeF(points);
  font.setBold(bold);
  setFont(font);
}

void Label::AlignRight() { setAlignment(Qt::AlignRight | Qt::AlignTop); }

QString ToolTipMarkup(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  // Each word with the spaces before it; a line takes words while they fit, and the spaces
  // where a line breaks go with the break.
  QStringList lines;
  QString line;
  qsizetype at = 0;
  while (at < text.size()) {
    qsizetype word_start = at;
    while (word_start < text.size() && text[word_start] == QLatin1Char(' ')) ++word_start;
    qsizetype word_end = word_start;
    while (word_end < text.size() && text[word_end] != QLatin1Char(' ')) ++word_end;
    const QString spaced = text.mid(at, word_end - at);
    if (!line.isEmpty() && word_start > at && word_end > word_start &&
        metrics.horizontalAdvance(line + spaced) > width) {
      lines << line;
      line = text.mid(word_start, word_end - word_start);
    } else {
      line += spaced;
    }
    at = word_end;
  }
  lines << line;
  for (QString& shown : lines) shown = shown.toHtmlEscaped();
  return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

}  // namespace platform
