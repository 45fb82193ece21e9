// minimal_window.exe: the least that a Win32 program which shows a window does from its start
// to its end, for the start-up benchmark to run pathwarden.exe beside under Wine: it shows a
// window of pathwarden's client size with one static label, lets it paint, prints where the
// window stands, and closes.
#include <windows.h>

#include <cstdio>

namespace {

LRESULT CALLBACK FormProcedure(HWND form, UINT message, WPARAM w, LPARAM l) {
  return ::DefWindowProcW(form, message, w, l);
}

}  // namespace

int main() {
  ::SetProcessDPIAware();
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW type = {};
  type.lpfnWndProc = FormProcedure;
  type.hInstance = instance;
  type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  type.lpszClassName = L"MinimalWindow";
  ::RegisterClassW(&type);
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT outer = {0, 0, 646, 349};
  ::AdjustWindowRect(&outer, style, FALSE);
  const HWND form = ::CreateWindowExW(
      0, type.lpszClassName, L"Minimal", style, CW_USEDEFAULT, CW_USEDEFAULT,
      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  if (form == nullptr) return 1;
  ::CreateWindowExW(0, L"STATIC", L"Projects", WS_CHILD | WS_VISIBLE, 8, 8, 120, 16, form, nullptr,
                    instance, nullptr);
  ::ShowWindow(form, SW_SHOWNORMAL);
  ::UpdateWindow(form);
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  RECT client;
  ::GetClientRect(form, &client);
  std::printf("form 0 0 %ld %ld\n", client.right, client.bottom);
  ::DestroyWindow(form);
  return 0;
}
