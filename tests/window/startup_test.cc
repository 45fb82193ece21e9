// The window's layout, its start-up and its shutdown.
#include <signal.h>

#include <map>
#include <string>
#include <vector>

#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "toolkit/qt/display_loss.h"
#include "toolkit/qt/frame.h"

#include "status/status.h"
#include "tests/window/window_harness.h"
#include "window/declarations.h"
#include "window/notices.h"

using window_test::Harness;
using window_test::Item;
using window_test::Lines;

namespace {

// Converts twips to pixels at 1440 twips per inch, rounding to the nearest pixel; for example 9696
// twips at 96 dpi gives 9696 * 96 / 1440 = 646.4, so 646, and 5232 gives 348.8, so 349.
int Pixels(int twips, int dpi) { return qRound(twips * dpi / 1440.0); }

// The identification string that start-up sets as the window title and records under the key ID in
// the status databank.
const char kId[] = "'Pathwarden' KYT Project manager v100";

// A control as the window places it: its name, its class, the control that holds it, and
// its rectangle in twips.
struct Placed {
  std::string name;
  QString kind;
  QString container;
  // Position and size relative to the container, still in twips; the tests convert it with Pixels
  // at the window's dpi.
  QRect twips;
};

// Every control in the order the window places them.
std::vector<Placed> PlacedControls() {
  std::vector<Placed> placed;
  // Appends one control; the call order below fixes both the order of the layout's lines and the
  // order of the data rows.
  const auto row = [&](std::string name, const char* kind, const char* container, int left, int top,
                       int width, int height) {
    placed.push_back({std::move(name), QString::fromLatin1(kind), QString::fromLatin1(container),
                      QRect(left, top, width, height)});
  };
  // Frames are placed in the window; every other control is placed in its frame, with coordinates
  // relative to that frame.
  row("Frame2", "platform::Frame", "Window", 0, 0, 9612, 1212);
  row("ProjectList", "platform::FileList", "Frame2", 120, 240, 9372, 840);
  row("Frame1", "platform::Frame", "Window", 0, 1320, 5172, 1812);
  // Four overview rows, 360 twips apart: row i starts at 240 + 360 * i, so row 3 starts at 1320,
  // the same top as OverDown. Each row is 372 twips high and so overlaps the next by 12.
  for (int i = 0; i < 4; ++i) {
    const std::string number = std::to_string(i);
    row("OverCheck" + number, "platform::CheckBox", "Frame1", 120, 240 + 360 * i, 252, 372);
    row("OverPoint" + number, "platform::OptionButton", "Frame1", 360, 240 + 360 * i, 3972, 372);
  }
  // Up, the grey rectangle and Down stack in one column: Up covers 240 to 612, Shape1 600 to 1332,
  // Down 1320 to 1692.
  row("OverUp", "platform::CommandButton", "Frame1", 4440, 240, 612, 372);
  row("Shape1", "platform::FilledRectangle", "Frame1", 4440, 600, 612, 732);
  row("OverDown", "platform::CommandButton", "Frame1", 4440, 1320, 612, 372);
  row("Frame3", "platform::Frame", "Window", 0, 3240, 5172, 1932);
  row("ProjectStatus", "platform::TextBox", "Frame3", 120, 240, 4932, 1572);
  row("Frame4", "platform::Frame", "Window", 5280, 1320, 4332, 3852);
  row("AppList", "platform::FileList", "Frame4", 120, 240, 4092, 1032);
  row("UpToDate", "platform::Label", "Frame4", 2040, 1320, 2172, 252);
  row("Label1", "platform::Label", "Frame4", 120, 1440, 2292, 252);
  row("AppStatus", "platform::TextBox", "Frame4", 240, 1680, 3972, 1092);
  row("Label2", "platform::Label", "Frame4", 120, 2880, 2412, 252);
  row("DocList", "platform::SortedList", "Frame4", 240, 3120, 3972, 624);
  return placed;
}

// The layout that the window prints at dpi: the window's client area, then every control
// in pixels relative to its container, as placed.
std::string LayoutAt(int dpi) {
  // Builds one layout line: name, container, then x, y, width and height, each converted to pixels
  // and rounded separately.
  const auto line = [dpi](const std::string& name, const QString& container, const QRect& twips) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6\n")
        .arg(QString::fromStdString(name), container)
        .arg(Pixels(twips.x(), dpi))
        .arg(Pixels(twips.y(), dpi))
        .arg(Pixels(twips.width(), dpi))
        .arg(Pixels(twips.height(), dpi))
        .toStdString();
  };
  // The window comes first, with "-" as its container; at 96 dpi its client area prints as 0 0 646
  // 349.
  std::string layout = line("Window", QStringLiteral("-"), QRect(0, 0, 9696, 5232));
  for (const Placed& control : PlacedControls()) {
    layout += line(control.name, control.container, control.twips);
  }
  return layout;
}

}  // namespace

// Tests the window's control placement, look, focus order and start-up state in this process, and
// its ending after the --layout option, a signal or a lost display by running the built program.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt calls init and cleanup around every test function and every data row, so each one gets a
  // fresh Harness and sandbox.
  void init() { h_ = std::make_unique<Harness>(); }
  void cleanup() { h_.reset(); }

  // One data row per placed control, tagged with the control's name; the test function uses that
  // tag to find the control.
  void controlsStandInTheirPlaces_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips");
    for (const Placed& control : PlacedControls()) {
      QTest::newRow(control.name.c_str()) << control.kind << control.container << control.twips;
    }
  }
  // Each control must have the expected class, parent and pixel geometry, and it must be visible
  // within the window and enabled.
  void controlsStandInTheirPlaces() {
    QFETCH(QString, kind);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    window::Window& window = h_->Create();
    auto* control = window.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control != nullptr);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), container);
    // Horizontal values are converted with the x dpi and vertical ones with the y dpi, as the
    // geometry check below does.
    const int x = window.logicalDpiX();
    const int y = window.logicalDpiY();
    QCOMPARE(control->geometry(), QRect(Pixels(twips.x(), x), Pixels(twips.y(), y),
                                        Pixels(twips.width(), x), Pixels(twips.height(), y)));
    // isVisibleTo checks visibility relative to the window, so the result does not depend on
    // whether the window itself is shown.
    QVERIFY(control->isVisibleTo(&window));
    QVERIFY(control->isEnabled());
  }

  void layoutListsEveryControlInPixels() {
    window::Window& window = h_->Create();
    // LayoutAt takes a single dpi, so the comparison below is valid only when both axes share it.
    QCOMPARE(window.logicalDpiX(), window.logicalDpiY());
    QCOMPARE(window.Layout(), LayoutAt(window.logicalDpiX()));
    // The layout that the Windows build must print too.
    QFile expected(QStringLiteral(PATHWARDEN_LAYOUT_96DPI));
    // PATHWARDEN_LAYOUT_96DPI names a file of expected output; its contents must match the layout
    // computed here at 96 dpi.
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(expected.readAll().toStdString(), LayoutAt(96));
  }

  // Runs the built program with --layout on the offscreen platform: it must exit with 0, print the
  // 96-dpi layout and still leave running=No as the databank's last line.
  void layoutOptionPrintsTheLayoutAndRecordsTheEnd() {
    QProcess process;
    Launch(process, {{"QT_QPA_PLATFORM", "offscreen"}}, {QStringLiteral("--layout")});
    // A failed QVERIFY inside Launch returns only from Launch, so the caller checks for failure
    // here and stops.
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput().toStdString(), LayoutAt(96));
    QVERIFY(h_->StatusDatabank().ends_with("Pathwarden running=No\r\n"));
  }

  void windowHasAFixedBorderAndItsStartLook() {
    window::Window& window = h_->Create();
    // Minimum and maximum size both equal the client area, which keeps the window at one fixed
    // size.
    const QSize client(Pixels(9696, window.logicalDpiX()), Pixels(5232, window.logicalDpiY()));
    QCOMPARE(window.minimumSize(), client);
    QCOMPARE(window.maximumSize(), client);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(window.windowTitle(), QStringLiteral("Pathwarden"));

    const auto title = [&](const char* frame) {
      return window.findChild<QGroupBox*>(QString::fromLatin1(frame))->title();
    };
    QCOMPARE(title("Frame1"), QStringLiteral("General project overview"));
    QCOMPARE(title("Frame2"), QStringLiteral("Current projects loaded"));
    QCOMPARE(title("Frame3"), QStringLiteral("Current project status"));
    QCOMPARE(title("Frame4"), QStringLiteral("Applications"));
    QCOMPARE(h_->OverUp()->text(), QStringLiteral("Up"));
    QCOMPARE(h_->OverDown()->text(), QStringLiteral("Down"));
    QCOMPARE(window.findChild<platform::Label*>("Label1")->Caption(),
             std::string("Current application status:"));
    QCOMPARE(window.findChild<platform::Label*>("Label2")->Caption(),
             std::string("Documentation:"));
    for (int row = 0; row < 4; ++row) {
      QVERIFY(h_->OverCheck(row)->isTristate());
      QVERIFY(h_->OverCheck(row)->text().isEmpty());
      QVERIFY(h_->OverPoint(row)->text().isEmpty());
    }

    platform::Label* up_to_date = h_->UpToDate();
    // Before start-up the caption carries a leading space; after Start the test below expects
    // "UPDATE REQUIRED" with no space.
    QCOMPARE(up_to_date->Caption(), std::string(" UPDATE REQUIRED"));
    QVERIFY(up_to_date->alignment() & Qt::AlignRight);
    QCOMPARE(up_to_date->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(up_to_date->font().pointSizeF(), 7.8);
    QVERIFY(up_to_date->font().bold());

    auto* doc_list = window.findChild<QListWidget*>("DocList");
    QCOMPARE(doc_list->count(), 0);
    QVERIFY(doc_list->isSortingEnabled());

    // The rectangle between Up and Down is solid light grey to its edges.
    auto* shape = window.findChild<QWidget*>("Shape1");
    const QImage image = shape->grab().toImage();
    // Checks the top-left corner, the centre and the bottom-right corner, so the fill must reach
    // the rectangle's edges.
    for (const QPoint& point : {QPoint(0, 0), image.rect().center(), image.rect().bottomRight()}) {
      QCOMPARE(image.pixelColor(point), QColor(224, 224, 224));
    }
  }

  void controlsLieInsideTheirFrameLine() {
    window::Window& window = h_->Start();
    const QList<platform::Frame*> frames = window.findChildren<platform::Frame*>();
    QCOMPARE(frames.size(), 4);
    for (platform::Frame* frame : frames) {
      const QRect border = frame->BorderRect();
      const int line = platform::Frame::kLineWidth;
      // Shrinks the border rectangle by the line width on every side; each direct child must lie
      // wholly inside the line.
      const QRect inside = border.adjusted(line, line, -line, -line);
      for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(inside.contains(control->geometry()), qPrintable(control->objectName()));
      }
      // The line stands where the frame says, beside its title, with background above it.
      const QImage image = frame->grab().toImage();
      // Samples 12 pixels to the right of the title's end; the pixel on the border's top row must
      // differ from the one two pixels above it.
      const int x = frame->TitleRect().right() + 12;
      QVERIFY2(image.pixelColor(x, border.top()) != image.pixelColor(x, border.top() - 2),
               qPrintable(frame->objectName()));
    }
  }

  void tabMovesThroughTheFocusOrder() {
    window::Window& window = h_->Create();
    const QStringList expected = {"ProjectStatus", "OverPoint0", "OverPoint1", "OverPoint2",
                                  "OverPoint3",    "OverCheck0", "OverCheck1", "OverCheck2",
                                  "OverCheck3",    "AppStatus",  "DocList",    "ProjectList",
                                  "AppList",       "OverDown",   "OverUp",     "ProjectStatus"};
    QStringList order;
    QWidget* widget = window.findChild<QWidget*>("ProjectStatus");
    order << widget->objectName();
    // Follows the focus chain and skips widgets without tab focus and the window itself until 16
    // names are collected. The expected list ends with ProjectStatus again, which shows that the
    // chain wraps around to its start.
    while (order.size() < expected.size()) {
      do {
        widget = widget->nextInFocusChain();
      } while (!(widget->focusPolicy() & Qt::TabFocus) || widget == &window);
      order << widget->objectName();
    }
    QCOMPARE(order, expected);
  }

  // Beta is written before Alpha, yet Alpha is listed first and selected, so the list is sorted by
  // name. Its six items fill the four rows, and its applications are listed from its own folder.
  void startUpRegistersAndShowsTheFirstProject() {
    h_->WriteProject("Beta", {{"Beta one", "DONE"}}, "Beta status\r\n");
    h_->WriteProject("Alpha", window_test::NumberedItems(6), "Alpha\r\nstatus\r\n");
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h_->WriteBesideProgram("Alpha/Viewer.app", Lines({"Version=Viewer 1.0"}));
    window::Window& window = h_->Start();

    QCOMPARE(window.windowTitle(), QString::fromLatin1(kId));
    QVERIFY(window.isVisible());
    // Masks only the minimized and maximized bits, so other state bits such as an active window do
    // not affect the comparison.
    QCOMPARE(window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
    // Registration first, then the identification string, each key in one line.
    QCOMPARE(h_->StatusDatabank(),
             Lines({"Pathwarden running=Yes", "Pathwarden last login date (DDMMMYYYY)=05Mar2026",
                    "Pathwarden last login time (HH:MM:SS)=14:07:09",
                    "Pathwarden path=C:\\Program\\pathwarden.EXE",
                    "Pathwarden ID='Pathwarden' KYT Project manager v100"}));
    // The location databank c/FileLoc must name the status folder that start-up writes.
    QCOMPARE(h_->sandbox().Read("c/FileLoc").value_or(""), Lines({"STATUS=C:\\Temp\\STATUS"}));

    QCOMPARE(h_->ProjectList()->Directory(), std::string("C:\\Program"));
    QCOMPARE(h_->ProjectList()->FileNames(),
             (std::vector<std::string>{"Alpha.Project", "Beta.Project"}));
    QCOMPARE(h_->ProjectList()->SelectedIndex(), 0);
    QCOMPARE(h_->AppList()->Directory(), std::string("C:\\Program\\Alpha"));
    QCOMPARE(h_->AppList()->FileNames(), (std::vector<std::string>{"Editor.app", "Viewer.app"}));
    QCOMPARE(h_->AppList()->SelectedIndex(), 0);
    QCOMPARE(h_->Captions(), (std::vector<std::string>{"Item 1", "Item 2", "Item 3", "Item 4"}));
    // The overview's scroll state is held in Declarations, and the first project leaves it at top
    // 1 with row 0 selected.
    QCOMPARE(int(Declarations::OverviewTop), 1);
    QCOMPARE(int(Declarations::OverviewSelected), 0);
    QCOMPARE(h_->ProjectStatus()->Text(), std::string("Alpha\r\nstatus\r\n"));
    QCOMPARE(h_->UpToDate()->Caption(), std::string("UPDATE REQUIRED"));
    QCOMPARE(h_->UpToDate()->ToolTipText(), std::string("You need version 'Editor 2.0'"));
    QCOMPARE(h_->AppStatus()->Text(), std::string("N/A"));
    QCOMPARE(window.findChild<QListWidget*>("DocList")->count(), 0);
  }

  // With no project files the list is empty. The status box explains where project files belong,
  // and the verdict, application status, overview rows and Up/Down buttons all stay empty or
  // disabled.
  void startUpWithoutProjectsSaysWhereProjectFilesBelong() {
    h_->Start();
    QCOMPARE(STATUS::GetStatusValue("Pathwarden", "ID"), std::string(kId));
    QCOMPARE(h_->ProjectList()->count(), 0);
    const std::string notice = h_->ProjectStatus()->Text();
    // The folder as the host spells it, where the user finds it.
    const std::string folder = h_->sandbox().Host("c/Program");
    QCOMPARE(notice, window::NoProjectNotice(folder));
    QVERIFY(notice.find("(*.Project)") != std::string::npos);
    QVERIFY(notice.find("\r\n" + folder + "\r\n") != std::string::npos);
    // No verdict, no application, nothing to scroll.
    QCOMPARE(h_->UpToDate()->Caption(), std::string());
    QVERIFY(h_->UpToDate()->toolTip().isEmpty());
    QCOMPARE(h_->AppStatus()->Text(), std::string());
    QCOMPARE(h_->Captions(), (std::vector<std::string>{"", "", "", ""}));
    QCOMPARE(h_->CheckValues(), (std::vector<int>{0, 0, 0, 0}));
    QVERIFY(!h_->OverUp()->isEnabled());
    QVERIFY(!h_->OverDown()->isEnabled());
    QCOMPARE(int(Declarations::OverviewTop), 0);

    // A project file put in place shows without a click.
    h_->WriteProject("Alpha", window_test::NumberedItems(5), "Alpha status\r\n");
    // Polls for up to 1000 ms: the program must notice the new file by itself.
    QTRY_COMPARE_WITH_TIMEOUT(h_->ProjectStatus()->Text(), std::string("Alpha status\r\n"), 1000);
    QCOMPARE(h_->ProjectList()->SelectedFileName(), std::string("Alpha.Project"));
    QCOMPARE(h_->Captions(), (std::vector<std::string>{"Item 1", "Item 2", "Item 3", "Item 4"}));
    QVERIFY(h_->OverDown()->isEnabled());
  }

  // The location databank points at a drive that cannot be reached. Start-up must still set the
  // title, show the window and load the project.
  void startUpGoesOnWhenTheStatusDatabankIsOutOfReach() {
    // The location databank names a drive that is not available.
    h_->sandbox().Write("c/FileLoc", Lines({"STATUS=Q:\\STATUS"}));
    h_->WriteProject("Alpha", window_test::NumberedItems(2), "Alpha status\r\n");
    window::Window& window = h_->Start();
    QCOMPARE(window.windowTitle(), QString::fromLatin1(kId));
    QVERIFY(window.isVisible());
    QCOMPARE(h_->ProjectStatus()->Text(), std::string("Alpha status\r\n"));
    // Only two items exist, so the last two overview rows stay empty.
    QCOMPARE(h_->Captions(), (std::vector<std::string>{"Item 1", "Item 2", "", ""}));
  }

  // One row per signal, each tagged with the situation that sends it.
  void sessionEndByASignalRecordsThatTheProgramNoLongerRuns_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, the desktop session ends") << SIGTERM;
    QTest::newRow("SIGHUP, the terminal is closed") << SIGHUP;
    QTest::newRow("SIGINT, Ctrl-C") << SIGINT;
  }
  void sessionEndByASignalRecordsThatTheProgramNoLongerRuns() {
    QFETCH(int, signal);
    h_->WriteProject("Alpha", window_test::NumberedItems(2), "Alpha status\r\n");
    QProcess process;
    StartProgram(process, {{"QT_QPA_PLATFORM", "offscreen"}});
    QVERIFY(!QTest::currentTestFailed());

    // kill returns 0 when the signal was delivered to the running program.
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // NormalExit means the program handled the signal and exited by itself, with code 128 plus the
    // signal number; for SIGTERM (15) that is 143.
    QCOMPARE(process.exitCode(), 128 + signal);
    const std::string databank = h_->StatusDatabank();
    QVERIFY2(databank.ends_with("Pathwarden running=No\r\n"), databank.c_str());
    // No running=Yes line may remain, so the end must replace the registration rather than add a
    // line after it; the ID line must stay.
    QVERIFY(databank.find("running=Yes") == std::string::npos);
    QVERIFY(databank.find("Pathwarden ID='Pathwarden' KYT Project manager v100\r\n") !=
            std::string::npos);
  }

  void displayLossRecordsThatTheProgramNoLongerRuns() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) QSKIP("needs Xvfb (Debian package xvfb) for a display to lose");
    h_->WriteProject("Alpha", window_test::NumberedItems(2), "Alpha status\r\n");
    // A private display: the first free number, reached only through an abstract socket, so
    // that the server leaves no socket or lock file outside the sandbox.
    QProcess server;
    // -displayfd 1 makes Xvfb write its display number to standard output, where the QProcess
    // reads it as a line.
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-nolisten", "unix", "-nolock",
                        "-screen", "0", "1024x768x24"});
    QVERIFY(server.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
    // Prefixes ":" to form a DISPLAY value such as ":1".
    const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed());

    QProcess process;
    StartProgram(process, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}});
    QVERIFY(!QTest::currentTestFailed());
    // The server is killed only after StartProgram has seen the program register, so the display
    // is lost while the program runs.
    server.kill();
    QVERIFY(server.waitForFinished(10000));

    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The program must exit by itself with the status reserved for a lost display, after recording
    // running=No.
    QCOMPARE(process.exitCode(), platform::kDisplayLostStatus);
    const std::string databank = h_->StatusDatabank();
    QVERIFY2(databank.ends_with("Pathwarden running=No\r\n"), databank.c_str());
    QVERIFY(databank.find("running=Yes") == std::string::npos);
    QVERIFY(process.readAllStandardError().contains("the connection to the display broke"));
  }

 private:
  // Starts the real program in C:\\Program with the sandbox's drives, the variables and the
  // arguments given.
  void Launch(QProcess& process, const std::map<QString, QString>& variables,
              const QStringList& arguments) {
    // The program runs from the sandbox's C:\Program folder, so a path that start-up records
    // refers to the sandbox.
    sandbox::Sandbox& box = h_->sandbox();
    const QString program = QString::fromStdString(box.Host("c/Program/pathwarden"));
    // The binary is copied only once per sandbox, and only if it is missing.
    if (!QFile::exists(program)) QVERIFY(QFile::copy(QStringLiteral(PATHWARDEN_BINARY), program));
    box.MakeDirectory("home");
    // The environment starts empty: only HOME, the sandbox backend's variables, XDG_RUNTIME_DIR
    // and the given variables reach the program. Later inserts override earlier ones, so the given
    // variables win.
    QProcessEnvironment environment;
    environment.insert("HOME", QString::fromStdString(box.Host("home")));
    for (const auto& [name, value] : box.backend().environment) {
      environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    // Passes on the test's own runtime directory.
    environment.insert("XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR"));
    for (const auto& [name, value] : variables) environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(box.Host("work")));
    process.start(program, arguments);
    // Up to 30 seconds for each step: a loaded machine starts the program slowly.
    QVERIFY(process.waitForStarted(30000));
  }

  // Launches the program without arguments and waits until it has registered.
  void StartProgram(QProcess& process, const std::map<QString, QString>& variables) {
    // Starts the program without arguments.
    Launch(process, variables, {});
    // Returns at once if Launch failed, since its QVERIFY returned only from Launch.
    QVERIFY(!QTest::currentTestFailed());
    // Start-up writes the ID after registration, so once the ID appears the running=Yes line must
    // already be present.
    QTRY_VERIFY_WITH_TIMEOUT(h_->StatusDatabank().find("Pathwarden ID=") != std::string::npos,
                             30000);
    QVERIFY(h_->StatusDatabank().find("Pathwarden running=Yes\r\n") != std::string::npos);
  }

  // Owned per test function and per data row: init creates it and cleanup destroys it.
  std::unique_ptr<Harness> h_;
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
