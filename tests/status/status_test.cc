// The status registry: first start, registration, the running key and launching.
#include "status/status.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "data/databank.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/library_fixture.h"

namespace STATUS {
namespace {

// Runs each test on the sandboxed library fixture, whose sandbox_ maps the C: drive to its "c"
// folder.
class StatusTest : public sandbox::LibraryTest {
 protected:
  std::string StatusFile() const { return sandbox_.Read("c/Temp/STATUS").value_or("<none>"); }
};

// Records the programs it is asked to start instead of starting them.
class SpawnRecorder : public platform::BackendWrapper {
 public:
  // Installs itself as the backend while it lives, so every Spawn the library makes lands here.
  // The destructor installs the wrapped backend again.
  explicit SpawnRecorder(platform::Backend* target) : BackendWrapper(target) {
    platform::InstallBackend(this);
  }
  ~SpawnRecorder() override { platform::InstallBackend(target()); }
  // Records, for example, path + " style 1" and reports success without starting anything.
  platform::Outcome Spawn(const std::string& path, int window_style) override {
    started.push_back(path + " style " + std::to_string(window_style));
    return platform::Outcome::kOk;
  }
  // Entries in call order; the tests compare the whole vector.
  std::vector<std::string> started;
};

TEST_F(StatusTest, FirstStartRecordsTheDefaultPlaceAndCreatesTheStatusDatabank) {
  InitStatus();
  // With no location databank, the default place is taken and recorded.
  EXPECT_EQ(StatusDatabank, "C:\\Temp\\STATUS");
  EXPECT_EQ(sandbox_.Read("c/FileLoc"), "STATUS=C:\\Temp\\STATUS\r\n");
  // Starting alone does not write the status databank; the first registration does.
  EXPECT_FALSE(sandbox_.Exists("c/Temp/STATUS"));
  RegisterLogin("Pathwarden");
  SetStatusValue("Pathwarden", "ID", "'Pathwarden' KYT Project manager v100");
  // A login writes running, date, time and path lines for the name, in that order; a value set
  // afterwards follows them.
  EXPECT_EQ(StatusFile(),
            "Pathwarden running=Yes\r\n"
            "Pathwarden last login date (DDMMMYYYY)=05Mar2026\r\n"
            "Pathwarden last login time (HH:MM:SS)=14:07:09\r\n"
            "Pathwarden path=C:\\Program\\pathwarden.EXE\r\n"
            "Pathwarden ID='Pathwarden' KYT Project manager v100\r\n");
}

TEST_F(StatusTest, AHandWrittenLocationDatabankWithoutALastLineEndKeepsTheStatusKey) {
  // The file has no final line end, so the appended key needs a CRLF in front to start on its own
  // line.
  sandbox_.Write("c/FileLoc", "KYTC PO Input=C:\\PO\\in.POF");
  InitStatus();
  EXPECT_EQ(sandbox_.Read("c/FileLoc"),
            "KYTC PO Input=C:\\PO\\in.POF\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  // A second start must find the key rather than append it again.
  InitStatus();
  EXPECT_EQ(StatusDatabank, "C:\\Temp\\STATUS") << "found again on the next start";
}

TEST_F(StatusTest, RecordedPlaceIsUsedUnchanged) {
  // Spaces around key and value are trimmed when read, but the file is left as written.
  sandbox_.Write("c/FileLoc", "STATUS = C:\\Shared\\Registry \r\n");
  InitStatus();
  EXPECT_EQ(StatusDatabank, "C:\\Shared\\Registry");
  EXPECT_EQ(sandbox_.Read("c/FileLoc"), "STATUS = C:\\Shared\\Registry \r\n");
}

TEST_F(StatusTest, UnwritableLocationDatabankStillGivesTheDefaultForThisRun) {
  sandbox::FaultyBackend faults(&sandbox_.backend());
  // With the write and lock opens failing, the location databank cannot be written, yet InitStatus
  // still yields the default.
  faults.Fail(sandbox::Call::kOpenWrite, 1, true);
  faults.Fail(sandbox::Call::kOpenLock, 1, true);
  InitStatus();
  EXPECT_EQ(StatusDatabank, "C:\\Temp\\STATUS");
  EXPECT_FALSE(sandbox_.Exists("c/FileLoc"));
}

TEST_F(StatusTest, ReRegistrationLeavesOneLinePerKeyInOrder) {
  InitStatus();
  sandbox_.Write("c/Temp/STATUS",
                 "Pathwarden running=No\r\nEditor running=Yes\r\n"
                 "Pathwarden path=old\r\nPathwarden ID=v1\r\n");
  // The sandbox clock fields feed the date line (two-digit day, three-letter month, four-digit
  // year) and the time line.
  sandbox_.backend().now = platform::LocalTime{2027, 1, 2, 3, 4, 5, 0};
  // The old running and path lines are dropped and rewritten at the end. Other names' lines and
  // the ID key, which the login does not set, keep their order.
  RegisterLogin("Pathwarden");
  EXPECT_EQ(StatusFile(),
            "Editor running=Yes\r\n"
            "Pathwarden ID=v1\r\n"
            "Pathwarden running=Yes\r\n"
            "Pathwarden last login date (DDMMMYYYY)=02Jan2027\r\n"
            "Pathwarden last login time (HH:MM:SS)=03:04:05\r\n"
            "Pathwarden path=C:\\Program\\pathwarden.EXE\r\n");
  // Logout moves the running line to the end with No and leaves the login lines alone.
  RegisterLogout("Pathwarden");
  EXPECT_EQ(StatusFile(),
            "Editor running=Yes\r\n"
            "Pathwarden ID=v1\r\n"
            "Pathwarden last login date (DDMMMYYYY)=02Jan2027\r\n"
            "Pathwarden last login time (HH:MM:SS)=03:04:05\r\n"
            "Pathwarden path=C:\\Program\\pathwarden.EXE\r\n"
            "Pathwarden running=No\r\n");
  // Names are matched without regard to case.
  EXPECT_EQ(GetLastLoginDate("pathwarden"), "02Jan2027");
  EXPECT_EQ(GetLastLoginTime("PATHWARDEN"), "03:04:05");
  EXPECT_EQ(GetApplicationPath("Pathwarden"), "C:\\Program\\pathwarden.EXE");
}

TEST_F(StatusTest, ValuesGivenWithTheLoginAreWrittenWithItAsSetAfterIt) {
  InitStatus();
  const std::string before = "Pathwarden ID=v1\r\nEditor running=Yes\r\nPathwarden path=old\r\n";
  sandbox_.Write("c/Temp/STATUS", before);
  RegisterLogin("Pathwarden");
  SetStatusValue("Pathwarden", "ID", "v2");
  SetStatusValue("Pathwarden", "Seat", "7");
  // The result of setting the values one call after another is kept as the reference.
  const std::optional<std::string> one_after_another = sandbox_.Read("c/Temp/STATUS");

  sandbox_.Write("c/Temp/STATUS", before);
  // counted wraps the backend only to count its calls.
  sandbox::FaultyBackend counted(&sandbox_.backend());
  const StatusValue values[] = {{"ID", "v2"}, {"Seat", "7"}};
  // Values passed with the login must give the same file with a single replace.
  RegisterLogin("Pathwarden", values);
  EXPECT_EQ(sandbox_.Read("c/Temp/STATUS"), one_after_another);
  EXPECT_EQ(StatusFile(),
            "Editor running=Yes\r\n"
            "Pathwarden running=Yes\r\n"
            "Pathwarden last login date (DDMMMYYYY)=05Mar2026\r\n"
            "Pathwarden last login time (HH:MM:SS)=14:07:09\r\n"
            "Pathwarden path=C:\\Program\\pathwarden.EXE\r\n"
            "Pathwarden ID=v2\r\n"
            "Pathwarden Seat=7\r\n");
  EXPECT_EQ(counted.Count(sandbox::Call::kReplace), 1) << "other programs never see half of it";
}

TEST_F(StatusTest, IsRunningReadsYesInAnyCase) {
  InitStatus();
  struct Case {
    const char* stored;  // nullptr: no key
    bool running;
  } cases[] = {{"yes", true}, {" Yes ", true}, {"YES", true},   {"No", false},
               {"Y", false},  {"yes!", false}, {nullptr, false}};
  for (const Case& c : cases) {
    // Each case starts from a missing file, so the one line written is all there is.
    sandbox_.Remove("c/Temp/STATUS");
    if (c.stored != nullptr)
      sandbox_.Write("c/Temp/STATUS", std::string("Ed running=") + c.stored + "\r\n");
    EXPECT_EQ(IsRunning("Ed"), c.running) << (c.stored ? c.stored : "no key");
  }
}

TEST_F(StatusTest, ValuesByNameAndKeyWithoutRegardToCase) {
  InitStatus();
  SetStatusValue("Pathwarden", "ID", "v100");
  EXPECT_EQ(GetStatusValue("pathwarden", "id"), "v100");
  EXPECT_EQ(GetStatusValue("Editor", "ID"), "");
  // An empty value removes the key. It was the only line, so the file ends empty rather than
  // absent.
  SetStatusValue("PATHWARDEN", "Id", "");
  EXPECT_EQ(GetStatusValue("Pathwarden", "ID"), "");
  EXPECT_EQ(StatusFile(), "");
  // "Local ID" is a key with no name in front, and its value is trimmed. The line that only ends
  // in "Local ID" does not match.
  sandbox_.Write("c/Temp/STATUS", "Local ID = machine-7 \r\nPathwarden Local ID=other\r\n");
  EXPECT_EQ(GetLocalID(), "machine-7");
}

// The recorded "Ed.EXE" is the file itself on Windows; elsewhere its build without ending.
#ifdef _WIN32
constexpr const char* kEdFile = "c/Apps/Ed.EXE";
#else
constexpr const char* kEdFile = "c/Apps/Ed";
#endif

TEST_F(StatusTest, LaunchStartsTheRecordedPathAndEnsureOnlyWhenNotRunning) {
  InitStatus();
  // The recorded path carries .EXE; what reaches Spawn is the host file kEdFile.
  sandbox_.Write("c/Temp/STATUS", "Ed path=C:\\Apps\\Ed.EXE\r\nEd running=Yes\r\n");
  sandbox_.Write(kEdFile, "");
  SpawnRecorder spawns(&sandbox_.backend());
  // Recorded as running, so EnsureRunning starts nothing.
  EnsureRunning("Ed", 1);
  EXPECT_EQ(spawns.started, std::vector<std::string>{}) << "running: nothing starts";
  SetStatusValue("Ed", "running", "");
  sandbox_.Write("c/Temp/STATUS", "Ed path=C:\\Apps\\Ed.EXE\r\nEd running=No\r\n");
  // Now recorded as not running, so this starts Ed with style 1. LaunchApplication then starts it
  // with style 6, and a name with no recorded path starts nothing.
  EnsureRunning("Ed", 1);
  LaunchApplication("Ed", 6);
  LaunchApplication("Unknown", 1);
  EXPECT_EQ(spawns.started, (std::vector<std::string>{sandbox_.Host(kEdFile) + " style 1",
                                                      sandbox_.Host(kEdFile) + " style 6"}));
}

#ifndef _WIN32
// Makes one file appear to belong to another user, looked at or opened.
class ForeignFile : public platform::BackendWrapper {
 public:
  // Reports path_ as owned by a user id one above the current account's, for lookups and opens
  // alike; other files keep the owner the wrapped backend gives.
  ForeignFile(platform::Backend* target, std::string path)
      : BackendWrapper(target), path_(std::move(path)) {}
  std::optional<platform::Ownership> OwnershipOf(const std::string& path) override {
    std::optional<platform::Ownership> owner = target()->OwnershipOf(path);
    if (owner && path == path_) owner->user = CurrentAccount().user + 1;
    return owner;
  }
  platform::Outcome OpenReadOwned(const std::string& path, platform::Ownership* owner,
                                  std::unique_ptr<platform::ReadableFile>* file) override {
    platform::Outcome outcome = target()->OpenReadOwned(path, owner, file);
    // The owner is changed only after a successful open.
    if (outcome == platform::Outcome::kOk && path == path_) owner->user = CurrentAccount().user + 1;
    return outcome;
  }

 private:
  std::string path_;
};

TEST_F(StatusTest, NothingStartsFromAStatusDatabankThatAnotherUserCouldHaveWritten) {
  InitStatus();
  sandbox_.Write("c/Temp/STATUS", "Ed path=C:\\Apps\\Ed.EXE\r\nEd running=No\r\n");
  sandbox_.Write(kEdFile, "");
  SpawnRecorder spawns(&sandbox_.backend());
  ForeignFile foreign(&spawns, sandbox_.Host("c/Temp/STATUS"));
  // foreign wraps spawns and is installed over it, so Spawn calls still reach the recorder.
  platform::InstallBackend(&foreign);
  // LaunchRefusal gives the refusal as text, here naming the status databank's owner.
  EXPECT_NE(LaunchRefusal().find("belongs to user"), std::string::npos) << LaunchRefusal();
  LaunchApplication("Ed", 1);
  EnsureRunning("Ed", 1);
  EXPECT_EQ(spawns.started, std::vector<std::string>{});
  // Without the foreign view the same file is the caller's own, and launching goes ahead.
  platform::InstallBackend(&spawns);
  EXPECT_EQ(LaunchRefusal(), "") << "the caller's own file";
  LaunchApplication("Ed", 1);
  EXPECT_EQ(spawns.started, std::vector<std::string>{sandbox_.Host(kEdFile) + " style 1"});
}

// Launch says how it ended: what it found recorded, which file it judged and why it refused.
TEST_F(StatusTest, LaunchTellsHowItEnded) {
  InitStatus();
  sandbox_.Write("c/Apps/Ed", "");
  // Ed exists both in Apps and in Apps/bin, so the writable-folder case has a program below an
  // open folder.
  sandbox_.Write("c/Apps/bin/Ed", "");
  struct Case {
    const char* name;
    const char* recorded;  // the path recorded for Ed; nullptr: none
    const char* foreign;   // a file that seems another user's, below the root ("": none)
    const char* open;      // a folder that every user may write, below the root ("": none)
    LaunchResult result;
    std::string path;
    std::string reason;  // what the reason holds
  };
  const Case cases[] = {
      {"started", "C:\\Apps\\Ed.EXE", "", "", LaunchResult::kStarted, "C:\\Apps\\Ed", ""},
      {"no path", nullptr, "", "", LaunchResult::kNoPath, "", ""},
      {"no program", "C:\\Apps\\None.EXE", "", "", LaunchResult::kNoProgram, "C:\\Apps\\None.EXE",
       ""},
      {"another user's status databank", "C:\\Apps\\Ed.EXE", "c/Temp/STATUS", "",
       LaunchResult::kDatabankDistrusted, "", "STATUS belongs to user"},
      {"another user's program", "C:\\Apps\\Ed.EXE", "c/Apps/Ed", "",
       LaunchResult::kProgramDistrusted, "C:\\Apps\\Ed", "Apps/Ed belongs to user"},
      {"a program below a folder that every user writes", "C:\\Apps\\bin\\Ed.EXE", "", "c/Apps",
       LaunchResult::kProgramDistrusted, "C:\\Apps\\bin\\Ed", "Apps can be written by every user"},
  };
  for (const Case& c : cases) {
    sandbox_.Write("c/Temp/STATUS", c.recorded == nullptr
                                        ? std::string("Ed running=No\r\n")
                                        : std::string("Ed path=") + c.recorded + "\r\n");
    // Apps is reset each case because one case opens it to 0777.
    ASSERT_EQ(::chmod(sandbox_.Host("c/Apps").c_str(), 0755), 0);
    if (*c.open != 0) {
      ASSERT_EQ(::chmod(sandbox_.Host(c.open).c_str(), 0777), 0);
    }
    SpawnRecorder spawns(&sandbox_.backend());
    // An empty foreign path makes no file foreign.
    ForeignFile foreign(&spawns, *c.foreign != 0 ? sandbox_.Host(c.foreign) : std::string());
    platform::InstallBackend(&foreign);
    // The result comes with the file judged and the reason. A refused databank gives no path, and
    // a missing program gives the recorded path as given.
    LaunchOutcome outcome = Launch("Ed", 2);
    // foreign is uninstalled before it goes out of scope; spawns' destructor then installs the
    // sandbox backend again.
    platform::InstallBackend(&spawns);
    EXPECT_EQ(outcome.result, c.result) << c.name;
    EXPECT_EQ(outcome.path, c.path) << c.name;
    // find of an empty text always succeeds, so an empty expected reason must be checked for
    // equality here.
    if (c.reason.empty()) {
      EXPECT_EQ(outcome.reason, "") << c.name;
    }
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << c.name << ": " << outcome.reason;
    std::vector<std::string> started;
    // Only the started case expects a spawn: the host file without its ending, with style 2.
    if (c.result == LaunchResult::kStarted)
      started.push_back(sandbox_.Host("c/Apps/Ed") + " style 2");
    EXPECT_EQ(spawns.started, started) << c.name;
  }
  ::chmod(sandbox_.Host("c/Apps").c_str(), 0755);
}
#endif

TEST_F(StatusTest, AbsentStatusDatabankReadsAsEmpty) {
  // Reading a missing status databank gives false and empty values and does not create it.
  InitStatus();
  EXPECT_FALSE(IsRunning("Pathwarden"));
  EXPECT_EQ(GetStatusValue("Pathwarden", "ID"), "");
  EXPECT_EQ(GetLocalID(), "");
  EXPECT_FALSE(sandbox_.Exists("c/Temp/STATUS"));
}

}  // namespace
}  // namespace STATUS
