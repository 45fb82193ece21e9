// What a window shows, as a picture.
#ifndef TOOLKIT_WIN32_SCREENSHOT_H_
#define TOOLKIT_WIN32_SCREENSHOT_H_

#include <string>

#include "toolkit/win32/form.h"

namespace platform {

// The form's client area as it stands on screen, every control painted first, as a PNG
// file (toolkit/win32/png.h). "" when the window is not there or cannot be read.
std::string ScreenshotPng(Form& form);

}  // namespace platform

#endif  // TOOLKIT_WIN32_SCREENSHOT_H_
