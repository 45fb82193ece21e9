// The window at the keyboard: Return, the keypad's Enter and Space press a focused command
// button, and a list that Tab brings the focus to marks its current item plainly, or
// itself when it is empty.
#include <QListWidget>
#include <QTest>

#include "tests/window/window_harness.h"
#include "window/declarations.h"

using window_test::Harness;

// Qt Test runs init before and cleanup after every test slot, so each test, and each data row,
// builds its own Harness and drops it at the end.
class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { h_ = std::make_unique<Harness>(); }
  void cleanup() { h_.reset(); }

  // Key and modifiers travel as plain ints and are cast back at the click; keypad Enter carries
  // KeypadModifier, as a press on the keypad does.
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
    // After Start the overview's top is 1: a press on Down makes it 2 and one on Up brings it back
    // to 1, each awaited for up to 2000 ms of event processing.
    press(h_->OverDown());
    QTRY_COMPARE_WITH_TIMEOUT(int(Declarations::OverviewTop), 2, 2000);
    press(h_->OverUp());
    QTRY_COMPARE_WITH_TIMEOUT(int(Declarations::OverviewTop), 1, 2000);
    // Up is disabled at the first item: the key does nothing.
    QVERIFY(!h_->OverUp()->isEnabled());
    // The click goes straight to the disabled button; the 300 ms wait lets anything it could have
    // queued run before the top is checked to be still 1.
    QTest::keyClick(h_->OverUp(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::qWait(300);
    QCOMPARE(int(Declarations::OverviewTop), 1);
  }

  void tabIntoAListFramesItsCurrentItem_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("before");  // the control before it in the focus order
    // Each row names a list and the control just before it, so one Tab from that control brings
    // the focus into the list; with no current item the whole viewport is checked.
    QTest::newRow("the current item of a list") << "ProjectList"
                                                << "DocList";
    QTest::newRow("an empty list, whole") << "DocList"
                                          << "AppStatus";
  }
  void tabIntoAListFramesItsCurrentItem() {
    QFETCH(QString, list);
    QFETCH(QString, before);
    h_->WriteProject("Alpha", window_test::NumberedItems(2), "Alpha status\r\n");
    h_->WriteProject("Beta", window_test::NumberedItems(2), "Beta status\r\n");
    window::Window& window = h_->Start();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* framed = window.findChild<QListWidget*>(list);
    auto* previous = window.findChild<QWidget*>(before);
    previous->setFocus();
    QTRY_VERIFY(previous->hasFocus());
    const QImage unfocused = framed->viewport()->grab().toImage();
    QTest::keyClick(previous, Qt::Key_Tab);
    QTRY_VERIFY(framed->hasFocus());
    const QImage focused = framed->viewport()->grab().toImage();

    // The frame stands out on a selected item's highlight as well.
    QListWidgetItem* current = framed->currentItem();
    const QRect marked =
        current != nullptr ? framed->visualItemRect(current) : framed->viewport()->rect();
    // darker(160) divides the highlight's value by 1.6, so a value of 240 becomes 150 and the
    // frame stays visible on a highlighted item.
    const QColor mark = framed->palette().color(QPalette::Highlight).darker(160);
    // One pixel midway along each side; right() and bottom() are the last pixels inside the
    // rectangle, so all four lie on its border.
    for (const QPoint& edge :
         {QPoint(marked.left(), marked.center().y()), QPoint(marked.right(), marked.center().y()),
          QPoint(marked.center().x(), marked.top()),
          QPoint(marked.center().x(), marked.bottom())}) {
      QCOMPARE(focused.pixel(edge), mark.rgb());
      QVERIFY(unfocused.pixel(edge) != mark.rgb());
    }
  }

 private:
  std::unique_ptr<Harness> h_;
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
