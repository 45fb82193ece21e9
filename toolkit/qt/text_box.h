// A locked multi-line text box: the user can scroll, select and copy, but not edit.
//
// The box keeps its text exactly as set, as bytes, and counts positions in those bytes,
// the system's characters: CR LF counts as two. On screen the text is decoded (UTF-8 when
// valid, else Latin-1), a UTF-8 byte-order mark at its start takes no place, and each line
// end (CR LF, LF, a lone CR, CRs before CR LF) is one line break, so the box maps its byte
// positions to the screen and back; the selection that the code sets reads back exactly as
// set.
#ifndef TOOLKIT_QT_TEXT_BOX_H_
#define TOOLKIT_QT_TEXT_BOX_H_

#include <QPlainTextEdit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  // An empty box with a vertical scroll bar; Tab moves the focus on.
  explicit TextBox(QWidget* parent = nullptr);

  // Replaces the text; the selection becomes empty at position 0.
  void SetText(std::string_view text);

  // Replaces the text as SetText does, but keeps the reader's place: the same text as shown
  // changes nothing, its selection included. Another text shows from the same first visible
  // line (the same line of the same paragraph, once the new text is laid out), and keeps a
  // selection whose bytes it still holds, where they stand nearest their old place.
  void UpdateText(std::string_view text);

  // The text exactly as last set.
  const std::string& Text() const { return text_; }

  // A number that changes with every SetText, so that a caller can tell whether the text
  // was replaced while it let other work run.
  std::uint64_t Revision() const { return revision_; }

  // Where the selection begins, counted from 0; with no selection, the caret's position.
  int SelectionStart() const { return selection_start_; }

  // The number of characters selected.
  int SelectionLength() const { return selection_length_; }

  // Moves the caret to start and selects nothing. Fails for a start outside 0 to the
  // text's length and leaves the selection as it was.
  bool SetSelectionStart(int start);

  // Selects length characters from the selection start on. Fails for a negative length or
  // one that passes the text's end, and leaves the selection as it was.
  bool SetSelectionLength(int length);

  // What the screen shows: the whole text, and the part of it selected, as UTF-8 with each
  // line break as one LF.
  std::string ShownText() const;
  std::string ShownSelection() const;

 private:
  // The first line that the box shows: its paragraph (block), and the wrapped line in it.
  struct ShownLine {
    int block;
    int line;
  };
  ShownLine TopLine() const;
  // Scrolls so that top is the first line shown, or the nearest line that the text has.
  void ShowTopLine(ShownLine top);
  // Shows the byte range [start, start + length) as the screen's selection.
  void ShowSelection(int start, int length);
  // Takes the selection that the user made on screen.
  void OnCursorMoved();

  std::string text_;
  std::uint64_t revision_ = 0;
  int selection_start_ = 0;
  int selection_length_ = 0;
  // Byte position → screen position, and screen position → byte position, each with one
  // entry past the end.
  std::vector<int> screen_of_byte_;
  std::vector<int> byte_of_screen_;
  bool quiet_ = false;  // true while the code moves the screen's cursor
};

}  // namespace platform

#endif  // TOOLKIT_QT_TEXT_BOX_H_
