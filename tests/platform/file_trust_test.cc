// Whether a file may name the programs that this process starts: owners, access bits, sticky
// folders, links and the group opt-in.
#include "platform/file_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/path_map.h"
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
// the groups kMyGroup, kUsers and kTeam. The folders from "/" down to drive C's directory
// are root's (mode 0755) unless the table says otherwise.
class Owners : public BackendWrapper {
 public:
  Owners(Backend* target, std::string drive) : BackendWrapper(target), drive_(std::move(drive)) {}

  std::optional<Ownership> OwnershipOf(const std::string& path) override { return Find(path); }
  std::optional<std::string> RealPath(const std::string& path) override {
    auto link = links.find(path);
    if (link != links.end()) return link->second;
    std::optional<Ownership> owner = Find(path);
    if (!owner || owner->is_link) return std::nullopt;
    return path;
  }
  // The file is read from the sandbox; its owner comes from opened, else from the table.
  Outcome OpenReadOwned(const std::string& path, Ownership* owner,
                        std::unique_ptr<ReadableFile>* file) override {
    auto it = opened.find(path);
    std::optional<Ownership> found = it != opened.end() ? it->second : Find(path);
    if (!found) return Outcome::kNotFound;
    if (found->is_link) return Outcome::kFailed;
    *owner = *found;
    return target()->OpenRead(path, file);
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
  std::map<std::string, Ownership> opened;  // what the open file tells, where it differs

 private:
  std::optional<Ownership> Find(const std::string& path) const {
    auto it = owners.find(path);
    if (it != owners.end()) return it->second;
    bool above_drive =
        drive_ == path || (drive_.starts_with(path) && (path == "/" || drive_[path.size()] == '/'));
    if (above_drive) return Ownership{kRoot, 0, 0755, false};
    return std::nullopt;
  }

  std::string drive_;
};

Ownership Owned(std::uint32_t user, std::uint32_t group, std::uint32_t mode) {
  return Ownership{user, group, mode, false};
}

class FileTrustTest : public ::testing::Test {
 protected:
  FileTrustTest() : owners_(&box_.backend(), box_.Host("c")) { InstallBackend(&owners_); }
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

// Every folder above the file counts, up to "/": a folder higher up that another user can
// write lets them put another folder, and with it another file, where the judged one was.
TEST_F(FileTrustTest, EveryFolderUpToTheRootIsJudged) {
  struct Case {
    const char* name;
    const char* above;  // the folder below the sandbox's root that is set ("": the root)
    Ownership owner;    // its owner and access bits
    Ownership shared;   // C:\Shared, the file's folder, below it
    bool trust_group;
    std::string reason;  // what the reason holds; "" for a trusted file
  };
  const Case cases[] = {
      {"a grandparent that every user writes", "c", Owned(kRoot, 0, 0777),
       Owned(kMe, kMyGroup, 0755), false, "c can be written by every user and is not sticky"},
      {"a sticky grandparent, my folder below", "c", Owned(kRoot, 0, 01777),
       Owned(kMe, kMyGroup, 0755), false, ""},
      {"a sticky grandparent, another user's folder below", "c", Owned(kRoot, 0, 01777),
       Owned(kOther, kOther, 0755), false, "Shared belongs to user 1001"},
      {"a chain that root owns", "c", Owned(kRoot, 0, 0755), Owned(kRoot, 0, 0755), false, ""},
      {"a grandparent that another user owns", "c", Owned(kOther, kOther, 0755),
       Owned(kMe, kMyGroup, 0755), false, "c belongs to user 1001"},
      {"a grandparent that the team writes", "c", Owned(kMe, kTeam, 02775),
       Owned(kMe, kMyGroup, 0755), false, "c can be written by the members of group 50"},
      {"group opt-in: a grandparent that the team writes", "c", Owned(kMe, kTeam, 02775),
       Owned(kMe, kMyGroup, 0755), true, ""},
      {"group opt-in: a team member's grandparent", "c", Owned(kOther, kTeam, 02770),
       Owned(kMe, kTeam, 02770), true, ""},
      {"far up, a folder that every user writes", "", Owned(kRoot, 0, 0777),
       Owned(kMe, kMyGroup, 0755), false, "can be written by every user and is not sticky"},
      {"far up, a folder of my own group", "", Owned(kMe, kMyGroup, 0775),
       Owned(kMe, kMyGroup, 0755), false, ""},
  };
  for (const Case& c : cases) {
    box_.SetEnv("KYT_TRUST_GROUP", c.trust_group ? "1" : "");
    owners_.owners.clear();
    std::string above = *c.above == 0 ? box_.root() : box_.Host(c.above);
    owners_.owners[above] = c.owner;
    std::string reason = Judged(Owned(kMe, kMyGroup, 0644), c.shared);
    if (c.reason.empty()) {
      EXPECT_EQ(reason, "") << c.name;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
      EXPECT_NE(reason.find(above), std::string::npos) << c.name << ": " << reason;
    }
  }
}

// A link on the way (here C:\Shared, leading to C:\Real) is judged as a link at the name
// is, and so is every folder of the real path.
TEST_F(FileTrustTest, ALinkOnTheWayAndTheRealPathAreBothJudged) {
  std::string link = box_.Host("c/Shared");
  owners_.links[box_.Host("c/Shared/STATUS")] = box_.Host("c/Real/STATUS");
  owners_.owners[box_.Host("c/Real")] = Owned(kMe, kMyGroup, 0755);
  owners_.owners[box_.Host("c/Real/STATUS")] = Owned(kMe, kMyGroup, 0644);
  struct Case {
    const char* name;
    Ownership at_link;
    const char* changed;  // a folder given to every user ("": none)
    std::string reason;
  };
  const Case cases[] = {
      {"my link, my folders", Ownership{kMe, kMyGroup, 0777, true}, "", ""},
      {"another user's link", Ownership{kOther, kOther, 0777, true}, "",
       "Shared belongs to user 1001"},
      {"the real folder written by every user", Ownership{kMe, kMyGroup, 0777, true}, "c/Real",
       "Real can be written by every user"},
      {"the link's folder written by every user", Ownership{kMe, kMyGroup, 0777, true}, "c",
       "c can be written by every user"},
  };
  for (const Case& c : cases) {
    owners_.owners[link] = c.at_link;
    owners_.owners[box_.Host("c/Real")] = Owned(kMe, kMyGroup, 0755);
    owners_.owners.erase(box_.Host("c"));
    if (*c.changed != 0) owners_.owners[box_.Host(c.changed)] = Owned(kRoot, 0, 0777);
    std::string reason = DistrustReason("C:\\Shared\\STATUS");
    if (c.reason.empty()) {
      EXPECT_EQ(reason, "") << c.name;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
  }
}

// OpenTrusted judges the file that it opened, as the open file tells its owner, and leaves
// nothing open under the number when it refuses.
TEST_F(FileTrustTest, OpenTrustedReadsOnlyTheFileItJudged) {
  box_.Write("c/Shared/STATUS", "Ed path=C:\\Ed.EXE\r\n");
  std::string file = box_.Host("c/Shared/STATUS");
  struct Case {
    const char* name;
    std::optional<Ownership> opened;  // what the open file tells; nullopt: as the table
    Ownership grandparent;
    std::string reason;
  };
  const Case cases[] = {
      {"mine, in my folders", std::nullopt, Owned(kRoot, 0, 0755), ""},
      {"replaced by another user's file after the look at its name", Owned(kOther, kOther, 0644),
       Owned(kRoot, 0, 0755), "STATUS belongs to user 1001"},
      {"a link at the name by the time it is opened", Ownership{kMe, kMyGroup, 0777, true},
       Owned(kRoot, 0, 0755), "STATUS cannot be opened as a plain file"},
      {"a grandparent that every user writes", std::nullopt, Owned(kRoot, 0, 0777),
       "c can be written by every user"},
  };
  for (const Case& c : cases) {
    owners_.owners[file] = Owned(kMe, kMyGroup, 0644);
    owners_.owners[box_.Host("c/Shared")] = Owned(kMe, kMyGroup, 0755);
    owners_.owners[box_.Host("c")] = c.grandparent;
    owners_.opened.clear();
    if (c.opened) owners_.opened[file] = *c.opened;
    int number = FreeFile();
    std::string reason = OpenTrusted(number, "C:\\Shared\\STATUS");
    if (c.reason.empty()) {
      EXPECT_EQ(reason, "") << c.name;
      EXPECT_EQ(ReadLine(number), "Ed path=C:\\Ed.EXE") << c.name;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
      EXPECT_EQ(ReadLine(number), std::nullopt) << c.name << ": nothing open";
    }
    EXPECT_TRUE(Close(number));
  }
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

// The folders above on the host: a grandparent that every user could write is refused
// until it is sticky, and a link of the caller's on the way leads to the file read.
TEST(FileTrustOnTheHostTest, OpenTrustedJudgesTheFoldersAboveRealFiles) {
  sandbox::Sandbox box;
  box.Write("c/Shared/STATUS", "Ed path=C:\\Ed.EXE\r\n");
  ASSERT_EQ(::chmod(box.Host("c/Shared/STATUS").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(box.Host("c/Shared").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("Shared", box.Host("c/Link").c_str()), 0);
  std::string drive = box.Host("c");
  struct Case {
    const char* path;
    mode_t drive_mode;
    std::string reason;
  };
  const Case cases[] = {
      {"C:\\Shared\\STATUS", 0755, ""},
      {"C:\\Link\\STATUS", 0755, ""},
      {"C:\\Shared\\STATUS", 0777, drive + " can be written by every user and is not sticky"},
      {"C:\\Link\\STATUS", 0777, drive + " can be written by every user and is not sticky"},
      {"C:\\Shared\\STATUS", 01777, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chmod(drive.c_str(), c.drive_mode), 0);
    int number = FreeFile();
    std::string reason = OpenTrusted(number, c.path);
    EXPECT_EQ(ReadLine(number),
              c.reason.empty() ? std::optional<std::string>("Ed path=C:\\Ed.EXE") : std::nullopt)
        << c.path;
    EXPECT_EQ(reason, c.reason.empty() ? "" : "the folder " + c.reason) << c.path;
    Close(number);
  }
  ::chmod(drive.c_str(), 0755);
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
