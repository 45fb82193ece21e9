// The program: creates the window, runs its start-up and hands over to the event loop.
// With --screenshot FILE it instead renders the window, once its first project is
// selected, to FILE as PNG and closes it. --version needs no display.
#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <cstdio>
#include <cstring>

#include "window/window.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
      std::printf("pathwarden %s\n", PATHWARDEN_VERSION);
      return 0;
    }
  }
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(PATHWARDEN_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The projects beside the program."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Start up, write the window as PNG to <file>, and close."),
      QStringLiteral("file"));
  parser.addOption(screenshot);
  parser.process(application);

  window::Window window;
  window.Load();
  if (!parser.isSet(screenshot)) return application.exec();

  const QString file = parser.value(screenshot);
  QCoreApplication::processEvents();
  const bool written = window.grab().save(file, "PNG");
  window.close();
  if (!written) {
    std::fprintf(stderr, "pathwarden: cannot write %s\n", file.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
