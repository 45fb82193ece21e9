// The window's controls in their places, and its start-up and shutdown.
#include "window/window.h"

#include <string>
#include <vector>

#include "data/databank.h"
#include "file/entry_files.h"
#include "platform/environment.h"
#include "status/status.h"
#include "window/notices.h"

namespace window {
namespace {

// The client area in twips, fixed.
constexpr int kWidth = 9696;
constexpr int kHeight = 5232;

// The places and sizes fit texts of 8 points, the classic size for dialog text; the family
// stays the toolkit's own.
constexpr double kTextPoints = 8;

// Milliseconds between two refreshes at most; short enough that a change shows within half
// a second.
constexpr int kRefreshInterval = 200;

// The filled rectangle between Up and Down.
constexpr platform::Colour kShapeColour = {224, 224, 224};

// The name of row's control: "OverCheck" and 2 give "OverCheck2".
std::string RowName(std::string_view control, int row) {
  return std::string(control) + static_cast<char>('0' + row);
}

}  // namespace

Window::Window() : Form("Window", "Pathwarden", kWidth, kHeight, kTextPoints) {
  BuildControls();
  SetFocusOrder();
  // A burst of changes by another program costs at most one refresh per interval.
  file_watch_ = new platform::FileWatch(kRefreshInterval, this);
  ConnectHandlers();
}

void Window::BuildControls() {
  frame2_ = new platform::Frame("Current projects loaded", this);
  Place(frame2_, "Frame2", 0, 0, 9612, 1212);
  project_list_ = new platform::FileList(frame2_);
  project_list_->SetPattern(kProjectPattern);
  Place(project_list_, "ProjectList", 120, 240, 9372, 840);

  frame1_ = new platform::Frame("General project overview", this);
  Place(frame1_, "Frame1", 0, 1320, 5172, 1812);
  over_point_ = new platform::OptionButtonArray(kRows, frame1_);
  for (int row = 0; row < kRows; ++row) {
    over_check_[row] = new platform::CheckBox(frame1_);
    Place(over_check_[row], RowName("OverCheck", row), 120, 240 + 360 * row, 252, 372);
    Place(over_point_->Button(row), RowName("OverPoint", row), 360, 240 + 360 * row, 3972, 372);
  }
  over_up_ = new platform::CommandButton("Up", frame1_);
  Place(over_up_, "OverUp", 4440, 240, 612, 372);
  shape1_ = new platform::FilledRectangle(kShapeColour, frame1_);
  Place(shape1_, "Shape1", 4440, 600, 612, 732);
  over_down_ = new platform::CommandButton("Down", frame1_);
  Place(over_down_, "OverDown", 4440, 1320, 612, 372);

  frame3_ = new platform::Frame("Current project status", this);
  Place(frame3_, "Frame3", 0, 3240, 5172, 1932);
  project_status_ = new platform::TextBox(frame3_);
  Place(project_status_, "ProjectStatus", 120, 240, 4932, 1572);

  frame4_ = new platform::Frame("Applications", this);
  Place(frame4_, "Frame4", 5280, 1320, 4332, 3852);
  app_list_ = new platform::FileList(frame4_);
  app_list_->SetPattern("*.app");
  Place(app_list_, "AppList", 120, 240, 4092, 1032);
  up_to_date_ = new platform::Label(frame4_);
  up_to_date_->SetCaption(" UPDATE REQUIRED");
  up_to_date_->AlignRight();
  up_to_date_->SetFont("MS Sans Serif", 7.8, true);
  Place(up_to_date_, "UpToDate", 2040, 1320, 2172, 252);
  label1_ = new platform::Label(frame4_);
  label1_->SetCaption("Current application status:");
  Place(label1_, "Label1", 120, 1440, 2292, 252);
  app_status_ = new platform::TextBox(frame4_);
  Place(app_status_, "AppStatus", 240, 1680, 3972, 1092);
  label2_ = new platform::Label(frame4_);
  label2_->SetCaption("Documentation:");
  Place(label2_, "Label2", 120, 2880, 2412, 252);
  doc_list_ = new platform::SortedList(frame4_);
  Place(doc_list_, "DocList", 240, 3120, 3972, 624);
}

void Window::ConnectHandlers() {
  project_list_->OnClick([this] { ProjectListClick(); });
  over_up_->OnClick([this] { OverUpClick(); });
  over_down_->OnClick([this] { OverDownClick(); });
  over_point_->OnClick([this](int index) { OverPointClick(index); });
  app_list_->OnClick([this] { AppListClick(); });
  file_watch_->OnChange([this] { Refresh(); });
}

void Window::SetFocusOrder() {
  std::vector<platform::Control*> order = {project_status_};
  for (int row = 0; row < kRows; ++row) order.push_back(over_point_->Button(row));
  for (int row = 0; row < kRows; ++row) order.push_back(over_check_[row]);
  order.insert(order.end(),
               {app_status_, doc_list_, project_list_, app_list_, over_down_, over_up_});
  Form::SetFocusOrder(order);
}

void Window::Load() {
  Data::InitDatabank();
  File::InitEntryFiles();
  STATUS::InitStatus();
  project_list_->SetDirectory(platform::ProgramDirectory());
  // The start and the identification string, in one write of the status databank.
  const STATUS::StatusValue identification[] = {{"ID", kIdentification}};
  STATUS::RegisterLogin(kApplicationName, identification);
  SetCaption(kIdentification);
  Show();
  // The window is painted before any project data is read.
  platform::LetEventsRun();
  SelectFirstProject();
  // Start-up ends with the window neither minimised nor maximised, whatever happened to it
  // while the first project was read.
  Show();
}

void Window::Unload() {
  file_watch_->Watch({}, {});
  STATUS::RegisterLogout(kApplicationName);
}

void Window::Closing() { Unload(); }

}  // namespace window
