// The window tests that act as a user of the Qt toolkit acts: the window fixture, with
// start-up waiting until the window is on screen, and mouse clicks on items and buttons.
#ifndef TESTS_WINDOW_WINDOW_HARNESS_H_
#define TESTS_WINDOW_WINDOW_HARNESS_H_

#include "tests/support/qtest_strings.h"
#include "tests/window_cases/window_fixture.h"

namespace window_test {

class Harness : public WindowFixture {
 public:
  // Creates the window, runs its start-up and waits until it is on screen.
  window::Window& Start();

  // A user's actions: a mouse click on an item, a button, a row's option button.
  void ClickProject(int index);
  void ClickApplication(int index);
  void ClickUp();
  void ClickDown();
  void PickRow(int row);

 private:
  void ClickItem(platform::FileList* list, int index);
};

}  // namespace window_test

#endif  // TESTS_WINDOW_WINDOW_HARNESS_H_
