// The toolkit widgets: the file list's directory, selection and Click; the locked text
// box's exact text and its selection counted in the text's bytes; the option buttons'
// group; the three-state check box; labels; the decoding of texts for the screen.
#include <signal.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/qtest_strings.h"
#include "tests/support/sandbox.h"
#include "tests/support/wrapping_text.h"
#include "toolkit/qt/check_box.h"
#include "toolkit/qt/display_text.h"
#include "toolkit/qt/file_list.h"
#include "toolkit/qt/label.h"
#include "toolkit/qt/option_buttons.h"
#include "toolkit/qt/session_end.h"
#include "toolkit/qt/text_box.h"

namespace {

// A point on the option button's indicator, where a user's click always hits.
QPoint OnIndicator(QWidget* button) { return QPoint(6, button->height() / 2); }

// The tooltip on screen, nullptr while none shows.
QWidget* ShownToolTip() {
  // The tooltip is a top-level widget of Qt's class QTipLabel; it is matched by class name and
  // must also be visible.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("QTipLabel") && widget->isVisible()) return widget;
  }
  return nullptr;
}

// The first line that the box shows: its paragraph, and the wrapped line in it.
std::pair<int, int> FirstShownLine(const platform::TextBox& box) {
  // (4, 4) lies just inside the viewport's top-left corner, so the cursor there falls on the first
  // line shown; lineForTextPosition then finds which wrapped line of that paragraph it is.
  const QTextCursor cursor = box.cursorForPosition(QPoint(4, 4));
  const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
  // The pair compares paragraph first, then line, so (19, 5) counts as above (20, 2).
  return {cursor.blockNumber(), line.lineNumber()};
}

}  // namespace

// Qt Test runs each private slot as one test, with init before and cleanup after it; a slot ending
// in _data supplies the rows that the slot of the same name fetches.
class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // A fresh sandbox for each test, so C:\Program\P and C:\Program\Q resolve into its tree; P
    // holds two .app files, a text file and a directory whose name also ends in .app.
    sandbox_ = std::make_unique<sandbox::Sandbox>();
    sandbox_->Write("c/Program/P/b.app", "x");
    sandbox_->Write("c/Program/P/A.APP", "x");
    sandbox_->Write("c/Program/P/notes.txt", "x");
    sandbox_->MakeDirectory("c/Program/P/folder.app");
    sandbox_->Write("c/Program/Q/c.app", "x");
  }
  // The sandbox goes before the next init builds another, so its backend is uninstalled and its
  // tree removed between tests.
  void cleanup() { sandbox_.reset(); }

  // Valid UTF-8 is decoded as UTF-8, other bytes as Latin-1: the cut-short row's lone lead byte
  // shows as its Latin-1 character.
  void displayText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("Site survey") << QStringLiteral("Site survey");
    QTest::newRow("valid UTF-8") << QByteArray(
                                        "Gr\xc3\xbc\xc3\x9f"
                                        "e")
                                 << QStringLiteral("Grüße");
    QTest::newRow("Latin-1") << QByteArray(
                                    "Gr\xfc\xdf"
                                    "e")
                             << QStringLiteral("Grüße");
    QTest::newRow("UTF-8 cut short") << QByteArray("Gr\xc3") << QStringLiteral("GrÃ");
  }
  void displayText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // DisplayText takes the raw bytes as a std::string.
    QCOMPARE(platform::DisplayText(bytes.toStdString()), shown);
  }

  // Of the five entries in P, only A.APP and b.app come back: notes.txt fails the pattern, and
  // folder.app, though its name matches, is a directory.
  void fileListListsMatchingFilesSorted() {
    platform::FileList list;
    list.SetPattern("*.app");
    QVERIFY(list.SetDirectory("C:\\Program\\P"));
    QCOMPARE(list.FileNames(), (std::vector<std::string>{"A.APP", "b.app"}));
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(1)->text(), QStringLiteral("b.app"));
    QCOMPARE(list.Directory(), std::string("C:\\Program\\P"));
    // A freshly filled list has no selection: index -1 and an empty name.
    QCOMPARE(list.SelectedIndex(), -1);
    QCOMPARE(list.SelectedFileName(), std::string());
  }

  // Three ways a directory can fail: it does not exist, it names a file, or its drive has no
  // mapping, since the sandbox's environment maps only drive C.
  void fileListKeepsItsListWhenDirectoryFails_data() {
    QTest::addColumn<QString>("directory");
    QTest::newRow("missing directory") << QStringLiteral("C:\\Program\\Missing");
    QTest::newRow("a file") << QStringLiteral("C:\\Program\\P\\b.app");
    QTest::newRow("drive not available") << QStringLiteral("Q:\\P");
  }
  void fileListKeepsItsListWhenDirectoryFails() {
    QFETCH(QString, directory);
    platform::FileList list;
    list.SetPattern("*.app");
    QVERIFY(list.SetDirectory("C:\\Program\\P"));
    QVERIFY(list.SelectItem(1));
    // A failed SetDirectory must leave the names, the directory and the selection exactly as they
    // were.
    QVERIFY(!list.SetDirectory(directory.toStdString()));
    QCOMPARE(list.FileNames(), (std::vector<std::string>{"A.APP", "b.app"}));
    QCOMPARE(list.Directory(), std::string("C:\\Program\\P"));
    QCOMPARE(list.SelectedFileName(), std::string("b.app"));
  }

  // Selection from code raises Click even when the item is selected already; an index outside the
  // list fails without a Click and keeps the selection.
  void selectItemRaisesClickOrFails() {
    platform::FileList list;
    list.SetPattern("*.app");
    QVERIFY(list.SetDirectory("C:\\Program\\P"));
    QSignalSpy clicks(&list, &platform::FileList::Click);
    std::string name_at_click;
    // Recording the name inside the handler checks that the selection has already changed when
    // Click is raised.
    connect(&list, &platform::FileList::Click, [&] { name_at_click = list.SelectedFileName(); });

    QVERIFY(list.SelectItem(1));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(name_at_click, std::string("b.app"));
    QVERIFY(list.SelectItem(1));  // the code's selection raises Click every time
    QCOMPARE(clicks.count(), 2);
    // With two items, 2 is one past the end and fails, as -1 does.
    QVERIFY(!list.SelectItem(2));
    QVERIFY(!list.SelectItem(-1));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(list.SelectedIndex(), 1);

    QVERIFY(list.SetDirectory("C:\\Program\\Q"));  // a refill selects nothing, silently
    QCOMPARE(list.SelectedIndex(), -1);
    QCOMPARE(clicks.count(), 2);
    QVERIFY(!list.SelectItem(1));
    // Clear empties the directory as well as the items, after which no index can be selected.
    list.Clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.Directory(), std::string());
    QVERIFY(!list.SelectItem(0));
    QCOMPARE(clicks.count(), 2);
  }

  // A mouse click on an item and an arrow key each count as the user's choice and raise one Click
  // each.
  void userChoiceRaisesClick() {
    platform::FileList list;
    list.SetPattern("*.app");
    QVERIFY(list.SetDirectory("C:\\Program\\P"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &platform::FileList::Click);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(0)).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(list.SelectedFileName(), std::string("A.APP"));
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(list.SelectedFileName(), std::string("b.app"));
  }

  // Each click on an item raises exactly one Click, whether the item changes or not; a click on
  // empty space raises none.
  void everyClickOnAnItemRaisesClick() {
    platform::FileList list;
    list.SetPattern("*.app");
    QVERIFY(list.SetDirectory("C:\\Program\\P"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.SelectItem(0));
    QSignalSpy clicks(&list, &platform::FileList::Click);
    const auto click = [&](QPoint at, Qt::KeyboardModifiers modifiers = {}) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, at);
    };
    const QPoint first = list.visualItemRect(list.item(0)).center();
    const QPoint second = list.visualItemRect(list.item(1)).center();

    click(first);  // the item that is selected already
    QCOMPARE(clicks.count(), 1);
    click(second);  // another item: one Click, not one for the press and one for the choice
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(list.SelectedFileName(), std::string("b.app"));
    click(second);
    QCOMPARE(clicks.count(), 3);
    // Two rows sit at the top, so a point 2 pixels above the viewport's bottom falls below every
    // item.
    click(QPoint(second.x(), list.viewport()->height() - 2));  // below the items
    QCOMPARE(clicks.count(), 3);
    // From b.app, Up moves the selection to A.APP, which the user's keys also report with Click.
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(clicks.count(), 4);
  }

  // Text gives back the bytes exactly while the screen shows line ends as "\n" and drops the
  // byte-order mark; a mark before bytes that are not UTF-8 shows as three Latin-1 characters.
  void textBoxKeepsTextExactly_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("UTF-8") << QByteArray(
                                  "Gr\xc3\xbc\xc3\x9f"
                                  "e\r\n")
                           << QStringLiteral("Grüße\n");
    QTest::newRow("Latin-1") << QByteArray(
                                    "Gr\xfc\xdf"
                                    "e")
                             << QStringLiteral("Grüße");
    QTest::newRow("tab") << QByteArray("a\tb") << QStringLiteral("a\tb");
    QTest::newRow("byte-order mark") << QByteArray(
                                            "\xEF\xBB\xBF"
                                            "ab\r\ncd\r\n")
                                     << QStringLiteral("ab\ncd\n");
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("mark in Latin-1 text")
        << QByteArray("\xEF\xBB\xBF\xFC") << QStringLiteral("\u00EF\u00BB\u00BF\u00FC");
    // A run of CRs followed by LF makes one break.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb\r\r\n") << QStringLiteral("a\nb\n");
    // CRs not followed by LF each make a break: "d\r\r" at the end shows as "d\n\n", while
    // "c\r\r\r\n" shows one break.
    QTest::newRow("lone LF, lone CR, CR CR CR LF")
        << QByteArray("a\nb\rc\r\r\r\nd\r\r") << QStringLiteral("a\nb\nc\nd\n\n");
  }
  void textBoxKeepsTextExactly() {
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    platform::TextBox box;
    box.SetText(text.toStdString());
    QCOMPARE(box.Text(), text.toStdString());
    QCOMPARE(box.toPlainText(), shown);
    // New text starts with an empty selection at byte 0.
    QCOMPARE(box.SelectionStart(), 0);
    QCOMPARE(box.SelectionLength(), 0);
  }

  // Start and length count bytes of the text as set, line ends and all; shown is what the same
  // span looks like on screen.
  void selectionCountsBytes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shown");
    const QChar kBreak = QChar::ParagraphSeparator;  // how a selected line break reads
    // In "ab\r\ncd\r\n", a, b, CR and LF take bytes 0 to 3, so byte 4 is c.
    QTest::newRow("CR LF counts two") << QByteArray("ab\r\ncd\r\n") << 4 << 2 << "cd";
    // Bytes 0 to 6 end on the second CR; the LF after it is outside, so no second break is shown.
    QTest::newRow("ends on the CR") << QByteArray("ab\r\ncd\r\nef") << 0 << 7
                                    << QStringLiteral("ab") + kBreak + QStringLiteral("cd");
    QTest::newRow("takes the LF") << QByteArray("ab\r\ncd") << 1 << 3
                                  << QStringLiteral("b") + kBreak;
    // G and r take bytes 0 and 1, ü bytes 2 and 3, ß bytes 4 and 5, so six bytes end after ß.
    QTest::newRow("UTF-8 bytes") << QByteArray(
                                        "Gr\xc3\xbc\xc3\x9f"
                                        "e\r\nx")
                                 << 0 << 6 << QStringLiteral("Grüß");
    QTest::newRow("Latin-1 bytes") << QByteArray(
                                          "Gr\xfc\xdf"
                                          "e")
                                   << 2 << 2 << QStringLiteral("üß");
    // A start at the very end with length 0 is allowed.
    QTest::newRow("at the end") << QByteArray("abc") << 3 << 0 << QString();
    const QByteArray marked(
        "\xEF\xBB\xBF"
        "ab\r\ncd\r\n");
    // The mark takes bytes 0 to 2, so a is byte 3 and c byte 7.
    QTest::newRow("after a byte-order mark") << marked << 7 << 2 << QStringLiteral("cd");
    // Bytes 1 to 4 cover the mark's last two bytes, which show nothing, then a and b.
    QTest::newRow("from inside the mark") << marked << 1 << 4 << QStringLiteral("ab");
    QTest::newRow("the mark alone") << marked << 0 << 3 << QString();
    const QByteArray doubled("ab\r\r\ncd\r\r\nef\r\n");
    // Each CR CR LF takes three bytes, so e is byte 10.
    QTest::newRow("after two CR CR LF") << doubled << 10 << 2 << QStringLiteral("ef");
    QTest::newRow("passage over CR CR LF")
        << doubled << 0 << 9 << QStringLiteral("ab") + kBreak + QStringLiteral("cd");
    // In "a\nb\rc\r\r\nd\r\ne", b is byte 2 and nine bytes end on the LF before e, taking three
    // breaks.
    QTest::newRow("mixed line ends") << QByteArray("a\nb\rc\r\r\nd\r\ne") << 2 << 9
                                     << QStringLiteral("b") + kBreak + QStringLiteral("c") +
                                            kBreak + QStringLiteral("d") + kBreak;
  }
  void selectionCountsBytes() {
    QFETCH(QByteArray, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, shown);
    platform::TextBox box;
    box.SetText(text.toStdString());
    QVERIFY(box.SetSelectionStart(start));
    QVERIFY(box.SetSelectionLength(length));
    QCOMPARE(box.SelectionStart(), start);
    QCOMPARE(box.SelectionLength(), length);
    QCOMPARE(box.textCursor().selectedText(), shown);
  }

  // In "abc", start 4 lies past the end; start 1 with length 2 reaches byte 3, the end, but length
  // 3 would pass it. Failed calls leave the selection as it was.
  void selectionOutsideTheTextFails() {
    platform::TextBox box;
    box.SetText("abc");
    QVERIFY(!box.SetSelectionStart(4));
    QVERIFY(!box.SetSelectionStart(-1));
    QVERIFY(box.SetSelectionStart(1));
    QVERIFY(box.SetSelectionLength(2));
    QVERIFY(!box.SetSelectionLength(3));
    QVERIFY(!box.SetSelectionLength(-1));
    QCOMPARE(box.SelectionStart(), 1);
    QCOMPARE(box.SelectionLength(), 2);
    QVERIFY(box.SetSelectionStart(2));  // a new start drops the selection
    QCOMPARE(box.SelectionLength(), 0);
  }

  // UpdateText should keep paragraph 20's third line at the top whether text is added below, a
  // paragraph above grows or that paragraph itself grows; -1 marks text too short to reach it,
  // which should leave the box at its bottom.
  void updateTextShowsTheSameFirstLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<int>("line");
    QTest::newRow("a line is added at the end")
        << QByteArray::fromStdString(sandbox::WrappingText(40) + "one more\r\n") << 20 << 2;
    QTest::newRow("a paragraph above grows")
        << QByteArray::fromStdString(sandbox::WrappingText(40, 3)) << 20 << 2;
    QTest::newRow("the paragraph itself grows")
        << QByteArray::fromStdString(sandbox::WrappingText(40, 20)) << 20 << 2;
    QTest::newRow("the text ends above the line")
        << QByteArray::fromStdString(sandbox::WrappingText(10)) << -1 << -1;
  }
  void updateTextShowsTheSameFirstLine() {
    QFETCH(QByteArray, text);
    QFETCH(int, paragraph);
    QFETCH(int, line);
    platform::TextBox box;
    // In a box this narrow each paragraph of WrappingText wraps over several lines.
    box.resize(300, 200);
    box.SetText(sandbox::WrappingText(40));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The user turns the wheel until paragraph 20's third line stands at the top.
    while (FirstShownLine(box) < std::make_pair(20, 2)) {
      // A delta of -40 is a third of the usual 120-unit notch, so each step scrolls down a little
      // and the loop stops soon after the line reaches the top.
      QWheelEvent wheel(QPointF(50, 50), box.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                        QPoint(0, -40), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(box.viewport(), &wheel);
    }
    QCOMPARE(FirstShownLine(box), std::make_pair(20, 2));

    box.UpdateText(text.toStdString());
    // Lets any layout or scrolling work posted as events run before the position is read.
    QCoreApplication::processEvents();
    if (paragraph < 0) {  // as far down as the new text goes
      QCOMPARE(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
    } else {
      QCOMPARE(FirstShownLine(box), std::make_pair(paragraph, line));
    }
  }

  // Setting even the same text again gives a new Revision and drops the selection.
  void newTextResetsSelectionAndRevision() {
    platform::TextBox box;
    box.SetText("abc\r\n");
    const std::uint64_t first = box.Revision();
    QVERIFY(box.SetSelectionStart(1));
    QVERIFY(box.SetSelectionLength(2));
    box.SetText("abc\r\n");
    QVERIFY(box.Revision() != first);
    QCOMPARE(box.SelectionStart(), 0);
    QCOMPARE(box.SelectionLength(), 0);
    QVERIFY(!box.textCursor().hasSelection());
  }

  // a, b, CR and LF take bytes 0 to 3, ü bytes 4 and 5, d byte 6, so the end is byte 7; two
  // Shift+Left steps over d and ü give start 4, length 3, and one more over the line break counts
  // CR LF as two bytes.
  void userSelectionReadsBackInBytes() {
    platform::TextBox box;
    box.SetText(
        "ab\r\n\xc3\xbc"
        "d");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(box.SelectionStart(), 7);
    QCOMPARE(box.SelectionLength(), 0);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(box.SelectionStart(), 4);
    QCOMPARE(box.SelectionLength(), 3);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);  // over the line break
    QCOMPARE(box.SelectionStart(), 2);
    QCOMPARE(box.SelectionLength(), 5);
  }

  // The mark takes bytes 0 to 2, a and b 3 and 4, CR CR LF 5 to 7, c and d 8 and 9, so the end is
  // byte 10; stepping over the line end adds all three bytes, and the start of the text is byte 3,
  // after the mark.
  void userSelectionAfterMarkAndCrCrLfReadsBackInBytes() {
    platform::TextBox box;
    box.SetText(
        "\xEF\xBB\xBF"
        "ab\r\r\ncd");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(box.SelectionStart(), 10);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(box.SelectionStart(), 8);
    QCOMPARE(box.SelectionLength(), 2);
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);  // over the line end, CRs and all
    QCOMPARE(box.SelectionStart(), 5);
    QCOMPARE(box.SelectionLength(), 5);
    QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box.SelectionStart(), 3);  // the text begins after the mark
    QCOMPARE(box.SelectionLength(), 7);
    QCOMPARE(box.textCursor().selectedText(),
             QStringLiteral("ab") + QChar(QChar::ParagraphSeparator) + QStringLiteral("cd"));
  }

  // Typing, Backspace and Delete all leave both the bytes and the screen's text unchanged.
  void userCannotEdit() {
    platform::TextBox box;
    box.SetText("locked\r\n");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClicks(&box, "xy");
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.Text(), std::string("locked\r\n"));
    QCOMPARE(box.toPlainText(), QStringLiteral("locked\n"));
  }

  // Values set from code keep the group exclusive, so turning 1 on turns 2 off; turning 1 off
  // leaves all four off; index 4 is past the end; none of it raises Click.
  void optionButtonsFromCodeRaiseNoClick() {
    QWidget parent;
    platform::OptionButtonArray buttons(4, &parent);
    QSignalSpy clicks(&buttons, &platform::OptionButtonArray::Click);
    QVERIFY(buttons.SetValue(2, true));
    QVERIFY(buttons.SetValue(1, true));
    QVERIFY(!buttons.Value(2));
    QVERIFY(buttons.Value(1));
    QVERIFY(buttons.SetValue(1, false));
    for (int i = 0; i < 4; ++i) QVERIFY(!buttons.Value(i));
    QVERIFY(!buttons.SetValue(4, true));
    QCOMPARE(clicks.count(), 0);
  }

  void userPickRaisesClickAndStaysOn() {
    QWidget parent;
    platform::OptionButtonArray buttons(4, &parent);
    // Stacked 30 pixels apart and 25 high, so every button has room and can be clicked.
    for (int i = 0; i < 4; ++i) buttons.Button(i)->setGeometry(0, 30 * i, 200, 25);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicks(&buttons, &platform::OptionButtonArray::Click);
    QVERIFY(buttons.SetValue(1, true));

    // Click carries the index of the picked button as its argument.
    QTest::mouseClick(buttons.Button(3), Qt::LeftButton, {}, OnIndicator(buttons.Button(3)));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 3);
    QVERIFY(buttons.Value(3));
    QVERIFY(!buttons.Value(1));
    // A click on the button already on raises Click again and leaves it on.
    QTest::mouseClick(buttons.Button(3), Qt::LeftButton, {}, OnIndicator(buttons.Button(3)));
    QCOMPARE(clicks.count(), 2);
    QVERIFY(buttons.Value(3));
  }

  // Points across a 200-pixel-wide button: near its right edge with no caption, in the blank past
  // a short caption, and on the caption itself; each must pick it.
  void aClickAnywhereOnTheButtonPicksIt_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("x");
    QTest::newRow("empty caption, far right") << "" << 195;
    QTest::newRow("short caption, blank part") << "Roof" << 150;
    QTest::newRow("on the caption") << "Roof" << 30;
  }
  void aClickAnywhereOnTheButtonPicksIt() {
    QFETCH(QString, caption);
    QFETCH(int, x);
    QWidget parent;
    platform::OptionButtonArray buttons(2, &parent);
    for (int i = 0; i < 2; ++i) buttons.Button(i)->setGeometry(0, 30 * i, 200, 25);
    QVERIFY(buttons.SetCaption(1, caption.toStdString()));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicks(&buttons, &platform::OptionButtonArray::Click);
    QTest::mouseClick(buttons.Button(1), Qt::LeftButton, {}, QPoint(x, 12));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 1);
    QVERIFY(buttons.Value(1));
  }

  // Rows whose text looks like HTML, holds runs of spaces, is too long for one line, or has a word
  // wider than a line.
  void tooltipsLookTheSameWhateverTheirText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("You need version 'Editor 2.0'");
    QTest::newRow("like markup") << QStringLiteral("You need version '<b>2.0-beta/3</b>'");
    QTest::newRow("runs of spaces") << QStringLiteral("You need version '<b>a  b</b>'");
    const QString words = QStringLiteral(
        "You need version 'Editor 2.0-beta/3 for x86-64 hosts, built with the toolkit of "
        "the month before last, signed by the team that keeps the family's programs' ");
    QTest::newRow("long, plain") << words + QStringLiteral("and more words after it'");
    QTest::newRow("long, like markup") << words + QStringLiteral("<b>and</b> more words after it'");
    QTest::newRow("a word wider than a line")
        << QStringLiteral("You need version '") + QString(120, QLatin1Char('x')) + "-y/z'";
  }
  void tooltipsLookTheSameWhateverTheirText() {
    QFETCH(QString, text);
    QWidget parent;
    auto* label = new platform::Label(&parent);
    // ToolTipText returns the bytes given; label->toolTip() is what Qt is handed to show.
    label->SetToolTipText(text.toStdString());
    QCOMPARE(label->ToolTipText(), text.toStdString());

    // The tooltip as Qt shows it.
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The tooltip is shown at once at a point inside the parent; QTRY_VERIFY then polls until it
    // is on screen.
    QToolTip::showText(parent.mapToGlobal(QPoint(5, 5)), label->toolTip(), label);
    QWidget* tip = nullptr;
    QTRY_VERIFY((tip = ShownToolTip()) != nullptr);
    auto* tip_label = qobject_cast<QLabel*>(tip);
    QVERIFY(tip_label != nullptr);

    // Shown as it stands, each line as wide as its words and no wider than the limit, broken
    // only where spaces stood.
    const QFontMetrics metrics(tip_label->font());
    // The width limit is kToolTipWidth average characters of the tooltip's font.
    const int limit = metrics.averageCharWidth() * platform::kToolTipWidth;
    QTextDocument document;
    document.setDefaultFont(tip_label->font());
    // The tooltip's text is read as the HTML it is shown as, and its breaks become "\n"; joined
    // with single spaces the lines must give the original text, so markup-like text shows
    // literally and breaks replace only single spaces.
    document.setHtml(tip_label->text());
    const QStringList lines =
        document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')).split('\n');
    QCOMPARE(lines.join(QLatin1Char(' ')), text);
    int widest = 0;
    for (const QString& line : lines) {
      widest = std::max(widest, metrics.horizontalAdvance(line));
      // A line may pass the limit only when it is the sole line or holds no space, as in the row
      // whose word is wider than a line.
      QVERIFY2(lines.size() == 1 || metrics.horizontalAdvance(line) <= limit ||
                   !line.contains(QLatin1Char(' ')),
               qPrintable(line));
    }
    const bool fits = metrics.horizontalAdvance(text) <= limit;
    // The tooltip is one line exactly when the whole text fits within the limit.
    QCOMPARE(lines.size() == 1, fits);
    // The box holds the lines: no narrower than the widest, and as many lines high.
    QVERIFY2(tip->width() >= widest, qPrintable(QString::number(tip->width())));
    // The height allows the lines plus room for margins, but less than two more lines.
    QVERIFY(tip->height() >= int(lines.size()) * metrics.lineSpacing());
    QVERIFY(tip->height() < (int(lines.size()) + 2) * metrics.lineSpacing());
    QToolTip::hideText();
  }

  // A caption keeps its bytes; on the button "&" is doubled, so Qt shows it as a character rather
  // than marking a shortcut key.
  void captionsKeepTheirBytes() {
    QWidget parent;
    platform::OptionButtonArray buttons(4, &parent);
    QVERIFY(buttons.SetCaption(0, "R&D  budget"));
    QCOMPARE(buttons.Caption(0), std::string("R&D  budget"));
    QCOMPARE(buttons.Button(0)->text(), QStringLiteral("R&&D  budget"));  // "&" shows as is
    // Index 4 is past the four buttons: setting fails and reading gives an empty string.
    QVERIFY(!buttons.SetCaption(4, "x"));
    QCOMPARE(buttons.Caption(4), std::string());

    platform::Label label;
    label.SetCaption("<b>Up</b> & down");
    QCOMPARE(label.Caption(), std::string("<b>Up</b> & down"));
    // Plain-text format, so the caption's markup is shown as it stands.
    QCOMPARE(label.textFormat(), Qt::PlainText);
    label.SetToolTipText("You need version 'Editor 2.0'");
    QCOMPARE(label.ToolTipText(), std::string("You need version 'Editor 2.0'"));
    label.SetToolTipText("");
    // An empty tooltip text leaves Qt's tooltip empty.
    QVERIFY(label.toolTip().isEmpty());
  }

  // Before any signal ExitStatus returns its argument; after SIGHUP it returns 128 + SIGHUP, 129
  // where SIGHUP is 1.
  void sessionEndTurnsASignalIntoAnEvent() {
    platform::SessionEnd session_end;
    QSignalSpy ended(&session_end, &platform::SessionEnd::Ended);
    QCOMPARE(session_end.ExitStatus(3), 3);
    QCOMPARE(::raise(SIGHUP), 0);  // the default action would end the test program
    QCOMPARE(ended.count(), 0);    // nothing runs in the handler but the pipe's write
    // Ended arrives only once the event loop runs, which the spy's wait allows for up to 5
    // seconds.
    QVERIFY(ended.wait(5000));
    QCOMPARE(session_end.Signal(), SIGHUP);
    QCOMPARE(session_end.ExitStatus(0), 128 + SIGHUP);
    QCOMPARE(::raise(SIGTERM), 0);  // once ended, further signals change nothing
    QTest::qWait(50);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(session_end.Signal(), SIGHUP);
  }

  // The states array is indexed by value: 0 Unchecked, 1 Checked, 2 PartiallyChecked; the order 1,
  // 2, 0 changes the state at each step.
  void checkBoxHasThreeValues() {
    platform::CheckBox box;
    const Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    for (int value : {1, 2, 0}) {
      QVERIFY(box.SetValue(value));
      QCOMPARE(box.Value(), value);
      QCOMPARE(box.checkState(), states[value]);
    }
    QVERIFY(box.SetValue(2));
    // Values outside 0 to 2 fail and leave the box at 2.
    QVERIFY(!box.SetValue(3));
    QVERIFY(!box.SetValue(-1));
    QCOMPARE(box.Value(), 2);
  }

  // From the partial state a user's click goes to 0, and further clicks alternate between 1 and 0,
  // never reaching 2.
  void userClickSwitchesBetweenCheckedAndUnchecked() {
    platform::CheckBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.SetValue(2));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
    QCOMPARE(box.Value(), 0);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
    QCOMPARE(box.Value(), 1);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
    QCOMPARE(box.Value(), 0);
  }

 private:
  // Held by pointer so that init can build a new sandbox and cleanup destroy it for each test;
  // Sandbox cannot be copied.
  std::unique_ptr<sandbox::Sandbox> sandbox_;
};

// QTEST_MAIN creates the QApplication and runs the slots; the .moc include supplies the
// meta-object code that Q_OBJECT needs in a .cc file.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
