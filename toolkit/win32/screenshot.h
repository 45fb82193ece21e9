// What a window shows, as a picture.
#ifndef TOOLKIT_WIN32_SCREENSHOT_H_
#define TOOLKIT_WIN32_SCREENSHOT_H_

#include <string>

#include "toolkit/win32/form.h"

namespace platform {

// The form's client area as it stands on screen, once what waits to be painted is painted,
// as a PNG file (toolkit/win32/png.h). "" when the window is not there or cannot be read.
std::string ScreenshotPng(Form& form);

// The pixels of area in the device context source (a window's, the screen's), rows from the
// top, red, green and blue each; "" when they cannot be read.
std::string CaptureRgb(HDC source, const RECT& area);

}  // namespace platform

#endif  // TOOLKIT_WIN32_SCREENSHOT_H_
