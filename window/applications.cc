// AppList's Click: whether the chosen application runs the version that the project
// requires, and the application's status text.
#include <string>

#include "platform/text.h"
#include "window/window.h"
#include "window/window_files.h"

namespace window {
namespace {

constexpr std::string_view kApplicationEnding = ".app";

}  // namespace

// The verdict is shown first, then the status text, then WatchShownFiles runs; all three follow
// the file now selected in app_list_.
void Window::AppListClick() {
  ShowVerdict();
  app_status_->SetText(ApplicationStatusText());
  WatchShownFiles();
}

void Window::ShowVerdict() {
  const std::string file = app_list_->SelectedFileName();
  const std::string application = NameWithout(file, kApplicationEnding);
  const std::string application_file = app_list_->Directory() + "\\" + file;

  // Both sides are trimmed and upper-cased before they are compared, so " 1.2a " and "1.2A" count
  // as equal; the tooltip still shows the version exactly as read.
  const std::string registered =
      platform::UpperCase(platform::Trim(ReadStatusValue(application, "ID")));
  const std::string version = ReadKey(application_file, "Version");
  const std::string required = platform::UpperCase(platform::Trim(version));
  if (registered == required) {
    up_to_date_->SetCaption("Up to date OK.");
    up_to_date_->SetToolTipText("");
  } else {
    up_to_date_->SetCaption("UPDATE REQUIRED");
    up_to_date_->SetToolTipText("You need version '" + version + "'");
  }
}

std::string Window::ApplicationStatusPath() const {
  // The status file lies in the same directory as the application file, named after the
  // application with ".txt".
  return app_list_->Directory() + "\\" +
         NameWithout(app_list_->SelectedFileName(), kApplicationEnding) + ".txt";
}

std::string Window::ApplicationStatusText() const {
  // When ReadStatusText returns no value, kNotAvailable is shown instead.
  return ReadStatusText(ApplicationStatusPath()).value_or(std::string(kNotAvailable));
}

}  // namespace window
