/*
 * Paints a borderless child window in one solid colour: the constructor turns the colour into a
 * brush, each WM_PAINT fills the client area with it, and the destructor destroys the window
 * before deleting the brush.
 */
#include "toolkit/win32/filled_rectangle.h"

namespace platform {

FilledRectangle::FilledRectangle(Colour fill, Control* parent)
    : Control(parent),
      fill_(fill),
      brush_(::CreateSolidBrush(RGB(fill.red, fill.green, fill.blue))) {
  CreateOwnClass(WS_CHILD | WS_VISIBLE, 0, L"");
}

FilledRectangle::~FilledRectangle() {
  // The window goes before the brush that paints it.
  if (Handle() != nullptr) ::DestroyWindow(Handle());
  ::DeleteObject(brush_);
}

LRESULT FilledRectangle::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(Handle(), &paint);
      // The whole client rectangle is filled rather than paint.rcPaint; BeginPaint's clipping
      // keeps drawing inside the invalid part.
      RECT client = {};
      ::GetClientRect(Handle(), &client);
      ::FillRect(dc, &client, brush_);
      ::EndPaint(Handle(), &paint);
      return 0;
    }
    default:
      return Control::HandleMessage(message, wparam, lparam);
  }
}

}  // namespace platform
