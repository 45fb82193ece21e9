// The window's controls in their places, and its start-up and shutdown.
#include "window/window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <string>
#include <vector>

#include "data/databank.h"
#include "file/entry_files.h"
#include "platform/environment.h"
#include "status/status.h"
#include "toolkit/qt/check_box.h"
#include "toolkit/qt/command_button.h"
#include "toolkit/qt/file_list.h"
#include "toolkit/qt/file_watch.h"
#include "toolkit/qt/filled_rectangle.h"
#include "toolkit/qt/frame.h"
#include "toolkit/qt/label.h"
#include "toolkit/qt/option_buttons.h"
#include "toolkit/qt/text_box.h"
#include "window/notices.h"

namespace window {
namespace {

constexpr int kTwipsPerInch = 1440;

// Milliseconds between two refreshes at most; short enough that a change shows within half
// a second.
constexpr int kRefreshInterval = 200;

// Twips at dpi dots per inch, to the nearest whole pixel.
int Pixels(int twips, int dpi) { return (twips * dpi + kTwipsPerInch / 2) / kTwipsPerInch; }

platform::Frame* NewFrame(const char* name, const char* title, QWidget* parent) {
  auto* frame = new platform::Frame(QString::fromLatin1(title), parent);
  frame->setObjectName(QString::fromLatin1(name));
  return frame;
}

template <typename Control>
Control* Named(Control* control, const QString& name) {
  control->setObjectName(name);
  return control;
}

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Window"));
  setWindowTitle(QStringLiteral("Pathwarden"));
  // A fixed single border: the size cannot change and there is no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(Pixels(9696, logicalDpiX()), Pixels(5232, logicalDpiY()));
  // The places and sizes fit texts of 8 points, the classic size for dialog text; the
  // family stays the toolkit's own.
  QFont text_font = font();
  text_font.setPointSizeF(8);
  setFont(text_font);
  BuildControls();
  SetFocusOrder();
  // A burst of changes by another program costs at most one refresh per interval.
  file_watch_ = new platform::FileWatch(kRefreshInterval, this);
  connect(file_watch_, &platform::FileWatch::Changed, this, &Window::Refresh);
}

void Window::Place(QWidget* control, int left, int top, int width, int height) const {
  const int x_dpi = logicalDpiX();
  const int y_dpi = logicalDpiY();
  control->setGeometry(Pixels(left, x_dpi), Pixels(top, y_dpi), Pixels(width, x_dpi),
                       Pixels(height, y_dpi));
}

void Window::BuildControls() {
  frame2_ = NewFrame("Frame2", "Current projects loaded", this);
  Place(frame2_, 0, 0, 9612, 1212);
  project_list_ = Named(new platform::FileList(frame2_), QStringLiteral("ProjectList"));
  project_list_->SetPattern(kProjectPattern);
  Place(project_list_, 120, 240, 9372, 840);

  frame1_ = NewFrame("Frame1", "General project overview", this);
  Place(frame1_, 0, 1320, 5172, 1812);
  over_point_ = new platform::OptionButtonArray(kRows, frame1_);
  over_point_->setObjectName(QStringLiteral("OverPoint"));
  for (int row = 0; row < kRows; ++row) {
    over_check_[row] =
        Named(new platform::CheckBox(frame1_), QStringLiteral("OverCheck%1").arg(row));
    Place(over_check_[row], 120, 240 + 360 * row, 252, 372);
    Named(over_point_->Button(row), QStringLiteral("OverPoint%1").arg(row));
    Place(over_point_->Button(row), 360, 240 + 360 * row, 3972, 372);
  }
  over_up_ =
      Named(new platform::CommandButton(QStringLiteral("Up"), frame1_), QStringLiteral("OverUp"));
  Place(over_up_, 4440, 240, 612, 372);
  shape1_ = Named(new platform::FilledRectangle(QColor(224, 224, 224), frame1_),
                  QStringLiteral("Shape1"));
  Place(shape1_, 4440, 600, 612, 732);
  over_down_ = Named(new platform::CommandButton(QStringLiteral("Down"), frame1_),
                     QStringLiteral("OverDown"));
  Place(over_down_, 4440, 1320, 612, 372);

  frame3_ = NewFrame("Frame3", "Current project status", this);
  Place(frame3_, 0, 3240, 5172, 1932);
  project_status_ = Named(new platform::TextBox(frame3_), QStringLiteral("ProjectStatus"));
  Place(project_status_, 120, 240, 4932, 1572);

  frame4_ = NewFrame("Frame4", "Applications", this);
  Place(frame4_, 5280, 1320, 4332, 3852);
  app_list_ = Named(new platform::FileList(frame4_), QStringLiteral("AppList"));
  app_list_->SetPattern("*.app");
  Place(app_list_, 120, 240, 4092, 1032);
  up_to_date_ = Named(new platform::Label(frame4_), QStringLiteral("UpToDate"));
  up_to_date_->SetCaption(" UPDATE REQUIRED");
  up_to_date_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QFont bold(QStringLiteral("MS Sans Serif"));
  bold.setPointSizeF(7.8);
  bold.setBold(true);
  up_to_date_->setFont(bold);
  Place(up_to_date_, 2040, 1320, 2172, 252);
  label1_ = Named(new platform::Label(frame4_), QStringLiteral("Label1"));
  label1_->SetCaption("Current application status:");
  Place(label1_, 120, 1440, 2292, 252);
  app_status_ = Named(new platform::TextBox(frame4_), QStringLiteral("AppStatus"));
  Place(app_status_, 240, 1680, 3972, 1092);
  label2_ = Named(new platform::Label(frame4_), QStringLiteral("Label2"));
  label2_->SetCaption("Documentation:");
  Place(label2_, 120, 2880, 2412, 252);
  doc_list_ = Named(new QListWidget(frame4_), QStringLiteral("DocList"));
  doc_list_->setSortingEnabled(true);
  Place(doc_list_, 240, 3120, 3972, 624);

  connect(project_list_, &platform::FileList::Click, this, &Window::ProjectListClick);
  connect(over_up_, &platform::CommandButton::clicked, this, &Window::OverUpClick);
  connect(over_down_, &platform::CommandButton::clicked, this, &Window::OverDownClick);
  connect(over_point_, &platform::OptionButtonArray::Click, this, &Window::OverPointClick);
  connect(app_list_, &platform::FileList::Click, this, &Window::AppListClick);
}

void Window::SetFocusOrder() {
  std::vector<QWidget*> order = {project_status_};
  for (int row = 0; row < kRows; ++row) order.push_back(over_point_->Button(row));
  for (int row = 0; row < kRows; ++row) order.push_back(over_check_[row]);
  order.insert(order.end(),
               {app_status_, doc_list_, project_list_, app_list_, over_down_, over_up_});
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void Window::Load() {
  Data::InitDatabank();
  File::InitEntryFiles();
  STATUS::InitStatus();
  project_list_->SetDirectory(platform::ProgramDirectory());
  STATUS::RegisterLogin(kApplicationName);
  STATUS::SetStatusValue(kApplicationName, "ID", kIdentification);
  setWindowTitle(
      QString::fromLatin1(kIdentification.data(), static_cast<qsizetype>(kIdentification.size())));
  show();
  // The window is painted before any project data is read.
  QCoreApplication::processEvents();
  SelectFirstProject();
  setWindowState(windowState() &
                 ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void Window::Unload() {
  file_watch_->Watch({}, {});
  STATUS::RegisterLogout(kApplicationName);
}

void Window::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

}  // namespace window
