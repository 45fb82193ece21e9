#include "toolkit/win32/frame.h"

namespace platform {
namespace {

// Where the title begins, and the room left free on each side of it, in pixels.
constexpr int kTitleIndent = 6;
constexpr int kTitleRoom = 2;

}  // namespace

Frame::Frame(std::string_view title, Control* parent) : Control(parent), title_(title) {
  // Its children clip its painting; Tab and the arrows step into them.
  CreateOwnClass(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, ScreenText(title));
}

LRESULT Frame::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // The border follows the whole size.
      ::InvalidateRect(Handle(), nullptr, TRUE);
      break;
    default:
      break;
  }
  return Control::HandleMessage(message, wparam, lparam);
}

void Frame::Paint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(Handle(), &paint);
  HGDIOBJ old_font = ::SelectObject(dc, FormFont());
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  RECT client = {};
  ::GetClientRect(Handle(), &client);
  RECT border = client;
  border.top += metrics.tmHeight / 2;
  ::DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);

  const std::wstring title = ScreenText(title_);
  SIZE extent = {};
  ::GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent);
  RECT title_rect = {kTitleIndent, 0, kTitleIndent + extent.cx + 2 * kTitleRoom, metrics.tmHeight};
  ::FillRect(dc, &title_rect, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  RECT text_rect = title_rect;
  text_rect.left += kTitleRoom;
  ::DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text_rect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old_font);
  ::EndPaint(Handle(), &paint);
}

}  // namespace platform
