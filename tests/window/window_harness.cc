/*
 * Drives the fixture's window through real mouse events rather than direct calls. Start waits
 * until the window is exposed. Each click lands on a list item's rectangle, a button, or a row's
 * option button.
 */
#include "tests/window/window_harness.h"

#include <QTest>

namespace window_test {

window::Window& Harness::Start() {
  window::Window& started = WindowFixture::Start();
  // A click sent before the window is exposed would land nowhere, so a window that never shows
  // ends the whole test program.
  if (!QTest::qWaitForWindowExposed(&started)) qFatal("the window did not show");
  return started;
}

void Harness::ClickItem(platform::FileList* list, int index) {
  // The click goes to the viewport, which holds the items, at the centre of the item's visual
  // rectangle.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(index)).center());
}

void Harness::ClickProject(int index) { ClickItem(ProjectList(), index); }
void Harness::ClickApplication(int index) { ClickItem(AppList(), index); }
void Harness::ClickUp() { QTest::mouseClick(OverUp(), Qt::LeftButton); }
void Harness::ClickDown() { QTest::mouseClick(OverDown(), Qt::LeftButton); }

void Harness::PickRow(int row) {
  // On the button's round indicator, which a click hits also when the caption is empty.
  QTest::mouseClick(OverPoint(row), Qt::LeftButton, {}, QPoint(6, OverPoint(row)->height() / 2));
}

}  // namespace window_test
