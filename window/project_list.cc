// ProjectList's Click: the chosen project becomes the current one.
#include <string>

#include "platform/environment.h"
#include "window/declarations.h"
#include "window/notices.h"
#include "window/window.h"
#include "window/window_files.h"

namespace window {
namespace {

constexpr std::string_view kProjectEnding = ".Project";

}  // namespace

void Window::ProjectListClick() {
  const bool has_folder = ShowProjectFolder();
  // Every project is shown from its first item on, with no item chosen yet.
  Declarations::OverviewTop = 0;
  Declarations::OverviewSelected = 0;
  OverScroll(1);
  project_status_->SetText(ProjectStatusText(has_folder));
  // Without an application file the panel shows none, rather than the verdict and status of
  // the previous project's application.
  if (!app_list_->SelectItem(0)) ClearApplicationPanel();
  WatchShownFiles();
}

std::string Window::ProjectFolder() const {
  return platform::ProgramDirectory() + "\\" +
         NameWithout(project_list_->SelectedFileName(), kProjectEnding);
}

bool Window::ShowProjectFolder() {
  // A project whose folder is missing has no applications; the list must not go on showing
  // the folder of the project chosen before as if it were this one's.
  const bool has_folder = app_list_->SetDirectory(ProjectFolder());
  if (!has_folder) app_list_->Clear();
  return has_folder;
}

std::string Window::ProjectStatusText(bool has_folder) const {
  if (!has_folder) return MissingFolderNotice(HostSpelling(ProjectFolder()));
  return ReadStatusText(app_list_->Directory() + "\\Project status.txt")
      .value_or(std::string(kNotAvailable));
}

void Window::SelectFirstProject() {
  if (project_list_->SelectItem(0)) return;
  // Nothing to show: the box says where project files belong, and nothing can scroll.
  for (int row = 0; row < kRows; ++row) ClearRow(row);
  over_up_->SetEnabled(false);
  over_down_->SetEnabled(false);
  app_list_->Clear();
  project_status_->UpdateText(NoProjectNotice(HostSpelling(platform::ProgramDirectory())));
  ClearApplicationPanel();
  WatchShownFiles();
}

void Window::ClearApplicationPanel() {
  up_to_date_->SetCaption("");
  up_to_date_->SetToolTipText("");
  app_status_->SetText("");
}

}  // namespace window
