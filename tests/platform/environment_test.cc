#include "platform/environment.h"

#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

namespace platform {
namespace {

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
  box.SetEnv("TMPDIR", box.Host("c/tmpdir"));
  EXPECT_EQ(SystemDirectory(), "C:\\tmpdir") << "the host's TMPDIR stands in for TEMP";
  box.UnsetEnv("TMPDIR");
  EXPECT_EQ(SystemDirectory(), "C:\\Temp") << "then the user's own C:\\Temp";
#endif
}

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
