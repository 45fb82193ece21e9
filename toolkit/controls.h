// The controls that the window is built from, from the toolkit of the platform: the Win32
// API on Windows, Qt elsewhere. Both toolkits offer the same classes with the same
// operations in namespace platform, so the window's code is one for both.
#ifndef TOOLKIT_CONTROLS_H_
#define TOOLKIT_CONTROLS_H_

#if defined(_WIN32)
#include "toolkit/win32/controls.h"
#else
#include "toolkit/qt/controls.h"
#endif

#endif  // TOOLKIT_CONTROLS_H_
