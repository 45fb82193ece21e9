// The window follows the files that it shows while other programs of the family change
// them: each change by a real kyt process shows within a second, the user's place stays,
// a burst of changes costs a bounded number of refreshes, and what is gone is replaced as
// at start-up.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "tests/support/kyt_runner.h"
#include "tests/window/window_harness.h"
#include "toolkit/qt/file_watch.h"
#include "window/declarations.h"
#include "window/notices.h"

using window_test::Harness;
using window_test::Lines;
using window_test::NumberedItems;

namespace {

using Strings = std::vector<std::string>;

// A change is on screen within this bound: the refresh comes within half a second.
constexpr int kShows = 1000;

// A status text of many lines, so that its box can scroll, with item 2's passage halfway.
std::string LongText(const std::string& prefix) {
  std::string text;
  for (int line = 1; line <= 60; ++line) {
    text += prefix + " line " + std::to_string(line) + (line == 30 ? ": Item 2 next" : "") + "\r\n";
  }
  return text;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A change by another program, and how the window shows it.
struct Change {
  const char* tag;
  std::vector<std::string> kyt;
  std::function<bool(Harness&)> shown;
};

// Records where the window's widgets paint, in the window's coordinates.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* window) : window_(window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) widget->installEventFilter(this);
  }
  QRegion painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QRegion region = static_cast<QPaintEvent*>(event)->region();
    painted += region.translated(widget->mapTo(window_, QPoint()));
    return false;
  }

 private:
  QWidget* window_;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"status databank: the application records its ID",
       {"status", "set", "Viewer", "ID", "viewer 1.0 "},
       [](Harness& h) {
         return h.UpToDate()->Caption() == "Up to date OK." && h.UpToDate()->toolTip().isEmpty();
       }},
      {"application file: the required version",
       {"set", "C:\\Program\\Alpha\\Viewer.app", "Version", "Viewer 3.0"},
       [](Harness& h) { return h.UpToDate()->ToolTipText() == "You need version 'Viewer 3.0'"; }},
      {"project file: an item's text",
       {"set", "C:\\Program\\Alpha.Project", "Overview3", "Third, renamed"},
       [](Harness& h) { return h.Captions()[1] == "Third, renamed"; }},
      {"project file: an item's state",
       {"set", "C:\\Program\\Alpha.Project", "Overview OK2", "working"},
       [](Harness& h) { return h.CheckValues()[0] == 2; }},
      {"project status text",
       {"log", "C:\\Program\\Alpha\\Project status.txt", "Build green"},
       [](Harness& h) { return Contains(h.ProjectStatus()->Text(), "| Build green\r\n"); }},
      {"application status text",
       {"log", "C:\\Program\\Alpha\\Viewer.txt", "Viewer ready"},
       [](Harness& h) { return Contains(h.AppStatus()->Text(), "| Viewer ready\r\n"); }},
      {"a new application file",
       {"create", "C:\\Program\\Alpha\\Zed.app"},
       [](Harness& h) {
         return h.AppList()->FileNames() == Strings{"Editor.app", "Viewer.app", "Zed.app"};
       }},
      {"a new project file",
       {"create", "C:\\Program\\Gamma.Project"},
       [](Harness& h) {
         return h.ProjectList()->FileNames() ==
                Strings{"Alpha.Project", "Beta.Project", "Gamma.Project"};
       }},
      {"a removed project file that is not shown",
       {"delete", "C:\\Program\\Beta.Project"},
       [](Harness& h) { return h.ProjectList()->FileNames() == Strings{"Alpha.Project"}; }},
  };
  return changes;
}

}  // namespace

class RefreshTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    h_ = std::make_unique<Harness>();
    h_->WriteProject("Alpha", NumberedItems(7), "");
    h_->WriteBesideProgram("Alpha/Project status.txt", LongText("Alpha"));
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h_->WriteBesideProgram("Alpha/Viewer.app", Lines({"Version=Viewer 1.0"}));
    h_->WriteBesideProgram("Alpha/Viewer.txt", LongText("Viewer"));
    h_->WriteProject("Beta", NumberedItems(2), "Beta status\r\n");
  }
  void cleanup() { h_.reset(); }

  void aChangeByAnotherProgramShowsAndKeepsTheUsersPlace_data() {
    QTest::addColumn<int>("change");
    for (std::size_t i = 0; i < Changes().size(); ++i) {
      QTest::newRow(Changes()[i].tag) << static_cast<int>(i);
    }
  }
  void aChangeByAnotherProgramShowsAndKeepsTheUsersPlace() {
    QFETCH(int, change);
    const Change& c = Changes()[static_cast<std::size_t>(change)];
    StartInPlace();
    QVERIFY(!c.shown(*h_));

    const sandbox::KytRun run = sandbox::RunKyt(h_->sandbox(), c.kyt);
    QCOMPARE(run.status, 0);
    const std::string databank = h_->StatusDatabank();
    QTRY_VERIFY_WITH_TIMEOUT(c.shown(*h_), kShows);
    ExpectPlaceKept();
    // A refresh records nothing: no registration, no trace.
    QCOMPARE(h_->StatusDatabank(), databank);
    QVERIFY(!h_->sandbox().Exists("c/Program/Database_IO.log"));
  }

  void aRefreshLeavesEmptyValuesAsTheyAre() {
    StartInPlace();
    // Another program leaves keys with empty values, which a click's Query would remove.
    const std::string status = h_->StatusDatabank() + "Viewer ID=\r\n";
    h_->sandbox().Write("c/Temp/STATUS", status);
    const std::string project = "Overview3=\r\n" + window_test::ProjectFile(NumberedItems(7));
    h_->WriteBesideProgram("Alpha.Project", project);
    QTRY_COMPARE_WITH_TIMEOUT(h_->Captions()[1], std::string(), kShows);
    QCOMPARE(h_->StatusDatabank(), status);
    QCOMPARE(h_->sandbox().Read("c/Program/Alpha.Project").value_or(""), project);
    ExpectPlaceKept();
  }

  void theWatchOutlivesEveryReplaceOfAFile() {
    StartInPlace();
    // The first value is appended in place; each later one replaces the databank by rename.
    for (const char* id : {"Viewer 1.0", "Viewer 0.9", "Viewer 1.0", "Viewer 0.8"}) {
      QCOMPARE(sandbox::RunKyt(h_->sandbox(), {"status", "set", "Viewer", "ID", id}).status, 0);
      const std::string verdict =
          std::string(id) == "Viewer 1.0" ? "Up to date OK." : "UPDATE REQUIRED";
      QTRY_COMPARE_WITH_TIMEOUT(h_->UpToDate()->Caption(), verdict, kShows);
    }
  }

  void aRefreshKeepsTheTextBoxesWhereTheUserLeftThem() {
    StartInPlace();
    QScrollBar* project_bar = h_->ProjectStatus()->verticalScrollBar();
    QScrollBar* app_bar = h_->AppStatus()->verticalScrollBar();
    QVERIFY(project_bar->maximum() > 20 && app_bar->maximum() > 20);
    project_bar->setValue(17);
    app_bar->setValue(13);
    const int selection_start = h_->ProjectStatus()->SelectionStart();
    QVERIFY(selection_start > 0);
    const int selection_length = h_->ProjectStatus()->SelectionLength();

    // One text unchanged, with the passage selected in it; the other one grows.
    QCOMPARE(
        sandbox::RunKyt(h_->sandbox(), {"log", "C:\\Program\\Alpha\\Viewer.txt", "more"}).status,
        0);
    QTRY_VERIFY_WITH_TIMEOUT(Contains(h_->AppStatus()->Text(), "| more\r\n"), kShows);
    QCOMPARE(app_bar->value(), 13);
    QCOMPARE(project_bar->value(), 17);
    QCOMPARE(h_->ProjectStatus()->SelectionStart(), selection_start);
    QCOMPARE(h_->ProjectStatus()->SelectionLength(), selection_length);
  }

  void aRefreshRepaintsOnlyWhatChanged_data() {
    QTest::addColumn<Strings>("kyt");
    QTest::addColumn<QString>("changed");  // the one control that shows something new
    QTest::newRow("nothing shown: another application's ID")
        << Strings{"status", "set", "Other", "ID", "Other 1.0"} << QString();
    QTest::newRow("the application status text")
        << Strings{"log", "C:\\Program\\Alpha\\Viewer.txt", "ready"} << "AppStatus";
  }
  void aRefreshRepaintsOnlyWhatChanged() {
    QFETCH(Strings, kyt);
    QFETCH(QString, changed);
    StartInPlace();
    auto* watch = h_->window().findChild<platform::FileWatch*>();
    // Away from the text boxes, whose caret blinks; the lists repaint their selection once
    // the focus has left.
    h_->ProjectList()->setFocus();
    for (int round = 0; round < 20; ++round) {
      PaintRecorder settling(&h_->window());
      QTest::qWait(300);
      if (settling.painted.isEmpty()) break;
    }
    PaintRecorder recorder(&h_->window());
    QSignalSpy refreshes(watch, &platform::FileWatch::Changed);
    QCOMPARE(sandbox::RunKyt(h_->sandbox(), kyt).status, 0);
    QTRY_VERIFY_WITH_TIMEOUT(refreshes.count() > 0, kShows);
    QTest::qWait(100);
    QRegion expected;
    if (!changed.isEmpty()) {
      auto* control = h_->window().findChild<QWidget*>(changed);
      expected = QRect(control->mapTo(&h_->window(), QPoint()), control->size());
    }
    const QRegion elsewhere = recorder.painted.subtracted(expected);
    QString where;
    QDebug(&where) << elsewhere;
    QVERIFY2(elsewhere.isEmpty(), qPrintable("painted beside what changed: " + where));
  }

  void whatIsGoneIsReplacedAsAtStartUp() {
    StartInPlace();
    // The application shown is removed: the first one is shown.
    QCOMPARE(sandbox::RunKyt(h_->sandbox(), {"delete", "C:\\Program\\Alpha\\Viewer.app"}).status,
             0);
    QTRY_COMPARE_WITH_TIMEOUT(h_->AppList()->FileNames(), Strings{"Editor.app"}, kShows);
    QCOMPARE(h_->AppList()->SelectedFileName(), std::string("Editor.app"));
    QCOMPARE(h_->UpToDate()->ToolTipText(), std::string("You need version 'Editor 2.0'"));
    QCOMPARE(h_->AppStatus()->Text(), std::string("N/A"));
    QCOMPARE(int(Declarations::OverviewTop), 2);

    // The project shown is removed: the first one left is shown from its first item.
    QCOMPARE(sandbox::RunKyt(h_->sandbox(), {"delete", "C:\\Program\\Alpha.Project"}).status, 0);
    QTRY_COMPARE_WITH_TIMEOUT(h_->ProjectList()->SelectedFileName(), std::string("Beta.Project"),
                              kShows);
    QCOMPARE(h_->ProjectStatus()->Text(), std::string("Beta status\r\n"));
    QCOMPARE(h_->Captions(), (Strings{"Item 1", "Item 2", "", ""}));
    QCOMPARE(int(Declarations::OverviewTop), 1);

    // The last project is removed: the window says where project files belong.
    QCOMPARE(sandbox::RunKyt(h_->sandbox(), {"delete", "C:\\Program\\Beta.Project"}).status, 0);
    QTRY_COMPARE_WITH_TIMEOUT(h_->ProjectStatus()->Text(),
                              window::NoProjectNotice(h_->sandbox().Host("c/Program")), kShows);
    QCOMPARE(h_->Captions(), (Strings{"", "", "", ""}));
    QVERIFY(!h_->OverUp()->isEnabled());
    QVERIFY(!h_->OverDown()->isEnabled());
    QCOMPARE(h_->UpToDate()->Caption(), std::string());
  }

  void aRemovedProjectFolderIsSaidToBeGone() {
    StartInPlace();
    QVERIFY(
        QDir(QString::fromStdString(h_->sandbox().Host("c/Program/Alpha"))).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(h_->ProjectStatus()->Text(),
                              window::MissingFolderNotice(h_->sandbox().Host("c/Program/Alpha")),
                              kShows);
    QCOMPARE(h_->AppList()->count(), 0);
    QCOMPARE(h_->UpToDate()->Caption(), std::string());
    QCOMPARE(h_->AppStatus()->Text(), std::string());
    QCOMPARE(h_->ProjectList()->SelectedFileName(), std::string("Alpha.Project"));
    QCOMPARE(int(Declarations::OverviewTop), 2);

    // The folder comes back: the project shows again.
    h_->WriteBesideProgram("Alpha/Project status.txt", "back\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(h_->ProjectStatus()->Text(), std::string("back\r\n"), kShows);
  }

  void aBurstOfChangesCostsABoundedNumberOfRefreshes() {
    StartInPlace();
    auto* watch = h_->window().findChild<platform::FileWatch*>();
    QVERIFY(watch != nullptr);
    QCOMPARE(sandbox::RunKyt(h_->sandbox(), {"--version"}).status, 0);  // kyt beside the program

    // A script writes 1,000 keys into the project file that the window shows.
    sandbox::Sandbox& box = h_->sandbox();
    QProcessEnvironment environment;
    for (const auto& [name, value] : box.backend().environment) {
      environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    environment.insert("HOME", QString::fromStdString(box.Host("home")));
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setWorkingDirectory(QString::fromStdString(box.Host("work")));
    const QString loop = QStringLiteral(
        "i=0; while [ $i -lt 1000 ]; do \"$0\" set 'C:\\Program\\Alpha.Project' Burst$i x "
        "|| exit 1; i=$((i+1)); done; \"$0\" set 'C:\\Program\\Alpha.Project' Overview2 Last");
    QSignalSpy refreshes(watch, &platform::FileWatch::Changed);
    QElapsedTimer burst;
    burst.start();
    script.start("/bin/sh", {"-c", loop, QString::fromStdString(box.Host("c/Program/kyt"))});
    QVERIFY(script.waitForStarted(5000));

    // The window answers the user all the while.
    QTRY_VERIFY_WITH_TIMEOUT(refreshes.count() >= 1, 10000);
    h_->ClickUp();
    QCOMPARE(int(Declarations::OverviewTop), 1);
    QTRY_COMPARE_WITH_TIMEOUT(script.state(), QProcess::NotRunning, 120000);
    const qint64 elapsed = burst.elapsed();
    QCOMPARE(script.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(h_->Captions()[1], std::string("Last"), kShows);
    // At most one refresh per 200 ms, and one for the changes after the last of them.
    QVERIFY2(
        refreshes.count() <= elapsed / 200 + 2,
        qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(refreshes.count()).arg(elapsed)));
    QCOMPARE(int(Declarations::OverviewTop), 1);
  }

 private:
  // Starts the window and puts the user somewhere: the second application chosen, item 2
  // picked, the overview scrolled down by one.
  void StartInPlace() {
    h_->Start();
    h_->ClickApplication(1);
    h_->PickRow(1);
    h_->ClickDown();
    ExpectPlaceKept();
  }

  void ExpectPlaceKept() {
    QCOMPARE(h_->ProjectList()->SelectedFileName(), std::string("Alpha.Project"));
    QCOMPARE(h_->AppList()->SelectedFileName(), std::string("Viewer.app"));
    QCOMPARE(int(Declarations::OverviewTop), 2);
    QCOMPARE(int(Declarations::OverviewSelected), 2);
    QCOMPARE(h_->RowOn(), 0);
  }

  std::unique_ptr<Harness> h_;
};

QTEST_MAIN(RefreshTest)
#include "refresh_test.moc"
