// A form: the program's top-level window, of a fixed size, that places its controls by
// twips (1/1440 inch) and turns them into pixels by its dpi.
#ifndef TOOLKIT_QT_FORM_H_
#define TOOLKIT_QT_FORM_H_

#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

class QCloseEvent;

namespace platform {

// Every control is a widget; a control's parent is the form or a frame.
using Control = QWidget;

class Form : public QWidget {
 public:
  // A window named name whose client area is width by height twips and cannot be resized:
  // a fixed single border, minimise and close buttons, no maximise button. Its texts are of
  // points points in the toolkit's own family. Nothing shows before Show.
  Form(std::string_view name, std::string_view caption, int width, int height, double points);

  // Names control and places it by twips, relative to its parent's top-left corner.
  void Place(Control* control, std::string_view name, int left, int top, int width, int height);

  void SetCaption(std::string_view caption);

  // Shows the window, neither minimised nor maximised.
  void Show();

  // Closes the window as the user does, Closing included; true once it has closed.
  bool Close() { return close(); }

  // Tab moves the focus through the controls in this order.
  void SetFocusOrder(const std::vector<Control*>& order);

  // Every placed control, one line each in the order placed, after a first line for the
  // form: "<name> <parent's name> <left> <top> <width> <height>" in pixels, relative to the
  // parent; the form's own line has "-" for its parent and gives its client area.
  std::string Layout() const;

  // The placed control of that name; nullptr when none is.
  Control* Find(std::string_view name) const;

 protected:
  // Runs once as the window closes, whoever closes it; the close always goes on.
  virtual void Closing() {}

  void closeEvent(QCloseEvent* event) override;

 private:
  std::vector<Control*> placed_;
};

// Runs the events that are pending, and returns.
void LetEventsRun();

// Moves the keyboard focus to control.
void GiveFocus(Control* control);

}  // namespace platform

#endif  // TOOLKIT_QT_FORM_H_
