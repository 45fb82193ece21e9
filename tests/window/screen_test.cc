// The window as a real X server shows it: the picture that --screenshot writes (the window
// rendered) is, pixel for pixel, what the display shows at the window's place, after
// start-up and after a refresh has repainted a part of it. The program runs on a private
// Xvfb display of its own; without Xvfb the test is skipped and says why.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <string>

#include "status/status.h"
#include "tests/window/window_harness.h"

using window_test::Harness;
using window_test::Lines;

namespace {

pid_t display_server = -1;

// Starts Xvfb on the first free display, reached only through an abstract socket, so that
// the server leaves no socket or lock file behind; the display's number, "" when Xvfb
// cannot start.
std::string StartDisplay() {
  int ends[2];
  if (::pipe(ends) != 0) return "";
  display_server = ::fork();
  if (display_server == 0) {
    // The server ends with the test, even one that a sanitizer aborts, and writes nothing
    // into the test's output, which the test runner reads until every writer has closed it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::close(ends[0]);
    const std::string fd = std::to_string(ends[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-nolisten", "unix",
             "-nolock", "-screen", "0", "1024x768x24", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string number;
  char digit = 0;
  while (display_server > 0 && ::read(ends[0], &digit, 1) == 1 && digit != '\n') number += digit;
  ::close(ends[0]);
  return number;
}

// The number of pixels in which two pictures of one size differ.
int Differences(const QImage& a, const QImage& b) {
  int differences = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differences += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
  }
  return differences;
}

}  // namespace

class ScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void theScreenshotIsWhatTheScreenShows() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      QSKIP("needs Xvfb (Debian package xvfb) for a display of its own");
    }
    Harness h;
    h.WriteProject("Alpha", window_test::NumberedItems(6), "Alpha status\r\nItem 2 goes on\r\n");
    h.WriteBesideProgram("Alpha/Editor.app", Lines({"Version=Editor 2.0"}));
    h.WriteBesideProgram("Alpha/Editor.txt", "Editor runs\r\n");
    window::Window& window = h.Start();
    // Another program records the version that the project requires: the verdict repaints.
    STATUS::SetStatusValue("Editor", "ID", "Editor 2.0");
    QTRY_COMPARE_WITH_TIMEOUT(h.UpToDate()->Caption(), std::string("Up to date OK."), 5000);
    QTest::qWait(200);

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const QImage screen =
        window.screen()
            ->grabWindow(0, origin.x(), origin.y(), window.width(), window.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), shot.size());
    QCOMPARE(Differences(shot, screen), 0);
  }
};

int main(int argc, char** argv) {
  const std::string display = StartDisplay();
  qputenv("QT_QPA_PLATFORM", display.empty() ? "offscreen" : "xcb");
  if (!display.empty()) qputenv("DISPLAY", QByteArray(":") + display.c_str());
  int status = 0;
  {
    QApplication application(argc, argv);
    // A caret shows steadily, in the screen's picture as in the rendered one.
    QApplication::setCursorFlashTime(0);
    ScreenTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  if (display_server > 0) {
    ::kill(display_server, SIGTERM);
    ::waitpid(display_server, nullptr, 0);
  }
  return status;
}

#include "screen_test.moc"
