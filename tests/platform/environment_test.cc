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
  box.SetEnv("TMPDIR", box.Host("c/tmpdir"));
  EXPECT_EQ(SystemDirectory(), "C:\\tmpdir") << "the host's TMPDIR stands in for TEMP";
}

TEST(EnvironmentTest, ExecutableNameLosesItsExtension) {
  sandbox::Sandbox box;
  box.backend().executable_path = "/opt/pw/Tool.v2.bin";
  EXPECT_EQ(ExecutableName(), "Tool.v2");
  box.backend().executable_path = "/pathwarden";
  EXPECT_EQ(ExecutableName(), "pathwarden");
  EXPECT_EQ(ProgramDirectory(), "Z:\\");
}

}  // namespace
}  // namespace platform
