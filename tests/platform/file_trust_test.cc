// Whether a file may name the programs that this process starts: owners, access bits, sticky
// folders, links and the group opt-in.
#include "platform/file_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>

#include "tests/support/sandbox.h"

namespace platform {
namespace {

constexpr std::uint32_t kMe = 1000;
constexpr std::uint32_t kRoot = 0;
constexpr std::uint32_t kOther = 1001;
constexpr std::uint32_t kStranger = 1002;
constexpr std::uint32_t kMyGroup = 1000;  // mine alone
constexpr std::uint32_t kUsers = 100;     // mine and everybody's
constexpr std::uint32_t kTeam = 50;       // mine and kOther's
constexpr std::uint32_t kTheirs = 60;     // kOther's, not mine

// Answers ownership questions from tables instead of the file system: the caller is kMe in
// the groups kMyGroup, kUsers and kTeam.
class Owners : public BackendWrapper {
 public:
  explicit Owners(Backend* target) : BackendWrapper(target) {}

  std::optional<Ownership> OwnershipOf(const std::string& path) override {
    auto it = owners.find(path);
    if (it == owners.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> RealPath(const std::string& path) override {
    auto link = links.find(path);
    if (link != links.end()) return link->second;
    auto it = owners.find(path);
    if (it == owners.end() || it->second.is_link) return std::nullopt;
    return path;
  }
  Account CurrentAccount() override { return Account{kMe, {kMyGroup, kUsers, kTeam}}; }
  Membership MembershipOf(std::uint32_t user, std::uint32_t group) override {
    if (group == kMyGroup) return user == kMe ? Membership::kSoleMember : Membership::kNone;
    if (group == kUsers) return Membership::kMember;
    if (group == kTeam)
      return user == kMe || user == kOther ? Membership::kMember : Membership::kNone;
    if (group == kTheirs) return user == kOther ? Membership::kMember : Membership::kNone;
    return Membership::kNone;
  }

  std::map<std::string, Ownership> owners;
  std::map<std::string, std::string> links;
};

Ownership Owned(std::uint32_t user, std::uint32_t group, std::uint32_t mode) {
  return Ownership{user, group, mode, false};
}

class FileTrustTest : public ::testing::Test {
 protected:
  FileTrustTest() : owners_(&box_.backend()) { InstallBackend(&owners_); }
  ~FileTrustTest() override { InstallBackend(&box_.backend()); }

  // The reason given for C:\Shared\STATUS with the file and its folder owned as given.
  std::string Judged(const Ownership& file, const Ownership& folder) {
    owners_.owners[box_.Host("c/Shared/STATUS")] = file;
    owners_.owners[box_.Host("c/Shared")] = folder;
    return DistrustReason("C:\\Shared\\STATUS");
  }

  sandbox::Sandbox box_;
  Owners owners_;
};

TEST_F(FileTrustTest, OwnersAndWritersOfTheFileAndItsFolder) {
  struct Case {
    const char* name;
    Ownership file;
    Ownership folder;
    bool trust_group;
    std::string reason;  // what the reason holds; "" for a trusted file
  };
  const Case cases[] = {
      {"mine, in my folder", Owned(kMe, kMyGroup, 0644), Owned(kMe, kMyGroup, 0755), false, ""},
      {"root's, in root's folder", Owned(kRoot, 0, 0644), Owned(kRoot, 0, 0755), false, ""},
      {"another user's, in a sticky folder", Owned(kOther, kOther, 0644), Owned(kRoot, 0, 01777),
       false, "STATUS belongs to user 1001, not to you or root"},
      {"mine, written by every user", Owned(kMe, kMyGroup, 0666), Owned(kMe, kMyGroup, 0755), false,
       "STATUS can be written by every user"},
      {"mine, group-writable by my own group", Owned(kMe, kMyGroup, 0664),
       Owned(kMe, kMyGroup, 0775), false, ""},
      {"mine, group-writable by a shared group", Owned(kMe, kUsers, 0664),
       Owned(kMe, kMyGroup, 0755), false, "STATUS can be written by the members of group 100"},
      {"mine, in a folder every user writes", Owned(kMe, kMyGroup, 0644), Owned(kRoot, 0, 0777),
       false, "Shared can be written by every user and is not sticky"},
      {"mine, in a sticky folder", Owned(kMe, kMyGroup, 0644), Owned(kRoot, 0, 01777), false, ""},
      {"mine, in another user's sticky folder", Owned(kMe, kMyGroup, 0644),
       Owned(kOther, kOther, 01777), false, "the folder "},
      {"mine, in a folder the team writes", Owned(kMe, kMyGroup, 0644), Owned(kMe, kTeam, 0775),
       false, "Shared can be written by the members of group 50"},
      {"group opt-in: a team folder", Owned(kMe, kMyGroup, 0644), Owned(kMe, kTeam, 02775), true,
       ""},
      {"group opt-in: a team member's file", Owned(kOther, kTeam, 0660),
       Owned(kOther, kTeam, 02770), true, ""},
      {"a team member's file without the opt-in", Owned(kOther, kTeam, 0660),
       Owned(kMe, kMyGroup, 0755), false, "belongs to user 1001"},
      {"group opt-in: a group that is not mine", Owned(kOther, kTheirs, 0660),
       Owned(kRoot, 0, 0755), true, "belongs to user 1001"},
      {"group opt-in: an owner outside the group", Owned(kStranger, kTeam, 0660),
       Owned(kRoot, 0, 0755), true, "belongs to user 1002"},
      {"group opt-in: still not every user", Owned(kMe, kTeam, 0666), Owned(kMe, kTeam, 0775), true,
       "can be written by every user"},
  };
  for (const Case& c : cases) {
    box_.SetEnv("KYT_TRUST_GROUP", c.trust_group ? "1" : "");
    std::string reason = Judged(c.file, c.folder);
    if (c.reason.empty()) {
      EXPECT_EQ(reason, "") << c.name;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
  }
}

TEST_F(FileTrustTest, OnlyTheValueOneOptsIn) {
  for (const char* value : {"yes", "true", "0", " 1"}) {
    box_.SetEnv("KYT_TRUST_GROUP", value);
    EXPECT_NE(Judged(Owned(kOther, kTeam, 0660), Owned(kMe, kTeam, 0775)), "") << value;
  }
}

TEST_F(FileTrustTest, AMissingFileOrDriveIsNotTrusted) {
  owners_.owners[box_.Host("c/Shared")] = Owned(kMe, kMyGroup, 0755);
  EXPECT_NE(DistrustReason("C:\\Shared\\STATUS").find("does not exist"), std::string::npos);
  EXPECT_NE(DistrustReason("Q:\\STATUS").find("not available"), std::string::npos);
}

// A link is judged as a name in its folder, then what it leads to in the target's folder.
TEST_F(FileTrustTest, ALinkAndWhatItLeadsToAreBothJudged) {
  std::string link = box_.Host("c/Shared/STATUS");
  std::string target = box_.Host("c/Mine/STATUS");
  owners_.links[link] = target;
  owners_.owners[box_.Host("c/Shared")] = Owned(kRoot, 0, 01777);
  owners_.owners[box_.Host("c/Mine")] = Owned(kMe, kMyGroup, 0755);
  owners_.owners[target] = Owned(kMe, kMyGroup, 0644);

  owners_.owners[link] = Ownership{kMe, kMyGroup, 0777, true};
  EXPECT_EQ(DistrustReason("C:\\Shared\\STATUS"), "") << "my link to my file";

  owners_.owners[link] = Ownership{kOther, kOther, 0777, true};
  EXPECT_NE(DistrustReason("C:\\Shared\\STATUS").find("belongs to user 1001"), std::string::npos)
      << "another user's link could be pointed elsewhere at any time";

  owners_.owners[link] = Ownership{kMe, kMyGroup, 0777, true};
  owners_.owners[target] = Owned(kOther, kOther, 0644);
  EXPECT_NE(DistrustReason("C:\\Shared\\STATUS").find("Mine/STATUS belongs to user 1001"),
            std::string::npos)
      << "my link to another user's file";

  owners_.owners[target] = Owned(kMe, kMyGroup, 0644);
  owners_.owners[box_.Host("c/Mine")] = Owned(kMe, kMyGroup, 0777);
  EXPECT_NE(DistrustReason("C:\\Shared\\STATUS").find("Mine can be written by every user"),
            std::string::npos)
      << "the target's folder";

  owners_.links.erase(link);
  EXPECT_NE(DistrustReason("C:\\Shared\\STATUS").find("leads nowhere"), std::string::npos);
}

// The same rules on the host's own files, through the host's backend: what a test can change
// without being root.
TEST(FileTrustOnTheHostTest, AccessBitsOfRealFiles) {
  sandbox::Sandbox box;
  box.Write("c/Shared/STATUS", "Ed path=C:\\Ed.EXE\r\n");
  std::string file = box.Host("c/Shared/STATUS");
  std::string folder = box.Host("c/Shared");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(DistrustReason("C:\\Shared\\STATUS"), "");
  ASSERT_EQ(::chmod(file.c_str(), 0646), 0);
  EXPECT_NE(DistrustReason("C:\\Shared\\STATUS"), "");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  EXPECT_NE(DistrustReason("C:\\Shared\\STATUS"), "");
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  EXPECT_EQ(DistrustReason("C:\\Shared\\STATUS"), "") << "sticky";
}

TEST(FileTrustOnTheHostTest, TheCallerBelongsToTheirOwnPrimaryGroup) {
  Backend* host = HostBackend();
  Account me = host->CurrentAccount();
  ASSERT_FALSE(me.groups.empty());
  sandbox::Sandbox box;
  std::optional<Ownership> made = host->OwnershipOf(box.Host("c/Temp"));
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->user, me.user);
  EXPECT_NE(host->MembershipOf(me.user, made->group), Membership::kNone)
      << "a new folder takes the caller's primary group";
}

}  // namespace
}  // namespace platform
