// The overview panel: scrolling, state words, the mark of the chosen item, and the search
// for the chosen item's passage in the project status text.
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "tests/window/window_harness.h"
#include "window/declarations.h"

using window_test::Harness;
using window_test::Item;
using window_test::Lines;
using window_test::NumberedItems;

namespace {

using Strings = std::vector<std::string>;

// Runs action once, from inside the event processing of a running handler, as soon as
// ready() holds: what a user does while the passage search lets events run.
class Interruption {
 public:
  Interruption(std::function<bool()> ready, std::function<void()> action)
      : ready_(std::move(ready)), action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (done_ || !ready_()) return;
      done_ = true;
      timer_.stop();
      action_();
    });
    timer_.start(0);
  }
  bool done() const { return done_; }

 private:
  std::function<bool()> ready_;
  std::function<void()> action_;
  QTimer timer_;
  bool done_ = false;
};

}  // namespace

class OverviewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { h_ = std::make_unique<Harness>(); }
  void cleanup() { h_.reset(); }

  void scrollingDoesNotSearchAgain() {
    // Row 1 shows item 2 before the scroll and item 3 after it; a search run by the scroll
    // would move the selection to the passage of item 2.
    h_->WriteProject("Alpha", NumberedItems(6),
                     Lines({"Item 2", "second", "Item 3", "third", "end"}).c_str());
    h_->Start();
    h_->PickRow(2);
    QCOMPARE(h_->ProjectStatus()->SelectionStart(), 16);
    QCOMPARE(h_->ProjectStatus()->SelectionLength(), 14);
    h_->ClickDown();
    QCOMPARE(h_->RowOn(), 1);
    QCOMPARE(h_->ProjectStatus()->SelectionStart(), 16);
    QCOMPARE(h_->ProjectStatus()->SelectionLength(), 14);
    QCOMPARE(int(Declarations::OverviewSelected), 3);
  }

  void pickGivesTheStatusBoxTheFocus() {
    h_->WriteProject("Alpha", {{"Roof", "DONE"}}, "a\r\nRoof\r\nTiles\r\n");
    h_->Start();
    h_->PickRow(0);
    // The passage shows selected only while the box has the focus.
    QVERIFY(h_->ProjectStatus()->hasFocus());
    QCOMPARE(h_->ProjectStatus()->textCursor().selectedText(),
             QStringLiteral("Roof") + QChar(QChar::ParagraphSeparator) + QStringLiteral("Tiles"));
  }

  void pickOfAnAbsentTextLeavesTheSelection() {
    h_->WriteProject("Alpha", {{"Roof", "DONE"}}, Lines({"Walls", "Windows"}).c_str());
    h_->Start();
    QVERIFY(h_->ProjectStatus()->SetSelectionStart(3));  // where the user left the caret
    h_->PickRow(0);
    QCOMPARE(h_->ProjectStatus()->SelectionStart(), 3);
    QCOMPARE(h_->ProjectStatus()->SelectionLength(), 0);
    QVERIFY(h_->ProjectStatus()->hasFocus());
    QCOMPARE(int(Declarations::OverviewSelected), 1);
  }

  void searchEndsWhenTheUserMovesTheCaretPastIt() {
    h_->WriteProject("Alpha", {{"Foundations", "DONE"}},
                     Lines({"Intro", "Foundations", "Slab poured.", "More", "text"}).c_str());
    h_->Start();
    platform::TextBox* box = h_->ProjectStatus();
    const int end = int(box->Text().size());
    // Once the start is found, the user clicks at the end of the text.
    Interruption click_at_end([&] { return box->SelectionStart() == 7; },
                              [&] {
                                QTextCursor cursor = box->textCursor();
                                cursor.movePosition(QTextCursor::End);
                                QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                                                  box->cursorRect(cursor).center());
                              });
    h_->PickRow(0);
    QVERIFY(click_at_end.done());
    QCOMPARE(box->SelectionStart(), end);
    QCOMPARE(box->SelectionLength(), 0);
    QCOMPARE(box->Text(), Lines({"Intro", "Foundations", "Slab poured.", "More", "text"}));
  }

  void searchEndsWhenAnotherProjectReplacesTheText() {
    h_->WriteProject("Alpha", {{"Foundations", "DONE"}},
                     Lines({"Intro", "Foundations", "Slab poured."}).c_str());
    h_->WriteProject("Beta", {{"Roof", "DONE"}}, Lines({"Walls", "Roof", "Tiles", "end"}).c_str());
    h_->Start();
    platform::TextBox* box = h_->ProjectStatus();
    // While Alpha's passage is searched, the user chooses Beta, whose row 0 now shows
    // "Roof"; the old search must not go on to select Beta's passage.
    Interruption choose_beta([&] { return Declarations::OverviewSelected == 1; },
                             [&] { h_->ClickProject(1); });
    h_->PickRow(0);
    QVERIFY(choose_beta.done());
    QCOMPARE(box->Text(), Lines({"Walls", "Roof", "Tiles", "end"}));
    QCOMPARE(box->SelectionStart(), 0);
    QCOMPARE(box->SelectionLength(), 0);
    QCOMPARE(int(Declarations::OverviewSelected), 0);
    QCOMPARE(h_->RowOn(), -1);
  }

 private:
  std::unique_ptr<Harness> h_;
};

QTEST_MAIN(OverviewTest)
#include "overview_test.moc"
