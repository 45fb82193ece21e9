// The program's one window: the projects beside the program, the overview of the chosen
// project, its status text, and its applications with their version verdict.
//
// Load initialises the library units, registers the program as running and selects the
// first project; closing the window runs Unload, which records that it no longer runs.
// Every other action is a handler run by a control: ProjectListClick, OverUpClick,
// OverDownClick, OverPointClick and AppListClick, and Refresh, run when a file that the
// window shows is changed by another program. Each control carries its own name as its
// object name ("ProjectList", "OverPoint2", ...).
#ifndef WINDOW_WINDOW_H_
#define WINDOW_WINDOW_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls.h"

namespace window {

// The name under which the program registers in the status databank.
inline constexpr std::string_view kApplicationName = "Pathwarden";
// The program's identification string: its caption, and its "ID" in the status databank.
inline constexpr std::string_view kIdentification = "'Pathwarden' KYT Project manager v100";

class Window : public platform::Form {
 public:
  // Builds the window with every control in its place and its start-up look; shows
  // nothing and reads no file.
  Window();

  // Start-up: initialises the databank, entry-file and status units, points ProjectList at
  // the program's own directory, registers the program and its identification string,
  // sets the caption, shows the window, lets pending events run and selects the first
  // project. A step that fails is skipped. From then on the window follows the files that
  // it shows.
  void Load();

  // Shutdown: stops following the files and records that the program no longer runs.
  // Never stops the close.
  void Unload();

 protected:
  // Runs Unload as the window closes.
  void Closing() override;

 private:
  static constexpr int kRows = 4;

  void BuildControls();
  void ConnectHandlers();
  void SetFocusOrder();

  // The chosen project becomes the current one: its applications, its overview from the
  // first item, its status text and its first application.
  void ProjectListClick();
  // Selects the first project; with none, says where project files belong and shows an
  // empty overview that cannot scroll and no application.
  void SelectFirstProject();
  // The folder of the selected project: the program's directory and the project's name.
  std::string ProjectFolder() const;
  // Points AppList at the project folder, or empties it when the folder is not there;
  // returns whether the folder is there.
  bool ShowProjectFolder();
  // What ProjectStatus shows for the selected project: its status file, "N/A" without one,
  // or the notice that its folder is missing.
  std::string ProjectStatusText(bool has_folder) const;
  // Moves the overview's top row by change items and refills the four rows.
  void OverScroll(std::int16_t change);
  // Empties row: no caption, unchecked, off.
  void ClearRow(int row);
  void OverUpClick();
  void OverDownClick();
  // The user picked row index: the row's item becomes the chosen one and its passage in
  // the project status text is selected.
  void OverPointClick(int index);
  // Selects in ProjectStatus the passage that begins with row index's caption.
  void SelectPassage(int index);
  // The chosen application's version verdict and status text.
  void AppListClick();
  // Sets UpToDate's caption and tooltip for the selected application.
  void ShowVerdict();
  // The selected application's status file, and what AppStatus shows for it ("N/A" when it
  // is not there).
  std::string ApplicationStatusPath() const;
  std::string ApplicationStatusText() const;

  // A key's value in a databank, and an application's value in the status databank, as
  // the handlers read them: through Query, which removes a key with an empty value, except
  // while a refresh runs, which must write nothing.
  std::string ReadKey(std::string_view databank, std::string_view key) const;
  // The values of the keys, in their order, as ReadKey gives each; while a refresh runs,
  // read through one opening of the databank.
  std::vector<std::string> ReadKeys(std::string_view databank,
                                    const std::vector<std::string>& keys) const;
  std::string ReadStatusValue(std::string_view name, std::string_view value_key) const;

  // Watches every file and folder whose content the window shows.
  void WatchShownFiles();
  // Shows what the watched files say now, and keeps the user's place: the selected project
  // and application, the overview's rows and chosen item, the text boxes' scroll positions.
  // Where the selected project or application is gone, the first is selected as at
  // start-up. Runs no step that records anything.
  void Refresh();
  // What Refresh shows, run with refreshing_ set.
  void ShowWatchedFiles();
  // Shows no application: no verdict, no tooltip, no status text.
  void ClearApplicationPanel();

  platform::Frame* frame1_ = nullptr;
  platform::Frame* frame2_ = nullptr;
  platform::Frame* frame3_ = nullptr;
  platform::Frame* frame4_ = nullptr;
  platform::FileList* project_list_ = nullptr;
  std::array<platform::CheckBox*, kRows> over_check_{};
  platform::OptionButtonArray* over_point_ = nullptr;
  platform::CommandButton* over_up_ = nullptr;
  platform::FilledRectangle* shape1_ = nullptr;
  platform::CommandButton* over_down_ = nullptr;
  platform::TextBox* project_status_ = nullptr;
  platform::FileList* app_list_ = nullptr;
  platform::Label* up_to_date_ = nullptr;
  platform::Label* label1_ = nullptr;
  platform::TextBox* app_status_ = nullptr;
  platform::Label* label2_ = nullptr;
  platform::SortedList* doc_list_ = nullptr;
  platform::FileWatch* file_watch_ = nullptr;
  bool refreshing_ = false;  // true while Refresh runs
};

}  // namespace window

#endif  // WINDOW_WINDOW_H_
