// ProjectList's Click: the chosen project becomes the current one.
#include <string>

#include "platform/environment.h"
#include "platform/widgets/file_list.h"
#include "platform/widgets/label.h"
#include "platform/widgets/text_box.h"
#include "window/declarations.h"
#include "window/window.h"
#include "window/window_files.h"

namespace window {
namespace {

constexpr std::string_view kProjectEnding = ".Project";

}  // namespace

void Window::ProjectListClick() {
  const std::string file = project_list_->SelectedFileName();
  const std::string project = NameWithout(file, kProjectEnding);
  // A project whose folder is missing has no applications; the list must not go on showing
  // the folder of the project chosen before as if it were this one's.
  const bool has_folder = app_list_->SetDirectory(platform::ProgramDirectory() + "\\" + project);
  if (!has_folder) app_list_->Clear();

  // Every project is shown from its first item on, with no item chosen yet.
  Declarations::OverviewTop = 0;
  Declarations::OverviewSelected = 0;
  OverScroll(1);

  std::optional<std::string> status;
  if (has_folder) status = ReadStatusText(app_list_->Directory() + "\\Project status.txt");
  project_status_->SetText(status.value_or(std::string(kNotAvailable)));

  // Without an application file the panel shows none, rather than the verdict and status of
  // the previous project's application.
  if (!app_list_->SelectItem(0)) ClearApplicationPanel();
}

void Window::ClearApplicationPanel() {
  up_to_date_->SetCaption("");
  up_to_date_->SetToolTipText("");
  app_status_->SetText("");
}

}  // namespace window
