// A locked multi-line text box: the user can scroll, select and copy, but not edit.
//
// The box keeps its text exactly as set, as bytes, and counts positions in those bytes,
// the system's characters: CR LF counts as two. On screen the text is UTF-16 (UTF-8 when
// the bytes are valid UTF-8, else the system's ANSI code page), a UTF-8 byte-order mark at
// its start takes no place, and each line end (CR LF, LF, a lone CR, CRs before CR LF) is
// one line break, which the edit control holds as CR LF. The box maps its byte positions to
// the screen's UTF-16 positions and back; the selection that the code sets reads back
// exactly as set.
#ifndef TOOLKIT_WIN32_TEXT_BOX_H_
#define TOOLKIT_WIN32_TEXT_BOX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/win32/control.h"

namespace platform {

// How a text's bytes stand on the screen of a text box.
struct ScreenMap {
  std::wstring screen;              // the text as the box shows it
  std::vector<int> screen_of_byte;  // byte position -> screen position, one past the end too
  std::vector<int> byte_of_screen;  // screen position -> byte position, one past the end too
};

// The screen form of text and the positions' mapping, as described above. A NUL shows as a
// space, which the edit control cannot hold.
ScreenMap MapToScreen(std::string_view text);

class TextBox : public Control {
 public:
  // An empty box with a vertical scroll bar.
  explicit TextBox(Control* parent);

  // Replaces the text; the selection becomes empty at position 0.
  void SetText(std::string_view text);

  // Replaces the text as SetText does, but keeps the reader's place: the same text as shown
  // changes nothing, its selection included. Another text shows from the same first visible
  // line (the same line of the same paragraph), and keeps a selection whose bytes it still
  // holds, where they stand nearest their old place.
  void UpdateText(std::string_view text);

  // The text exactly as last set.
  const std::string& Text() const { return text_; }

  // A number that changes with every SetText, so that a caller can tell whether the text
  // was replaced while it let other work run.
  std::uint64_t Revision() const { return revision_; }

  // Where the selection begins, counted from 0; with no selection, the caret's position.
  int SelectionStart() const;

  // The number of characters selected.
  int SelectionLength() const;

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
  // The first line that the box shows: its paragraph, and the wrapped line in it.
  struct ShownLine {
    int block;
    int line;
  };
  ShownLine TopLine() const;
  // Scrolls so that top is the first line shown, or the nearest line that the text has.
  void ShowTopLine(ShownLine top);
  // Shows the byte range [start, start + length) as the screen's selection, scrolled into
  // view unless into_view is false.
  void ShowSelection(int start, int length, bool into_view = true);
  // Takes the selection that the user made on screen, when it is not the one last shown.
  void TakeScreenSelection() const;

  std::string text_;
  std::uint64_t revision_ = 0;
  ScreenMap map_;
  mutable int selection_start_ = 0;
  mutable int selection_length_ = 0;
  // The screen's selection as last shown or taken, in UTF-16 positions.
  mutable DWORD shown_start_ = 0;
  mutable DWORD shown_end_ = 0;
};

}  // namespace platform

#endif  // TOOLKIT_WIN32_TEXT_BOX_H_
