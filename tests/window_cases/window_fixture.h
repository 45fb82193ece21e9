// What every test of the window stands on, whichever toolkit it runs on: a fresh sandbox
// with the program in C:\Program and the status databank at C:\Temp\STATUS, every unit's
// state as at program start, helpers that write project folders beside the program, and
// the real window with its controls found by their names.
#ifndef TESTS_WINDOW_CASES_WINDOW_FIXTURE_H_
#define TESTS_WINDOW_CASES_WINDOW_FIXTURE_H_

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sandbox.h"
#include "toolkit/controls.h"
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

class WindowFixture {
 public:
  WindowFixture();
  virtual ~WindowFixture();
  WindowFixture(const WindowFixture&) = delete;
  WindowFixture& operator=(const WindowFixture&) = delete;

  sandbox::Sandbox& sandbox() { return sandbox_; }

  // Writes bytes to a file below the program's directory ("Alpha/Project status.txt").
  void WriteBesideProgram(std::string_view relative, std::string_view bytes);
  // Writes a project: the project file, and, unless folder is false, its folder with the
  // status text (none when status is nullptr).
  void WriteProject(std::string_view name, const std::vector<Item>& items, const char* status = "",
                    bool folder = true);
  // The bytes of the status databank, "" when it does not exist.
  std::string StatusDatabank() const;

  // Creates the window without starting it up.
  window::Window& Create();
  // Creates the window and runs its start-up.
  window::Window& Start();
  window::Window& window() { return *window_; }

  // The controls, found by their names; a missing one ends the test program.
  platform::FileList* ProjectList() const;
  platform::FileList* AppList() const;
  platform::TextBox* ProjectStatus() const;
  platform::TextBox* AppStatus() const;
  platform::Label* UpToDate() const;
  platform::CommandButton* OverUp() const;
  platform::CommandButton* OverDown() const;
  platform::OptionButton* OverPoint(int row) const;
  platform::CheckBox* OverCheck(int row) const;

  // Lets the window's events run, as its event loop does, until shown() holds; false when
  // it does not within 30 seconds, which a loaded machine may need to see a file change.
  bool LetEventsRunUntil(const std::function<bool()>& shown);

  // What the overview panel shows: the four captions, the four check box values, and the
  // row whose option button is on (-1 for none).
  std::vector<std::string> Captions() const;
  std::vector<int> CheckValues() const;
  int RowOn() const;

 private:
  template <typename Control>
  Control* Find(std::string_view name) const;

  sandbox::Sandbox sandbox_;
  std::unique_ptr<window::Window> window_;
};

}  // namespace window_test

#endif  // TESTS_WINDOW_CASES_WINDOW_FIXTURE_H_
