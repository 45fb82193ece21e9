// Every control of the Win32 toolkit, for the window to include at once.
#ifndef TOOLKIT_WIN32_CONTROLS_H_
#define TOOLKIT_WIN32_CONTROLS_H_

#include "toolkit/colour.h"
#include "toolkit/win32/check_box.h"
#include "toolkit/win32/command_button.h"
#include "toolkit/win32/control.h"
#include "toolkit/win32/file_list.h"
#include "toolkit/win32/file_watch.h"
#include "toolkit/win32/filled_rectangle.h"
#include "toolkit/win32/form.h"
#include "toolkit/win32/frame.h"
#include "toolkit/win32/label.h"
#include "toolkit/win32/option_buttons.h"
#include "toolkit/win32/sorted_list.h"
#include "toolkit/win32/text_box.h"

#endif  // TOOLKIT_WIN32_CONTROLS_H_
