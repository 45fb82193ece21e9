// The window stays true while the family works: it watches the files that it shows and,
// when they change, shows what they say now without moving the user's place.
#include <string>
#include <vector>

#include "data/databank.h"
#include "platform/environment.h"
#include "status/status.h"
#include "window/window.h"

namespace window {

void Window::WatchShownFiles() {
  // The program's folder holds the project files and the project folders; a project's
  // folder its status text, its applications and theirs.
  std::vector<std::string> files = {Data::DatabankPath(STATUS::StatusDatabank)};
  std::vector<std::string> folders = {platform::ProgramDirectory()};
  const std::string project = project_list_->SelectedFileName();
  if (!project.empty()) {
    files.push_back(platform::ProgramDirectory() + "\\" + project);
    files.push_back(ProjectFolder() + "\\Project status.txt");
    folders.push_back(ProjectFolder());
  }
  const std::string application = app_list_->SelectedFileName();
  if (!application.empty()) {
    files.push_back(app_list_->Directory() + "\\" + application);
    files.push_back(ApplicationStatusPath());
    folders.push_back(app_list_->Directory());
  }
  file_watch_->Watch(files, folders);
}

std::string Window::ReadKey(std::string_view databank, std::string_view key) const {
  return refreshing_ ? Data::Peek(databank, key) : Data::Query(databank, key);
}

std::vector<std::string> Window::ReadKeys(std::string_view databank,
                                          const std::vector<std::string>& keys) const {
  if (refreshing_) return Data::PeekEach(databank, keys);
  std::vector<std::string> values;
  for (const std::string& key : keys) values.push_back(Data::Query(databank, key));
  return values;
}

std::string Window::ReadStatusValue(std::string_view name, std::string_view value_key) const {
  return refreshing_ ? STATUS::PeekStatusValue(name, value_key)
                     : STATUS::GetStatusValue(name, value_key);
}

void Window::Refresh() {
  refreshing_ = true;
  ShowWatchedFiles();
  refreshing_ = false;
}

void Window::ShowWatchedFiles() {
  const std::string project = project_list_->SelectedFileName();
  const std::string application = app_list_->SelectedFileName();
  project_list_->SetDirectory(platform::ProgramDirectory());
  if (project.empty() || !project_list_->Reselect(project)) {
    SelectFirstProject();  // the project shown is gone, or there was none
    return;
  }
  // The rows are read again where they stand, with the chosen item's mark where it was.
  const bool has_folder = ShowProjectFolder();
  OverScroll(0);
  project_status_->UpdateText(ProjectStatusText(has_folder));
  if (application.empty() || !app_list_->Reselect(application)) {
    // The application shown is gone, or there was none: the first one, as a project shows.
    if (!app_list_->SelectItem(0)) ClearApplicationPanel();
  } else {
    ShowVerdict();
    app_status_->UpdateText(ApplicationStatusText());
  }
  WatchShownFiles();
}

}  // namespace window
