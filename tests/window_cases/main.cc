// The window tests' main: the toolkit's application first, as the program has it, then
// GoogleTest's cases.
#include <gtest/gtest.h>

#if defined(_WIN32)
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#else
#include <QApplication>

int main(int argc, char** argv) {
  // The cases need no display: they act through the controls, not through the screen.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#endif
