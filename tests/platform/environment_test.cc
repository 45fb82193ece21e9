/*
 * Checks how environment lookups choose the system directory, make relative directory variables
 * absolute, and split the executable path into name and directory, all through the sandbox's
 * environment and backend.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

namespace platform {
namespace {

// KYT is taken as set, trailing backslash included; an empty KYT counts as unset and falls through
// to TEMP, then TMP, then the program's directory.
TEST(EnvironmentTest, SystemDirectoryIsKytThenTempThenTmpThenProgramDirectory) {
  sandbox::Sandbox box;
  box.SetEnv("KYT", "C:\\Kyt\\");
  box.SetEnv("TEMP", "C:\\Temp");
  box.SetEnv("TMP", "C:\\Tmp");
  EXPECT_EQ(SystemDirectory(), "C:\\Kyt\\") << "taken exactly as found";
  box.SetEnv("KYT", "");
  EXPECT_EQ(SystemDirectory(), "C:\\Temp");
  box.UnsetEnv("TEMP");
#ifdef _WIN32
  EXPECT_EQ(SystemDirectory(), "C:\\Tmp");
  box.UnsetEnv("TMP");
  EXPECT_EQ(SystemDirectory(), "C:\\Program") << "the program's own directory";
#else
  // Off Windows, the host TMPDIR is shown as a drive path, c/tmpdir becoming C:\tmpdir; without
  // it, the fallback is C:\Temp.
  box.SetEnv("TMPDIR", box.Host("c/tmpdir"));
  EXPECT_EQ(SystemDirectory(), "C:\\tmpdir") << "the host's TMPDIR stands in for TEMP";
  box.UnsetEnv("TMPDIR");
  EXPECT_EQ(SystemDirectory(), "C:\\Temp") << "then the user's own C:\\Temp";
#endif
}

// A relative directory variable would name another place for every program that runs in
// another directory: it is made absolute against the current directory, in Windows form.
TEST(EnvironmentTest, RelativeDirectoryVariablesBecomeAbsolute) {
  sandbox::Sandbox box;
  box.MakeDirectory("c/cwd");
  box.backend().current_directory = box.Host("c/cwd");
  // Only KYT, TEMP and TMP are resolved. Relative values are joined to the current directory, with
  // . and .. collapsed and a trailing backslash dropped. Absolute, drive-relative (C:rel) and
  // rooted values stay as given, and OTHER is never changed.
  struct Case {
    const char* name;
    const char* value;
    const char* seen;
  } cases[] = {
      {"KYT", "relsys", "C:\\cwd\\relsys"}, {"KYT", "rel\\sys\\", "C:\\cwd\\rel\\sys"},
      {"TEMP", "..\\up", "C:\\up"},         {"TMP", ".", "C:\\cwd"},
      {"KYT", "C:\\Kyt\\", "C:\\Kyt\\"},    {"KYT", "C:rel", "C:rel"},
      {"TMP", "\\Rooted", "\\Rooted"},      {"OTHER", "relsys", "relsys"},
  };
  for (const Case& c : cases) {
    box.SetEnv(c.name, c.value);
    EXPECT_EQ(Environ(c.name), c.seen) << c.name << "=" << c.value;
  }
  box.SetEnv("KYT", "relsys");
  EXPECT_EQ(SystemDirectory(), "C:\\cwd\\relsys");
}

// Only the text after the last dot is removed, so Tool.v2.exe gives Tool.v2. A file at a root has
// that root, with its backslash, as its directory; off Windows the host root shows as Z:\.
TEST(EnvironmentTest, ExecutableNameLosesItsExtension) {
  sandbox::Sandbox box;
#ifdef _WIN32
  box.backend().executable_path = "D:\\opt\\pw\\Tool.v2.exe";
  EXPECT_EQ(ExecutableName(), "Tool.v2");
  box.backend().executable_path = "D:\\pathwarden.exe";
  EXPECT_EQ(ExecutableName(), "pathwarden");
  EXPECT_EQ(ProgramDirectory(), "D:\\");
#else
  box.backend().executable_path = "/opt/pw/Tool.v2.bin";
  EXPECT_EQ(ExecutableName(), "Tool.v2");
  box.backend().executable_path = "/pathwarden";
  EXPECT_EQ(ExecutableName(), "pathwarden");
  EXPECT_EQ(ProgramDirectory(), "Z:\\");
#endif
}

}  // namespace
}  // namespace platform
