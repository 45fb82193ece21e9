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

  void upAndDownScrollTheRows_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("gapAtFive");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<int>("top");
    QTest::addColumn<Strings>("captions");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");
    const Strings one_to_four = {"Item 1", "Item 2", "Item 3", "Item 4"};
    const Strings two_to_five = {"Item 2", "Item 3", "Item 4", "Item 5"};
    const Strings three_to_six = {"Item 3", "Item 4", "Item 5", "Item 6"};
    QTest::newRow("six items") << 6 << false << "" << 1 << one_to_four << false << true;
    QTest::newRow("six items, Down") << 6 << false << "D" << 2 << two_to_five << true << true;
    QTest::newRow("six items, Down Down")
        << 6 << false << "DD" << 3 << three_to_six << true << false;
    QTest::newRow("six items, Down Down Up")
        << 6 << false << "DDU" << 2 << two_to_five << true << true;
    QTest::newRow("six items, a disabled Down does nothing")
        << 6 << false << "DDD" << 3 << three_to_six << true << false;
    QTest::newRow("two items") << 2 << false << "" << 1 << Strings{"Item 1", "Item 2", "", ""}
                               << false << false;
    QTest::newRow("no item five") << 6 << true << "" << 1 << one_to_four << false << false;
  }
  void upAndDownScrollTheRows() {
    QFETCH(int, items);
    QFETCH(bool, gapAtFive);
    QFETCH(QString, clicks);
    QFETCH(int, top);
    QFETCH(Strings, captions);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);
    std::vector<Item> project = NumberedItems(items);
    if (gapAtFive) project[4] = {"", ""};
    h_->WriteProject("Alpha", project, "");
    h_->Start();
    for (QChar click : clicks) click == QLatin1Char('D') ? h_->ClickDown() : h_->ClickUp();
    QCOMPARE(int(Declarations::OverviewTop), top);
    QCOMPARE(h_->Captions(), captions);
    QCOMPARE(h_->OverUp()->isEnabled(), upEnabled);
    QCOMPARE(h_->OverDown()->isEnabled(), downEnabled);
  }

  void stateWordsSetTheCheckBoxes_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("value");
    const std::pair<const char*, int> cases[] = {
        {"DONE", 1},    {"done", 1},    {"Yes", 1},       {"  yes  ", 1}, {"gray", 2},
        {"Working", 2}, {"not yet", 2}, {" NOT YET ", 2}, {"NO", 0},      {"NOTYET", 0},
        {"N/A", 0},     {"GREY", 0},    {"", 0}};
    for (const auto& [word, value] : cases) {
      QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QString::fromLatin1(word))))
          << QString::fromLatin1(word) << value;
    }
  }
  void stateWordsSetTheCheckBoxes() {
    QFETCH(QString, word);
    QFETCH(int, value);
    // The word stands in row 1; the rows around it hold fixed words.
    h_->WriteBesideProgram(
        "Alpha.Project",
        Lines({"Overview1=a", "Overview OK1=DONE", "Overview2=b",
               "Overview OK2=" + word.toStdString(), "Overview3=c", "Overview OK3=Working"}));
    h_->Start();
    QCOMPARE(h_->CheckValues(), (std::vector<int>{1, value, 2, 0}));
  }

  void theMarkMovesWithItsItem() {
    h_->WriteProject("Alpha", NumberedItems(7), "");
    h_->Start();
    h_->PickRow(2);
    QCOMPARE(int(Declarations::OverviewSelected), 3);
    QCOMPARE(h_->RowOn(), 2);
    const int expected_rows[] = {1, 0, -1};
    for (int expected : expected_rows) {
      h_->ClickDown();
      QCOMPARE(h_->RowOn(), expected);
    }
    QCOMPARE(int(Declarations::OverviewTop), 4);
    QVERIFY(!h_->OverDown()->isEnabled());
    h_->ClickUp();
    QCOMPARE(h_->RowOn(), 0);
    QCOMPARE(int(Declarations::OverviewSelected), 3);
  }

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

  void pickSelectsThePassage_data() {
    QTest::addColumn<QByteArray>("status");  // "N/A" for no status file
    QTest::addColumn<QString>("caption");    // "" for no item text
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QString>("highlighted");  // what the screen shows selected
    const QString kBreak = QChar(QChar::ParagraphSeparator);
    QTest::newRow("item line and the next")
        << QByteArray("Intro\r\nFoundations\r\n  Slab poured.\r\nNext\r\n") << "Foundations" << 7
        << QByteArray("Foundations\r\n  Slab poured.\r")
        << "Foundations" + kBreak + "  Slab poured.";
    QTest::newRow("other letter case")
        << QByteArray("Intro\r\nFOUNDATIONS done\r\nx\r\n") << "foundations" << 7
        << QByteArray("FOUNDATIONS done\r\nx\r") << "FOUNDATIONS done" + kBreak + "x";
    QTest::newRow("first of two places") << QByteArray("a Roof\r\nb\r\nRoof\r\nc\r\n") << "Roof"
                                         << 2 << QByteArray("Roof\r\nb\r") << "Roof" + kBreak + "b";
    QTest::newRow("spaces around the item") << QByteArray("a\r\nx  roof \r\nb\r\n") << "Roof" << 6
                                            << QByteArray("roof \r\nb\r") << "roof " + kBreak + "b";
    QTest::newRow("empty caption matches at once")
        << QByteArray("a\r\nbb\r\nccc\r\n") << "" << 0 << QByteArray("a\r\nbb\r")
        << "a" + kBreak + "bb";
    QTest::newRow("item on the last line")
        << QByteArray("a\r\nFoundations\r\n") << "Foundations" << 3 << QByteArray() << "";
    QTest::newRow("no line break follows") << QByteArray("N/A") << "N/A" << 0 << QByteArray() << "";
    QTest::newRow("positions count bytes")
        << QByteArray(
               "\xc3\x9c"
               "berblick\r\nRoof\r\nx\r\n")
        << "Roof" << 12 << QByteArray("Roof\r\nx\r") << "Roof" + kBreak + "x";
    // Files as editors on Windows save them: a byte-order mark first, or CR CR LF line ends.
    QTest::newRow("byte-order mark")
        << QByteArray(
               "\xEF\xBB\xBF"
               "Intro\r\nRoof\r\nTiles\r\nend\r\n")
        << "Roof" << 10 << QByteArray("Roof\r\nTiles\r") << "Roof" + kBreak + "Tiles";
    QTest::newRow("byte-order mark, item first")
        << QByteArray(
               "\xEF\xBB\xBF"
               "Roof\r\nx\r\n")
        << "Roof" << 3 << QByteArray("Roof\r\nx\r") << "Roof" + kBreak + "x";
    QTest::newRow("CR CR LF line ends")
        << QByteArray("a\r\r\nb\r\r\nRoof\r\r\nTiles\r\r\nend\r\n") << "Roof" << 8
        << QByteArray("Roof\r\r\nTiles\r") << "Roof" + kBreak + "Tiles";
    // Read from "a\nRoof\rTiles\r\r\nend\r\n": the LF becomes CR LF, the lone CR stays. A
    // lone CR ends a line on screen, and so it ends one for the passage too.
    QTest::newRow("LF, lone CR and CR CR LF")
        << QByteArray("a\r\nRoof\rTiles\r\r\nend\r\n") << "Roof" << 3 << QByteArray("Roof\rTiles\r")
        << "Roof" + kBreak + "Tiles";
    QTest::newRow("lone CR ends the following line")
        << QByteArray("Roof\r\nx\ry\r\n") << "Roof" << 0 << QByteArray("Roof\r\nx")
        << "Roof" + kBreak + "x";
  }
  void pickSelectsThePassage() {
    QFETCH(QByteArray, status);
    QFETCH(QString, caption);
    QFETCH(int, start);
    QFETCH(QByteArray, selected);
    QFETCH(QString, highlighted);
    const bool has_status = status != "N/A";
    h_->WriteProject("Alpha", {{caption.toStdString(), "DONE"}, {"Other", "DONE"}},
                     has_status ? status.constData() : nullptr);
    h_->Start();
    QCOMPARE(h_->ProjectStatus()->Text(), status.toStdString());
    h_->PickRow(0);
    platform::TextBox* box = h_->ProjectStatus();
    QCOMPARE(box->SelectionStart(), start);
    QCOMPARE(box->SelectionLength(), int(selected.size()));
    QCOMPARE(box->Text().substr(std::size_t(start), std::size_t(selected.size())),
             selected.toStdString());
    QCOMPARE(box->textCursor().selectedText(), highlighted);
    QVERIFY(box->hasFocus());
    QCOMPARE(int(Declarations::OverviewSelected), 1);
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
