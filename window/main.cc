// The program: creates the window, runs its start-up and hands over to the event loop.
// With --screenshot FILE it instead renders the window, once its first project is
// selected, to FILE as PNG and closes it; with --layout it prints where every control stands,
// in pixels, and closes it. --help, --version and every option error need no display: they
// are answered before the window's application, which needs one, starts. A session ended by a
// signal closes the window as well, and the program exits with 128 + the signal's number.
// When the connection to the display breaks, the program records that it no longer runs,
// as the window's close does, and exits with platform::kDisplayLostStatus (69).
#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "toolkit/qt/display_loss.h"
#include "toolkit/qt/session_end.h"
#include "window/window.h"

namespace {

// Whether an option up to "--" is one of names.
bool Asks(int argc, char** argv, std::initializer_list<const char*> names) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    for (const char* name : names) {
      if (std::strcmp(argv[i], name) == 0) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (Asks(argc, argv, {"--version", "-v"})) {
    std::printf("pathwarden %s\n", PATHWARDEN_VERSION);
    return 0;
  }
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The projects beside the program."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Start up, write the window as PNG to <file>, and close."),
      QStringLiteral("file"));
  parser.addOption(screenshot);
  const QCommandLineOption layout(
      QStringLiteral("layout"),
      QStringLiteral("Start up, print every control's name, parent and rectangle in pixels, "
                     "and close."));
  parser.addOption(layout);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "pathwarden: %s\n", qPrintable(parser.errorText()));
    return 1;
  }
  if (Asks(argc, argv, {"--help", "-h", "-?", "--help-all"})) {
    // An application that needs no display answers: it prints the help and exits.
    QCoreApplication core(argc, argv);
    parser.process(core);
    parser.showHelp(0);
  }

  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(PATHWARDEN_VERSION));
  parser.process(application);

  // From here on SIGTERM, SIGHUP and SIGINT close the window as the user does, Unload and all.
  platform::SessionEnd session_end;
  window::Window window;
  platform::OnDisplayLost([&window] { window.Unload(); });
  QObject::connect(&session_end, &platform::SessionEnd::Ended, &window, &QWidget::close);
  window.Load();
  if (parser.isSet(layout)) {
    std::fputs(window.Layout().c_str(), stdout);
    window.close();
    platform::OnDisplayLost(nullptr);
    return 0;
  }
  if (!parser.isSet(screenshot)) {
    // A signal during Load has closed the window already; then there is nothing to wait for.
    const int status = session_end.Signal() == 0 ? application.exec() : 0;
    // The window has closed and recorded its end; it is no longer there to do it.
    platform::OnDisplayLost(nullptr);
    return session_end.ExitStatus(status);
  }

  const QString file = parser.value(screenshot);
  QCoreApplication::processEvents();
  const bool written = window.grab().save(file, "PNG");
  window.close();
  platform::OnDisplayLost(nullptr);
  if (!written) {
    std::fprintf(stderr, "pathwarden: cannot write %s\n", file.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
