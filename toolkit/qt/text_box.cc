#include "toolkit/qt/text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <optional>

#include "platform/text.h"
#include "toolkit/kept_selection.h"
#include "toolkit/qt/display_text.h"
#include "toolkit/utf8.h"

namespace platform {
namespace {

// The text decoded so that every byte, the byte-order mark included, has its place in the
// result: a UTF-8 sequence gives one or two UTF-16 units, a Latin-1 byte one.
QString DecodedInStep(std::string_view text, bool utf8) {
  const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
  if (!utf8) return QString::fromLatin1(bytes);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent), screen_of_byte_{0}, byte_of_screen_{0} {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  setTabChangesFocus(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextBox::OnCursorMoved);
  connect(this, &QPlainTextEdit::selectionChanged, this, &TextBox::OnCursorMoved);
}

void TextBox::SetText(std::string_view text) {
  text_ = text;
  ++revision_;
  const bool utf8 = IsValidUtf8(text);
  const QString decoded = DecodedInStep(text, utf8);
  // A UTF-8 text may open with a byte-order mark, as editors on Windows write it: it marks
  // the encoding and is no part of the text, so it takes no place on the screen.
  const std::size_t mark = utf8 && text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  QString screen;
  screen.reserve(decoded.size());
  screen_of_byte_.assign(text.size() + 1, 0);
  byte_of_screen_.clear();
  byte_of_screen_.reserve(static_cast<std::size_t>(decoded.size()) + 1);
  std::size_t byte = mark;
  qsizetype unit = mark == 0 ? 0 : 1;
  std::size_t lone_until = 0;
  while (byte < text.size()) {
    const int here = static_cast<int>(screen.size());
    std::size_t bytes = LineEndLength(text, byte, lone_until);
    qsizetype units = static_cast<qsizetype>(bytes);
    if (bytes != 0) {
      screen.append(QLatin1Char('\n'));
      byte_of_screen_.push_back(static_cast<int>(byte));
    } else {
      bytes = utf8 ? SequenceLength(static_cast<unsigned char>(text[byte])) : 1;
      units = bytes == 4 ? 2 : 1;  // a surrogate pair
      for (qsizetype k = 0; k < units; ++k) {
        screen.append(decoded[unit + k]);
        byte_of_screen_.push_back(static_cast<int>(byte));
      }
    }
    for (std::size_t k = 0; k < bytes; ++k) screen_of_byte_[byte + k] = here;
    byte += bytes;
    unit += units;
  }
  screen_of_byte_[text.size()] = static_cast<int>(screen.size());
  byte_of_screen_.push_back(static_cast<int>(text.size()));

  quiet_ = true;
  setPlainText(screen);
  quiet_ = false;
  selection_start_ = 0;
  selection_length_ = 0;
  ShowSelection(0, 0);
}

void TextBox::UpdateText(std::string_view text) {
  if (text == text_) return;
  const ShownLine top = TopLine();
  const int horizontal = horizontalScrollBar()->value();
  const std::optional<std::size_t> kept =
      SelectionFoundAgain(text_, text, static_cast<std::size_t>(selection_start_),
                          static_cast<std::size_t>(selection_length_));
  const int length = selection_length_;
  SetText(text);
  if (kept) {
    selection_start_ = static_cast<int>(*kept);
    selection_length_ = length;
    ShowSelection(selection_start_, length);
  }
  ShowTopLine(top);
  horizontalScrollBar()->setValue(horizontal);
}

TextBox::ShownLine TextBox::TopLine() const {
  const QTextBlock top = firstVisibleBlock();
  // The bar counts lines, the wrapped ones of every block laid out so far.
  return {top.blockNumber(), verticalScrollBar()->value() - top.firstLineNumber()};
}

void TextBox::ShowTopLine(ShownLine top) {
  QTextBlock block = document()->findBlockByNumber(top.block);
  if (!block.isValid()) block = document()->lastBlock();
  // A block counts as one line until it is laid out: the blocks above the line are laid out
  // first, so that the line is counted where the screen shows it.
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  for (QTextBlock above = document()->firstBlock(); above.isValid() && above != block;
       above = above.next()) {
    layout->blockBoundingRect(above);
  }
  layout->blockBoundingRect(block);
  const int line = std::clamp(top.line, 0, std::max(0, block.lineCount() - 1));
  verticalScrollBar()->setValue(block.firstLineNumber() + line);
}

bool TextBox::SetSelectionStart(int start) {
  if (start < 0 || static_cast<std::size_t>(start) > text_.size()) return false;
  selection_start_ = start;
  selection_length_ = 0;
  ShowSelection(start, 0);
  return true;
}

bool TextBox::SetSelectionLength(int length) {
  if (length < 0 || static_cast<std::size_t>(selection_start_) + static_cast<std::size_t>(length) >
                        text_.size()) {
    return false;
  }
  selection_length_ = length;
  ShowSelection(selection_start_, length);
  return true;
}

void TextBox::ShowSelection(int start, int length) {
  // The document counts as many characters as the screen text; the bound only keeps the
  // cursor valid should the two ever differ.
  const int last = std::max(0, document()->characterCount() - 1);
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::min(screen_of_byte_[static_cast<std::size_t>(start)], last));
  cursor.setPosition(std::min(screen_of_byte_[static_cast<std::size_t>(start + length)], last),
                     QTextCursor::KeepAnchor);
  quiet_ = true;
  setTextCursor(cursor);
  quiet_ = false;
}

void TextBox::OnCursorMoved() {
  if (quiet_) return;
  const QTextCursor cursor = textCursor();
  const auto byte_at = [this](int screen) {
    const auto index = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(screen, 0)), 0,
                                               byte_of_screen_.size() - 1);
    return byte_of_screen_[index];
  };
  selection_start_ = byte_at(cursor.selectionStart());
  selection_length_ = byte_at(cursor.selectionEnd()) - selection_start_;
}

std::string TextBox::ShownText() const { return toPlainText().toStdString(); }

std::string TextBox::ShownSelection() const {
  return textCursor()
      .selectedText()
      .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
      .toStdString();
}

}  // namespace platform
