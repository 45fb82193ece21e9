// A library test around one databank, C:\Data\Team, whose directory exists and whose bytes
// the test writes and reads directly.
#ifndef TESTS_DATA_TEAM_DATABANK_H_
#define TESTS_DATA_TEAM_DATABANK_H_

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/library_fixture.h"

namespace Data {

inline constexpr char kTeam[] = "C:\\Data\\Team";
inline constexpr char kTeamFile[] = "c/Data/Team";

class TeamDatabankTest : public sandbox::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    sandbox_.MakeDirectory("c/Data");
  }
  void Put(std::string_view bytes) { sandbox_.Write(kTeamFile, bytes); }
  std::optional<std::string> Team() { return sandbox_.Read(kTeamFile); }
};

}  // namespace Data

#endif  // TESTS_DATA_TEAM_DATABANK_H_
