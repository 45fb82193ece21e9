// What every window test stands on: a fresh sandbox with the program in C:\Program and the
// status databank at C:\Temp\STATUS, every unit's state as at program start, helpers that
// write project folders beside the program, and the real window, acted on as a user acts.
#ifndef TESTS_WINDOW_WINDOW_HARNESS_H_
#define TESTS_WINDOW_WINDOW_HARNESS_H_

#include <QPushButton>
#include <QString>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/qtest_strings.h"
#include "tests/support/sandbox.h"
#include "toolkit/qt/check_box.h"
#include "toolkit/qt/file_list.h"
#include "toolkit/qt/label.h"
#include "toolkit/qt/option_buttons.h"
#include "toolkit/qt/text_box.h"
#include "window/window.h"

namespace window_test {

// The lines, each followed by CR LF.
std::string Lines(std::initializer_list<std::string_view> lines);

// One overview item of a project file; an empty text leaves the item's text key out, an
// empty state its state key.
struct Item {
  std::string text;
  std::string state;
};

// A project file that holds the items as items 1, 2, ...
std::string ProjectFile(const std::vector<Item>& items);

// Items "Item 1" to "Item count", all with the state "DONE".
std::vector<Item> NumberedItems(int count);

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  sandbox::Sandbox& sandbox() { return sandbox_; }

  // Writes bytes to a file below the program's directory ("Alpha/Project status.txt").
  void WriteBesideProgram(std::string_view relative, std::string_view bytes);
  // Writes a project: the project file, and, unless folder is false, its folder with the
  // status text (none when status is nullptr).
  void WriteProject(std::string_view name, const std::vector<Item>& items, const char* status = "",
                    bool folder = true);
  // The bytes of the status databank, "" when it does not exist.
  std::string StatusDatabank() const;

  // Creates the window, runs its start-up and waits until it is on screen.
  window::Window& Start();
  // Creates the window without starting it up.
  window::Window& Create();
  window::Window& window() { return *window_; }

  // The controls, found by their names.
  platform::FileList* ProjectList() const;
  platform::FileList* AppList() const;
  platform::TextBox* ProjectStatus() const;
  platform::TextBox* AppStatus() const;
  platform::Label* UpToDate() const;
  QPushButton* OverUp() const;
  QPushButton* OverDown() const;
  platform::OptionButton* OverPoint(int row) const;
  platform::CheckBox* OverCheck(int row) const;

  // A user's actions: a mouse click on an item, a button, a row's option button.
  void ClickProject(int index);
  void ClickApplication(int index);
  void ClickUp();
  void ClickDown();
  void PickRow(int row);

  // What the overview panel shows: the four captions, the four check box values, and the
  // row whose option button is on (-1 for none).
  std::vector<std::string> Captions() const;
  std::vector<int> CheckValues() const;
  int RowOn() const;

 private:
  template <typename Control>
  Control* Find(const QString& name) const;
  void ClickItem(platform::FileList* list, int index);

  sandbox::Sandbox sandbox_;
  std::unique_ptr<window::Window> window_;
};

}  // namespace window_test

#endif  // TESTS_WINDOW_WINDOW_HARNESS_H_
