// The window at the keyboard: Return, the keypad's Enter and Space press a focused command
// button, and a focused list marks its current item plainly.
#include <QTest>

#include "tests/window/window_harness.h"
#include "window/declarations.h"

using window_test::Harness;

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { h_ = std::make_unique<Harness>(); }
  void cleanup() { h_.reset(); }

  void keysPressAFocusedCommandButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
  }
  void keysPressAFocusedCommandButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    h_->WriteProject("Alpha", window_test::NumberedItems(6), "Alpha status\r\n");
    window::Window& window = h_->Start();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const auto press = [&](QPushButton* button) {
      button->setFocus();
      QTRY_VERIFY(button->hasFocus());
      QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };
    press(h_->OverDown());
    QTRY_COMPARE_WITH_TIMEOUT(int(Declarations::OverviewTop), 2, 2000);
    press(h_->OverUp());
    QTRY_COMPARE_WITH_TIMEOUT(int(Declarations::OverviewTop), 1, 2000);
    // Up is disabled at the first item: the key does nothing.
    QVERIFY(!h_->OverUp()->isEnabled());
    QTest::keyClick(h_->OverUp(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::qWait(300);
    QCOMPARE(int(Declarations::OverviewTop), 1);
  }

  void aFocusedListFramesItsCurrentItem() {
    h_->WriteProject("Alpha", window_test::NumberedItems(2), "Alpha status\r\n");
    h_->WriteProject("Beta", window_test::NumberedItems(2), "Beta status\r\n");
    window::Window& window = h_->Start();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    platform::FileList* list = h_->ProjectList();
    h_->ProjectStatus()->setFocus();
    QTRY_VERIFY(h_->ProjectStatus()->hasFocus());
    const QImage unfocused = list->viewport()->grab().toImage();
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    const QImage focused = list->viewport()->grab().toImage();

    // The current item is the selected one: the frame stands out on its highlight as well.
    const QRect item = list->visualItemRect(list->currentItem());
    const QColor mark = list->palette().color(QPalette::Highlight).darker(160);
    for (const QPoint& edge :
         {QPoint(item.left(), item.center().y()), QPoint(item.right(), item.center().y()),
          QPoint(item.center().x(), item.top()), QPoint(item.center().x(), item.bottom())}) {
      QCOMPARE(focused.pixel(edge), mark.rgb());
      QVERIFY(unfocused.pixel(edge) != mark.rgb());
    }
  }

 private:
  std::unique_ptr<Harness> h_;
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
