#include "toolkit/win32/text_box.h"

#include <algorithm>
#include <optional>

#include "platform/text.h"
#include "platform/win32/wide_text.h"
#include "toolkit/kept_selection.h"
#include "toolkit/utf8.h"

namespace platform {
namespace {

bool IsValidUtf8(std::string_view text) {
  return text.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

// The number of bytes of the character at byte of a text that is not UTF-8, read in the
// system's ANSI code page: two for a lead byte of a double-byte code page, else one. A line
// end or NUL after a lead byte stays what it is rather than become a trail byte.
std::size_t AnsiLength(std::string_view text, std::size_t byte) {
  if (byte + 1 >= text.size() || !IsAnsiLeadByte(static_cast<unsigned char>(text[byte]))) {
    return 1;
  }
  const char trail = text[byte + 1];
  return trail == '\r' || trail == '\n' || trail == '\0' ? 1 : 2;
}

}  // namespace

ScreenMap MapToScreen(std::string_view text) {
  ScreenMap map;
  const bool utf8 = IsValidUtf8(text);
  // A UTF-8 text may open with a byte-order mark, as editors on Windows write it: it marks
  // the encoding and is no part of the text, so it takes no place on the screen.
  const std::size_t mark = utf8 && text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  map.screen.reserve(text.size());
  map.screen_of_byte.assign(text.size() + 1, 0);
  map.byte_of_screen.reserve(text.size() + 1);
  std::size_t byte = mark;
  std::size_t lone_until = 0;
  while (byte < text.size()) {
    const int here = static_cast<int>(map.screen.size());
    std::size_t bytes = LineEndLength(text, byte, lone_until);
    std::wstring shown = L"\r\n";
    if (bytes == 0) {
      const std::string_view character =
          text.substr(byte, utf8 ? SequenceLength(static_cast<unsigned char>(text[byte]))
                                 : AnsiLength(text, byte));
      bytes = character.size();
      // The whole text decides how it is read: a byte pair of a double-byte code page may
      // also be a valid UTF-8 sequence, and is still the code page's character here.
      shown = utf8 ? WideFromBytes(character) : WideFromAnsi(character);
      if (shown.empty() || shown == std::wstring(1, L'\0')) shown = L" ";
    }
    map.screen += shown;
    map.byte_of_screen.insert(map.byte_of_screen.end(), shown.size(), static_cast<int>(byte));
    std::fill_n(map.screen_of_byte.begin() + static_cast<std::ptrdiff_t>(byte), bytes, here);
    byte += bytes;
  }
  map.screen_of_byte[text.size()] = static_cast<int>(map.screen.size());
  map.byte_of_screen.push_back(static_cast<int>(text.size()));
  return map;
}

TextBox::TextBox(Control* parent) : Control(parent), map_(MapToScreen("")) {
  Create(L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
         WS_EX_CLIENTEDGE, L"");
  // No limit but memory on what the box holds.
  ::SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
}

void TextBox::SetText(std::string_view text) {
  text_ = text;
  ++revision_;
  map_ = MapToScreen(text);
  ::SetWindowTextW(Handle(), map_.screen.c_str());
  selection_start_ = 0;
  selection_length_ = 0;
  ShowSelection(0, 0);
}

void TextBox::UpdateText(std::string_view text) {
  if (text == text_) return;
  TakeScreenSelection();
  const ShownLine top = TopLine();
  const std::optional<std::size_t> kept =
      SelectionFoundAgain(text_, text, static_cast<std::size_t>(selection_start_),
                          static_cast<std::size_t>(selection_length_));
  const int length = selection_length_;
  // The box is drawn once, at the place kept, rather than at its top with the new text and
  // then again where the reader was: no jump to see, and one paint instead of three.
  ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  SetText(text);
  if (kept) {
    selection_start_ = static_cast<int>(*kept);
    selection_length_ = length;
    ShowSelection(selection_start_, length, /*into_view=*/false);
  }
  ShowTopLine(top);
  ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

TextBox::ShownLine TextBox::TopLine() const {
  const auto first = static_cast<int>(::SendMessageW(Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
  const auto at = static_cast<std::size_t>(::SendMessageW(Handle(), EM_LINEINDEX, first, 0));
  const std::wstring_view screen = std::wstring_view(map_.screen).substr(0, at);
  // Every line end is one CR LF on the screen, so each one before opens a paragraph.
  int paragraph = 0;
  for (std::size_t end = screen.find(L"\r\n"); end != screen.npos;
       end = screen.find(L"\r\n", end + 2)) {
    ++paragraph;
  }
  const std::size_t opens = screen.rfind(L"\r\n");
  const WPARAM start = opens == screen.npos ? 0 : opens + 2;
  return {paragraph, first - static_cast<int>(::SendMessageW(Handle(), EM_LINEFROMCHAR, start, 0))};
}

void TextBox::ShowTopLine(ShownLine top) {
  std::size_t start = 0;
  for (int paragraph = 0; paragraph < top.block; ++paragraph) {
    const std::size_t end = map_.screen.find(L"\r\n", start);
    if (end == map_.screen.npos) break;
    start = end + 2;
  }
  const std::size_t end = map_.screen.find(L"\r\n", start);
  const auto line_of = [this](std::size_t at) {
    return static_cast<int>(::SendMessageW(Handle(), EM_LINEFROMCHAR, at, 0));
  };
  const int first = line_of(start);
  const int last = end == map_.screen.npos ? line_of(map_.screen.size()) : line_of(end);
  const int line = first + std::clamp(top.line, 0, last - first);
  const auto shown = static_cast<int>(::SendMessageW(Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
  // A line past what the box can scroll to scrolls as far as the text goes.
  ::SendMessageW(Handle(), EM_LINESCROLL, 0, line - shown);
}

namespace {

// UTF-16 text from the screen as UTF-8, each CR LF as one LF.
std::string FromScreen(std::wstring_view screen) {
  std::string text = BytesFromWide(screen);
  std::string joined;
  joined.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    joined += text[at];
  }
  return joined;
}

}  // namespace

std::string TextBox::ShownText() const { return FromScreen(WindowText(Handle())); }

std::string TextBox::ShownSelection() const {
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  const std::wstring text = WindowText(Handle());
  if (start > text.size() || end < start) return std::string();
  return FromScreen(std::wstring_view(text).substr(start, end - start));
}

int TextBox::SelectionStart() const {
  TakeScreenSelection();
  return selection_start_;
}

int TextBox::SelectionLength() const {
  TakeScreenSelection();
  return selection_length_;
}

bool TextBox::SetSelectionStart(int start) {
  if (start < 0 || static_cast<std::size_t>(start) > text_.size()) return false;
  selection_start_ = start;
  selection_length_ = 0;
  ShowSelection(start, 0);
  return true;
}

bool TextBox::SetSelectionLength(int length) {
  TakeScreenSelection();
  if (length < 0 || static_cast<std::size_t>(selection_start_) + static_cast<std::size_t>(length) >
                        text_.size()) {
    return false;
  }
  selection_length_ = length;
  ShowSelection(selection_start_, length);
  return true;
}

void TextBox::ShowSelection(int start, int length, bool into_view) {
  shown_start_ = static_cast<DWORD>(map_.screen_of_byte[static_cast<std::size_t>(start)]);
  shown_end_ = static_cast<DWORD>(map_.screen_of_byte[static_cast<std::size_t>(start + length)]);
  ::SendMessageW(Handle(), EM_SETSEL, shown_start_, shown_end_);
  if (into_view) ::SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

void TextBox::TakeScreenSelection() const {
  if (Handle() == nullptr) return;
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  if (start == shown_start_ && end == shown_end_) return;
  const auto byte_at = [this](DWORD screen) {
    return map_.byte_of_screen[std::min<std::size_t>(screen, map_.byte_of_screen.size() - 1)];
  };
  shown_start_ = start;
  shown_end_ = end;
  selection_start_ = byte_at(start);
  selection_length_ = byte_at(end) - selection_start_;
}

}  // namespace platform
