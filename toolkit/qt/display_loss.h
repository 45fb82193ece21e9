// The end of the connection to the display. When the display server goes away, Qt's
// platform plugin reports that its connection broke and ends the process at once (with
// exit(1) on X11), before the event loop runs again. This hook catches that report, lets
// the program record what it must, and ends it with its own exit status instead.
#ifndef TOOLKIT_QT_DISPLAY_LOSS_H_
#define TOOLKIT_QT_DISPLAY_LOSS_H_

#include <functional>

namespace platform {

// The exit status of a program whose display went away: EX_UNAVAILABLE of sysexits.h.
inline constexpr int kDisplayLostStatus = 69;

// From now on, when the toolkit reports that the connection to the display broke, runs
// on_lost once and ends the program with kDisplayLostStatus. Every message, that one
// included, still goes to the handler that was installed before. A later call replaces the
// action; an empty one (once what it recorded has been recorded anyway) only ends the
// program. Runs on the thread that reports the loss, the GUI thread on X11.
void OnDisplayLost(std::function<void()> on_lost);

}  // namespace platform

#endif  // TOOLKIT_QT_DISPLAY_LOSS_H_
