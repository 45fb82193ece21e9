/*
 * Shows a byte string in a read-only text view and keeps the selection in bytes. SetText builds
 * two tables: screen_of_byte_ maps each byte offset, end included, to its character's screen
 * position, and byte_of_screen_ maps each screen unit back to the byte where its character begins.
 * Byte selections go out through the first; OnCursorMoved reads the user's selection back through
 * the second, unless quiet_ marks the move as the box's own.
 */
#include "platform/widgets/text_box.h"

#include <QTextCursor>
#include <algorithm>

#include "platform/widgets/display_text.h"

namespace platform {
namespace {

// The number of bytes in the UTF-8 sequence that lead opens, in text known to be valid.
std::size_t SequenceLength(unsigned char lead) {
  // Called only on lead bytes, since the loop steps over whole sequences, so anything below 0xE0
  // here opens two bytes.
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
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
  const QString decoded = DisplayText(text);
  // The screen shows CR LF as one line break; every other character stands for itself.
  QString screen;
  screen.reserve(decoded.size());
  screen_of_byte_.assign(text.size() + 1, 0);
  byte_of_screen_.clear();
  byte_of_screen_.reserve(static_cast<std::size_t>(decoded.size()) + 1);
  std::size_t byte = 0;
  qsizetype unit = 0;
  while (byte < text.size()) {
    const int here = static_cast<int>(screen.size());
    std::size_t bytes = 1;
    qsizetype units = 1;
    // CR LF takes two bytes and two decoded units but one screen newline, which maps back to the
    // CR's byte.
    if (text[byte] == '\r' && byte + 1 < text.size() && text[byte + 1] == '\n') {
      bytes = 2;
      units = 2;
      screen.append(QLatin1Char('\n'));
      byte_of_screen_.push_back(static_cast<int>(byte));
    } else {
      if (utf8) {
        bytes = SequenceLength(static_cast<unsigned char>(text[byte]));
        // A 4-byte sequence is two UTF-16 units in QString; both map to the same byte.
        units = bytes == 4 ? 2 : 1;  // a surrogate pair
      }
      for (qsizetype k = 0; k < units; ++k) {
        screen.append(decoded[unit + k]);
        byte_of_screen_.push_back(static_cast<int>(byte));
      }
    }
    // Each byte of a sequence maps to its character's start: a 2-byte "é" at screen 5 gives 5 for
    // both bytes.
    for (std::size_t k = 0; k < bytes; ++k) screen_of_byte_[byte + k] = here;
    byte += bytes;
    unit += units;
  }
  // The end entries let a selection reach past the last byte.
  screen_of_byte_[text.size()] = static_cast<int>(screen.size());
  byte_of_screen_.push_back(static_cast<int>(text.size()));

  // setPlainText moves the cursor; quiet_ keeps OnCursorMoved from rewriting the selection fields
  // meanwhile.
  quiet_ = true;
  setPlainText(screen);
  quiet_ = false;
  selection_start_ = 0;
  selection_length_ = 0;
  ShowSelection(0, 0);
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
    // A position outside the table reads its nearest entry, the last being the text's size.
    const auto index = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(screen, 0)), 0,
                                               byte_of_screen_.size() - 1);
    return byte_of_screen_[index];
  };
  selection_start_ = byte_at(cursor.selectionStart());
  // Selecting the newline that stands for CR LF gives length 2: its end maps to the byte after the
  // LF.
  selection_length_ = byte_at(cursor.selectionEnd()) - selection_start_;
}

}  // namespace platform
