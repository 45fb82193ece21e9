// Every control of the Qt toolkit; see toolkit/controls.h.
#ifndef TOOLKIT_QT_CONTROLS_H_
#define TOOLKIT_QT_CONTROLS_H_

#include "toolkit/qt/check_box.h"
#include "toolkit/qt/command_button.h"
#include "toolkit/qt/file_list.h"
#include "toolkit/qt/file_watch.h"
#include "toolkit/qt/filled_rectangle.h"
#include "toolkit/qt/form.h"
#include "toolkit/qt/frame.h"
#include "toolkit/qt/label.h"
#include "toolkit/qt/option_buttons.h"
#include "toolkit/qt/sorted_list.h"
#include "toolkit/qt/text_box.h"

#endif  // TOOLKIT_QT_CONTROLS_H_
