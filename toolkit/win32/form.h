// The top-level window that holds the controls, and the event loop that runs it.
//
// Sizes and places are given in twips (1/1440 inch) and become pixels at the window's dpi
// (the logical pixels per inch of its device context): pixels = (twips * dpi + 720) / 1440,
// x with the x dpi, y with the y dpi.
#ifndef TOOLKIT_WIN32_FORM_H_
#define TOOLKIT_WIN32_FORM_H_

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/win32/control.h"

namespace platform {

class Form : public Control {
 public:
  // A top-level window whose client area is width x height twips, fixed: a single border
  // that cannot be resized, minimise and close buttons, no maximise button. Its text is of
  // `points` points in the system's message font. Not shown yet. Without a display the
  // window cannot be made and Handle() is nullptr.
  Form(std::string_view name, std::string_view caption, int width, int height, double points);
  ~Form() override;

  // Names the control and places it by twips relative to its parent's top-left corner.
  void Place(Control* control, std::string_view name, int left, int top, int width, int height);

  void SetCaption(std::string_view caption);
  // The caption as the window shows it, in UTF-8.
  std::string Caption() const;

  // Shows the window, neither minimised nor maximised.
  void Show();

  // Closes the window as the user does: runs Closing() first. False when it is closed
  // already.
  bool Close();

  // The order in which Tab (forwards) and Shift+Tab (backwards) move the keyboard focus.
  void SetFocusOrder(const std::vector<Control*>& order);

  // Moves the focus from control to the next control in the focus order (the previous one
  // when forward is false) that is visible and enabled. True when it moved.
  bool MoveFocus(Control* from, bool forward);

  // Every placed control, one line each in the order placed, after a first line for the
  // form itself: "<name> <parent name> <left> <top> <width> <height>\n" in pixels relative
  // to the parent; the form's line is "<name> - 0 0 <client width> <client height>".
  std::string Layout() const;

  // The placed control of that name; nullptr when none is.
  Control* Find(std::string_view name) const;

  // The window's logical pixels per inch, across and down.
  int DpiX() const { return dpi_x_; }
  int DpiY() const { return dpi_y_; }

  // Twips as pixels across and down at the window's dpi.
  int PixelsX(int twips) const;
  int PixelsY(int twips) const;

  // The font of the form's text, which every control takes unless it sets its own.
  HFONT Font() const { return font_; }

  // Calls tick from the event loop every interval_ms milliseconds until StopTimer; returns
  // the timer's identifier, 0 when no timer could be set.
  UINT_PTR StartTimer(int interval_ms, std::function<void()> tick);
  void StopTimer(UINT_PTR id);

  // Handles the keys that the form itself gives a meaning: Tab along the focus order, and
  // the arrows along it too on a control that does not take them itself (a button). True
  // when message was handled and must not be dispatched.
  bool PreTranslate(const MSG& message);

 protected:
  // Runs once when the window closes: by the user, by Close, or at the end of the session.
  virtual void Closing() {}

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Runs Closing() unless it ran already.
  void RunClosing();

  int dpi_x_ = 96;
  int dpi_y_ = 96;
  HFONT font_ = nullptr;
  bool closing_ran_ = false;
  std::vector<Control*> placed_;
  std::vector<Control*> focus_order_;
  HWND last_focus_ = nullptr;  // the control that had the focus when the form went inactive
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_ = 1;
};

// Makes the program's pixels the screen's own (the process becomes DPI-aware), so that twips
// become the sizes they are meant to be at any scaling rather than a 96-dpi window that the
// system stretches. Call before the first form.
void UseScreenPixels();

// Moves the keyboard focus to control.
void GiveFocus(Control* control);

// From now on the event loop runs signalled whenever handle (a change notification, an
// event) is signalled, until StopWaitingFor(handle); the loop sleeps while neither a message
// nor a handle wakes it. False, with nothing changed, when the loop waits for as many handles
// as it can already.
bool WaitFor(HANDLE handle, std::function<void()> signalled);
void StopWaitingFor(HANDLE handle);

// Runs the events that wait (input, painting, timers, signalled handles) and returns once
// none is left. A quit request that it meets is left for RunEventLoop.
void LetEventsRun();

// Runs events until a quit request (the form posts one when it closes) and returns its exit
// code.
int RunEventLoop();

}  // namespace platform

#endif  // TOOLKIT_WIN32_FORM_H_
