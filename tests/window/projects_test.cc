// Choosing a project and an application: the project switch, the status texts, the
// version verdicts, and a project without a folder or without applications.
#include <QTest>
#include <QTextCursor>

#include "status/status.h"
#include "tests/window/window_harness.h"
#include "window/declarations.h"
#include "window/notices.h"

using window_test::Harness;
using window_test::Item;
using window_test::Lines;
using window_test::NumberedItems;

namespace {

using Strings = std::vector<std::string>;

// Puts prefix and a space before each numbered item's text, so "Item 1" becomes "A Item 1" and the
// captions tell which project is shown.
std::vector<Item> Prefixed(const std::string& prefix, int count) {
  std::vector<Item> items = NumberedItems(count);
  for (Item& item : items) item.text = prefix + " " + item.text;
  return items;
}

}  // namespace

class ProjectsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { h_ = std::make_unique<Harness>(); }
  void cleanup() { h_.reset(); }

  // Alpha is left scrolled, top 2 with item 2 chosen; switching to Beta must start from its first
  // item with nothing chosen, Up disabled at the top, and Down enabled since items 5 and 6 lie
  // below the four rows.
  void choosingAProjectShowsItFromItsFirstItem() {
    h_->WriteProject("Alpha", Prefixed("A", 6), "Alpha status\r\n");
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h_->WriteProject("Beta", Prefixed("B", 6), "Beta status\r\n");
    h_->WriteBesideProgram("Beta/Viewer.app", Lines({"Version=Viewer 1.0"}));
    h_->WriteBesideProgram("Beta/Viewer.txt", Lines({"Viewer runs"}));
    // The status databank records Viewer ID as Viewer 1.0, which equals Beta's required version,
    // so Beta's verdict reads up to date, while Alpha's Editor has no recorded ID and needs an
    // update.
    h_->sandbox().Write("c/Temp/STATUS", Lines({"Viewer ID=Viewer 1.0"}));
    h_->Start();
    h_->PickRow(1);
    h_->ClickDown();
    QCOMPARE(int(Declarations::OverviewTop), 2);
    QCOMPARE(int(Declarations::OverviewSelected), 2);

    h_->ClickProject(1);
    QCOMPARE(h_->ProjectList()->SelectedFileName(), std::string("Beta.Project"));
    QCOMPARE(int(Declarations::OverviewTop), 1);
    QCOMPARE(int(Declarations::OverviewSelected), 0);
    QCOMPARE(h_->Captions(), (Strings{"B Item 1", "B Item 2", "B Item 3", "B Item 4"}));
    QCOMPARE(h_->RowOn(), -1);
    QVERIFY(!h_->OverUp()->isEnabled());
    QVERIFY(h_->OverDown()->isEnabled());
    QCOMPARE(h_->AppList()->Directory(), std::string("C:\\Program\\Beta"));
    QCOMPARE(h_->AppList()->FileNames(), (Strings{"Viewer.app"}));
    QCOMPARE(h_->ProjectStatus()->Text(), std::string("Beta status\r\n"));
    QCOMPARE(h_->UpToDate()->Caption(), std::string("Up to date OK."));
    QCOMPARE(h_->AppStatus()->Text(), std::string("Viewer runs\r\n"));

    // Back on Alpha the overview starts again at its first item, not at the top 2 it had before
    // the switch.
    h_->ClickProject(0);
    QCOMPARE(h_->Captions(), (Strings{"A Item 1", "A Item 2", "A Item 3", "A Item 4"}));
    QCOMPARE(int(Declarations::OverviewTop), 1);
    QCOMPARE(h_->ProjectStatus()->Text(), std::string("Alpha status\r\n"));
    QCOMPARE(h_->UpToDate()->Caption(), std::string("UPDATE REQUIRED"));
  }

  void clickingTheChosenItemAgainShowsItAfresh() {
    h_->WriteProject("Alpha", NumberedItems(1), "before\r\n");
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h_->WriteBesideProgram("Alpha/Viewer.app", Lines({"Version=Viewer 1.0"}));
    // Editor 1.0 is recorded but 2.0 is required, so the verdict starts as an update required.
    h_->sandbox().Write("c/Temp/STATUS", Lines({"Editor ID=Editor 1.0"}));
    h_->Start();
    QCOMPARE(h_->UpToDate()->Caption(), std::string("UPDATE REQUIRED"));

    // The user updates Editor, which records its new identification, and clicks it again.
    STATUS::SetStatusValue("Editor", "ID", "Editor 2.0");
    h_->WriteBesideProgram("Alpha/Editor.txt", Lines({"updated"}));
    // Editor is already the chosen application; clicking it again must read the databank and its
    // status file afresh rather than keep what is shown.
    h_->ClickApplication(0);
    QCOMPARE(h_->AppList()->SelectedFileName(), std::string("Editor.app"));
    QCOMPARE(h_->UpToDate()->Caption(), std::string("Up to date OK."));
    QCOMPARE(h_->AppStatus()->Text(), std::string("updated\r\n"));

    // The same for the project that is shown: its status file changed on disk.
    h_->WriteBesideProgram("Alpha/Project status.txt", Lines({"after"}));
    h_->ClickProject(0);
    QCOMPARE(h_->ProjectList()->SelectedFileName(), std::string("Alpha.Project"));
    QCOMPARE(h_->ProjectStatus()->Text(), std::string("after\r\n"));
  }

  void projectWithoutFolderShowsNoOtherProjectsData() {
    h_->WriteProject("Alpha", Prefixed("A", 2), "Alpha status\r\n");
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h_->WriteBesideProgram("Alpha/Editor.txt", Lines({"Editor status"}));
    // Beta is written without a folder and without a status text; switching to it must clear
    // Alpha's applications, verdict and status rather than leave them on screen.
    h_->WriteProject("Beta", Prefixed("B", 2), nullptr, /*folder=*/false);
    h_->Start();
    QCOMPARE(h_->AppStatus()->Text(), std::string("Editor status\r\n"));

    h_->ClickProject(1);
    QCOMPARE(h_->AppList()->count(), 0);
    QCOMPARE(h_->AppList()->FileNames(), Strings{});
    QCOMPARE(h_->ProjectStatus()->Text(),
             window::MissingFolderNotice(h_->sandbox().Host("c/Program/Beta")));
    // The overview always shows four rows: Beta's two items and two blank captions.
    QCOMPARE(h_->Captions(), (Strings{"B Item 1", "B Item 2", "", ""}));
    QCOMPARE(h_->UpToDate()->Caption(), std::string());
    QVERIFY(h_->UpToDate()->toolTip().isEmpty());
    QCOMPARE(h_->AppStatus()->Text(), std::string());
  }

  void projectWithoutApplicationsClearsTheApplicationPanel() {
    h_->WriteProject("Alpha", NumberedItems(2), "Alpha status\r\n");
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h_->WriteBesideProgram("Alpha/Editor.txt", Lines({"Editor status"}));
    h_->WriteProject("Beta", NumberedItems(2), "Beta status\r\n");
    // Beta's folder holds a status text but no application file, so its list is empty while its
    // directory is still set.
    h_->WriteBesideProgram("Beta/Editor.txt", Lines({"not an application file"}));
    h_->Start();
    // No ID is recorded for Editor, so the tooltip names the version it needs.
    QCOMPARE(h_->UpToDate()->ToolTipText(), std::string("You need version 'Editor 2.0'"));

    h_->ClickProject(1);
    QCOMPARE(h_->AppList()->Directory(), std::string("C:\\Program\\Beta"));
    QCOMPARE(h_->AppList()->count(), 0);
    QCOMPARE(h_->ProjectStatus()->Text(), std::string("Beta status\r\n"));
    QCOMPARE(h_->UpToDate()->Caption(), std::string());
    QCOMPARE(h_->UpToDate()->ToolTipText(), std::string());
    QVERIFY(h_->UpToDate()->toolTip().isEmpty());
    QCOMPARE(h_->AppStatus()->Text(), std::string());
  }

  void applicationStatusShowsItsFile_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("shown");
    // An existing empty file shows as empty text; only a missing file shows N/A.
    QTest::newRow("two lines") << true << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty file") << true << QByteArray() << QByteArray();
    QTest::newRow("no file") << false << QByteArray() << QByteArray("N/A");
  }
  void applicationStatusShowsItsFile() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, shown);
    h_->WriteProject("Alpha", NumberedItems(1), "");
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    if (exists) h_->WriteBesideProgram("Alpha/Editor.txt", file.toStdString());
    h_->Start();
    QCOMPARE(h_->AppStatus()->Text(), shown.toStdString());
  }

  void clickingAnApplicationShowsItsVerdictAndStatus() {
    h_->WriteProject("Alpha", NumberedItems(1), "");
    h_->WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h_->WriteBesideProgram("Alpha/Editor.txt", Lines({"Editor status"}));
    h_->WriteBesideProgram("Alpha/Viewer.app", Lines({"Version=Viewer 1.1"}));
    h_->WriteBesideProgram("Alpha/Viewer.txt", Lines({"Viewer status"}));
    // Editor's recorded ID matches its required 2.0, but Viewer's 1.0 is below the required 1.1,
    // so clicking Viewer turns the verdict to an update required with a tooltip, and clicking
    // Editor again clears both.
    h_->sandbox().Write("c/Temp/STATUS", Lines({"Editor ID=Editor 2.0", "Viewer ID=Viewer 1.0"}));
    h_->Start();
    QCOMPARE(h_->UpToDate()->Caption(), std::string("Up to date OK."));
    QCOMPARE(h_->AppStatus()->Text(), std::string("Editor status\r\n"));

    h_->ClickApplication(1);
    QCOMPARE(h_->AppList()->SelectedFileName(), std::string("Viewer.app"));
    QCOMPARE(h_->UpToDate()->Caption(), std::string("UPDATE REQUIRED"));
    QCOMPARE(h_->UpToDate()->ToolTipText(), std::string("You need version 'Viewer 1.1'"));
    QCOMPARE(h_->AppStatus()->Text(), std::string("Viewer status\r\n"));

    h_->ClickApplication(0);
    QCOMPARE(h_->UpToDate()->Caption(), std::string("Up to date OK."));
    QVERIFY(h_->UpToDate()->toolTip().isEmpty());
    QCOMPARE(h_->AppStatus()->Text(), std::string("Editor status\r\n"));
  }

 private:
  std::unique_ptr<Harness> h_;
};

// QTEST_MAIN supplies main, which runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(ProjectsTest)
#include "projects_test.moc"
