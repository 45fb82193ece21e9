/*
 * Wraps a Windows LISTBOX created with LBS_SORT, so the control itself places each added item;
 * items are passed in after ScreenText converts them to UTF-16.
 */
#include "toolkit/win32/sorted_list.h"

#include <string>

namespace platform {

SortedList::SortedList(Control* parent) : Control(parent) {
  Create(L"LISTBOX", LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
         WS_EX_CLIENTEDGE, L"");
}

void SortedList::AddItem(std::string_view item) {
  const std::wstring shown = ScreenText(item);
  ::SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

int SortedList::Count() const {
  const LRESULT count = ::SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
  // An LB_ERR reply reads as an empty list.
  return count == LB_ERR ? 0 : static_cast<int>(count);
}

}  // namespace platform
