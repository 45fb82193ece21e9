/*
 * Reads what a window shows and encodes it as PNG. ScreenshotPng first paints what is pending. It
 * then hands the window's device context and client rectangle to CaptureRgb. CaptureRgb copies the
 * area into a top-down 24-bit DIB section through a memory DC. It then turns the padded
 * blue-green-red rows into tight red-green-blue rows for EncodePng. The DIB section and memory DC
 * are deleted whenever they were made, and the window's DC is released after the capture.
 */
#include "toolkit/win32/screenshot.h"

#include "toolkit/win32/png.h"

namespace platform {

std::string CaptureRgb(HDC source, const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return std::string();
  // A top-down 24-bit DIB: rows of blue, green, red, each padded to 4 bytes.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so the first row in bits is the area's top row, as
  // EncodePng expects.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory_dc = ::CreateCompatibleDC(source);
  HBITMAP bitmap = ::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (memory_dc != nullptr && bitmap != nullptr) {
    // BitBlt can draw into the bitmap only while it is selected into the memory DC; the old object
    // is put back before the DC is deleted.
    HGDIOBJ old = ::SelectObject(memory_dc, bitmap);
    copied = ::BitBlt(memory_dc, 0, 0, width, height, source, area.left, area.top,
                      SRCCOPY | CAPTUREBLT) != 0;
    ::GdiFlush();
    ::SelectObject(memory_dc, old);
  }
  std::string rgb;
  if (copied) {
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to a
    // stride of 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const auto* pixels = static_cast<const unsigned char*>(bits);
    rgb.reserve(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = pixels + stride * static_cast<std::size_t>(y);
      for (int x = 0; x < width; ++x) {
        // Each pixel is stored blue, green, red, so its three bytes are read back to front.
        rgb += static_cast<char>(row[3 * x + 2]);
        rgb += static_cast<char>(row[3 * x + 1]);
        rgb += static_cast<char>(row[3 * x]);
      }
    }
  }
  if (bitmap != nullptr) ::DeleteObject(bitmap);
  if (memory_dc != nullptr) ::DeleteDC(memory_dc);
  return rgb;
}

std::string ScreenshotPng(Form& form) {
  HWND window = form.Handle();
  if (window == nullptr) return std::string();
  // What waits to be painted is painted first; what shows is taken as it stands.
  ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT client = {};
  ::GetClientRect(window, &client);
  HDC window_dc = ::GetDC(window);
  const std::string rgb = CaptureRgb(window_dc, client);
  ::ReleaseDC(window, window_dc);
  // GetClientRect gives a left and top of 0, so right and bottom are the width and height that
  // CaptureRgb used.
  return rgb.empty() ? std::string() : EncodePng(client.right, client.bottom, rgb);
}

}  // namespace platform
