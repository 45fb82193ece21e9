#include "toolkit/win32/file_list.h"

#include <algorithm>
#include <optional>

#include "platform/files.h"

namespace platform {
namespace {

// The focus frame's width in pixels.
constexpr int kFocusWidth = 2;

}  // namespace

FileList::FileList(Control* parent) : Control(parent) {
  // Items stay in the order added (ListFiles's); every height, no partial rows hidden.
  Create(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
         L"");
}

bool FileList::SetDirectory(std::string_view directory) {
  std::optional<std::vector<std::string>> names = ListFiles(directory, pattern_);
  if (!names) return false;
  if (directory == directory_ && *names == names_) return true;
  ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
  for (const std::string& name : *names) {
    ::SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ScreenText(name).c_str()));
  }
  ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(Handle(), nullptr, TRUE);
  names_ = std::move(*names);
  directory_ = directory;
  last_index_ = -1;
  return true;
}

void FileList::Clear() {
  ::SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
  names_.clear();
  directory_.clear();
  last_index_ = -1;
}

int FileList::SelectedIndex() const {
  const LRESULT index = ::SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
  return index == LB_ERR || index >= static_cast<LRESULT>(names_.size()) ? -1
                                                                         : static_cast<int>(index);
}

std::string FileList::SelectedFileName() const {
  const int index = SelectedIndex();
  return index < 0 ? std::string() : names_[static_cast<std::size_t>(index)];
}

bool FileList::SelectItem(int index) {
  if (index < 0 || index >= static_cast<int>(names_.size())) return false;
  ShowSelected(index);
  Click();
  return true;
}

bool FileList::Reselect(std::string_view name) {
  const auto found = std::find(names_.begin(), names_.end(), name);
  const int index = found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
  // A selection made again repaints the whole list.
  if (index != SelectedIndex()) ShowSelected(index);
  return index >= 0;
}

void FileList::ShowSelected(int index) {
  // LB_SETCURSEL sends no notification.
  ::SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  last_index_ = SelectedIndex();
}

LRESULT FileList::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      const LRESULT result = Control::HandleMessage(message, wparam, lparam);
      PaintFocusFrame();
      return result;
    }
    case WM_MOUSEMOVE:
      if ((wparam & MK_LBUTTON) == 0) break;
      [[fallthrough]];  // a drag moves the current item
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYDOWN:
    case LB_SETCURSEL:
      // The current item or the focus may move: the frame is drawn anew where it belongs.
      ::InvalidateRect(Handle(), nullptr, FALSE);
      break;
    default:
      break;
  }
  if (message == WM_LBUTTONUP) {
    // The list box reports the selection again when the button comes up; the press has
    // raised the click for its item already. A drag with the button down moved the
    // selection silently, so an item other than the pressed one is the user's choice now.
    quiet_ = true;
    const LRESULT result = Control::HandleMessage(message, wparam, lparam);
    quiet_ = false;
    const int index = SelectedIndex();
    if (index >= 0 && index != last_index_) {
      last_index_ = index;
      Click();
    }
    return result;
  }
  if (message != WM_LBUTTONDOWN) return Control::HandleMessage(message, wparam, lparam);
  quiet_ = true;
  const LRESULT result = Control::HandleMessage(message, wparam, lparam);
  quiet_ = false;
  // A press on the item that is already selected changes no selection, yet it is the user's
  // click on that item all the same: an application updated since can be looked at again.
  const LRESULT hit = ::SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, lparam);
  const bool on_item = HIWORD(hit) == 0;
  const int index = SelectedIndex();
  if (index >= 0 && ((on_item && static_cast<int>(LOWORD(hit)) == index) || index != last_index_)) {
    last_index_ = index;
    Click();
  }
  return result;
}

void FileList::PaintFocusFrame() {
  if (!HasFocus()) return;
  RECT marked = {};
  const LRESULT current = ::SendMessageW(Handle(), LB_GETCARETINDEX, 0, 0);
  if (names_.empty() || current == LB_ERR ||
      ::SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(current),
                     reinterpret_cast<LPARAM>(&marked)) == LB_ERR) {
    ::GetClientRect(Handle(), &marked);
  }
  // The style's own mark is a faint dotted line; this one is seen at a glance: the
  // selection's colour, darker.
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  HBRUSH brush =
      ::CreateSolidBrush(RGB(GetRValue(highlight) * 10 / 16, GetGValue(highlight) * 10 / 16,
                             GetBValue(highlight) * 10 / 16));
  HDC dc = ::GetDC(Handle());
  for (int inset = 0; inset < kFocusWidth; ++inset) {
    RECT ring = {marked.left + inset, marked.top + inset, marked.right - inset,
                 marked.bottom - inset};
    ::FrameRect(dc, &ring, brush);
  }
  ::ReleaseDC(Handle(), dc);
  ::DeleteObject(brush);
}

void FileList::OnCommand(WORD code) {
  // The user's choice by keyboard, or by dragging with the button down; the code's own
  // selections raise the click in SelectItem, and a refill or a deselection raises none.
  if (code != LBN_SELCHANGE || quiet_) return;
  const int index = SelectedIndex();
  if (index < 0 || index == last_index_) return;
  last_index_ = index;
  Click();
}

void FileList::Click() {
  if (on_click_) on_click_();
}

}  // namespace platform
