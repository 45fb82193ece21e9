// The program's one window: the projects beside the program, the overview of the chosen
// project, its status text, and its applications with their version verdict.
//
// Load initialises the library units, registers the program as running and selects the
// first project; closing the window runs Unload, which records that it no longer runs.
// Every other action is a handler run by a control: ProjectListClick, OverUpClick,
// OverDownClick, OverPointClick and AppListClick. Each control carries its own name as its
// object name ("ProjectList", "OverPoint2", ...).
#ifndef WINDOW_WINDOW_H_
#define WINDOW_WINDOW_H_

#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>

class QCloseEvent;
class QListWidget;
class QPushButton;

namespace platform {
class CheckBox;
class FileList;
class FilledRectangle;
class Frame;
class Label;
class OptionButtonArray;
class TextBox;
}  // namespace platform

namespace window {

// The name under which the program registers in the status databank.
inline constexpr std::string_view kApplicationName = "Pathwarden";
// The program's identification string: its caption, and its "ID" in the status databank.
inline constexpr std::string_view kIdentification = "'Pathwarden' KYT Project manager v100";

class Window : public QWidget {
  Q_OBJECT

 public:
  // Builds the window with every control in its place and its start-up look; shows
  // nothing and reads no file.
  explicit Window(QWidget* parent = nullptr);

  // Start-up: initialises the databank, entry-file and status units, points ProjectList at
  // the program's own directory, registers the program and its identification string,
  // sets the caption, shows the window, lets pending events run and selects the first
  // project. A step that fails is skipped.
  void Load();

  // Shutdown: records that the program no longer runs. Never stops the close.
  void Unload();

 protected:
  // Runs Unload and lets the window close.
  void closeEvent(QCloseEvent* event) override;

 private:
  static constexpr int kRows = 4;

  void BuildControls();
  void SetFocusOrder();
  // Places a control by its left, top, width and height in twips (1/1440 inch).
  void Place(QWidget* control, int left, int top, int width, int height) const;

  // The chosen project becomes the current one: its applications, its overview from the
  // first item, its status text and its first application.
  void ProjectListClick();
  // Moves the overview's top row by change items and refills the four rows.
  void OverScroll(std::int16_t change);
  void OverUpClick();
  void OverDownClick();
  // The user picked row index: the row's item becomes the chosen one and its passage in
  // the project status text is selected.
  void OverPointClick(int index);
  // Selects in ProjectStatus the passage that begins with row index's caption.
  void SelectPassage(int index);
  // The chosen application's version verdict and status text.
  void AppListClick();
  // Shows no application: no verdict, no tooltip, no status text.
  void ClearApplicationPanel();

  platform::Frame* frame1_ = nullptr;
  platform::Frame* frame2_ = nullptr;
  platform::Frame* frame3_ = nullptr;
  platform::Frame* frame4_ = nullptr;
  platform::FileList* project_list_ = nullptr;
  std::array<platform::CheckBox*, kRows> over_check_{};
  platform::OptionButtonArray* over_point_ = nullptr;
  QPushButton* over_up_ = nullptr;
  platform::FilledRectangle* shape1_ = nullptr;
  QPushButton* over_down_ = nullptr;
  platform::TextBox* project_status_ = nullptr;
  platform::FileList* app_list_ = nullptr;
  platform::Label* up_to_date_ = nullptr;
  platform::Label* label1_ = nullptr;
  platform::TextBox* app_status_ = nullptr;
  platform::Label* label2_ = nullptr;
  QListWidget* doc_list_ = nullptr;
};

}  // namespace window

#endif  // WINDOW_WINDOW_H_
