// minimal_window: the least that a Qt program which shows a window does from its start to
// its end, for the start-up benchmark to run pathwarden beside: it starts the application,
// shows a form with one label, lets it paint, prints where the form stands, and closes.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget form;
  form.resize(646, 349);
  QLabel label(QStringLiteral("Projects"), &form);
  form.show();
  QCoreApplication::processEvents();
  std::printf("form %d %d %d %d\n", form.x(), form.y(), form.width(), form.height());
  form.close();
  return 0;
}
