/*
 * Builds the fixed-size window and places each control by twips, turned into pixels through the
 * window's logical dpi. It records placed controls so that Layout and Find walk them in placement
 * order. Layout gives the form's line first.
 */
#include "toolkit/qt/form.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "toolkit/layout.h"
#include "toolkit/qt/display_text.h"

namespace platform {
namespace {

// The layout line of a widget named name in parent, where rect places it.
std::string PlacedLine(const QString& name, const QString& parent, const QRect& rect) {
  return LayoutLine(name.toStdString(), parent.toStdString(), rect.x(), rect.y(), rect.width(),
                    rect.height());
}

}  // namespace

Form::Form(std::string_view name, std::string_view caption, int width, int height, double points) {
  setObjectName(QString::fromStdString(std::string(name)));
  SetCaption(caption);
  // With CustomizeWindowHint only the listed buttons appear, so the title bar has no maximise
  // button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // For example, 4800 twips at 96 dpi give (460800 + 720) / 1440 = 320 pixels.
  setFixedSize(Pixels(width, logicalDpiX()), Pixels(height, logicalDpiY()));
  QFont text_font = font();
  text_font.setPointSizeF(points);
  setFont(text_font);
}

void Form::Place(Control* control, std::string_view name, int left, int top, int width,
                 int height) {
  control->setObjectName(QString::fromStdString(std::string(name)));
  const int x_dpi = logicalDpiX();
  const int y_dpi = logicalDpiY();
  control->setGeometry(Pixels(left, x_dpi), Pixels(top, y_dpi), Pixels(width, x_dpi),
                       Pixels(height, y_dpi));
  placed_.push_back(control);
}

void Form::SetCaption(std::string_view caption) { setWindowTitle(DisplayText(caption)); }

void Form::Show() {
  show();
  // Clears the minimised, maximised and full-screen bits and keeps any others.
  setWindowState(windowState() &
                 ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void Form::SetFocusOrder(const std::vector<Control*>& order) {
  // Each pair links one control to the next; an order of fewer than two controls sets nothing.
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

std::string Form::Layout() const {
  std::string layout = PlacedLine(objectName(), QStringLiteral("-"), QRect(QPoint(), size()));
  for (const Control* control : placed_) {
    // Each placed control needs a parent here; geometry is relative to it, so a control inside a
    // frame reports the frame's name and coordinates within it.
    layout += PlacedLine(control->objectName(), control->parentWidget()->objectName(),
                         control->geometry());
  }
  return layout;
}

Control* Form::Find(std::string_view name) const {
  const QString wanted = QString::fromStdString(std::string(name));
  for (Control* control : placed_) {
    if (control->objectName() == wanted) return control;
  }
  return nullptr;
}

void Form::closeEvent(QCloseEvent* event) {
  Closing();
  event->accept();
}

void LetEventsRun() { QCoreApplication::processEvents(); }

void GiveFocus(Control* control) { control->setFocus(); }

}  // namespace platform
