// The seven rules by which Windows paths map to this host.
#include "platform/path_map.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/swap_file.h"
#include "tests/support/faulty_backend.h"
#include "tests/support/sandbox.h"

namespace platform {
namespace {

class PathMapTest : public ::testing::Test {
 protected:
  sandbox::Sandbox box_;
};

// Rule 1: a drive letter names the directory of KYT_DRIVE_<letter>.
TEST_F(PathMapTest, DriveLetterMapsToItsVariableWithBackslashesAsSlashes) {
  EXPECT_EQ(HostPath("C:\\Data\\Team"), box_.Host("c/Data/Team"));
  EXPECT_EQ(HostPath("c:\\Data/Team"), box_.Host("c/Data/Team"));
  box_.SetEnv("KYT_DRIVE_D", box_.Host("d") + "/");
  EXPECT_EQ(HostPath("D:\\x.txt"), box_.Host("d/x.txt"));
  EXPECT_EQ(HostPath("d:x.txt"), box_.Host("d/x.txt"));
}

#ifdef _WIN32
// On Windows a drive that no variable moves is the real one.
TEST_F(PathMapTest, UnmappedDrivesAreUsedAsTheyStand) {
  EXPECT_EQ(HostPath("Q:\\anything\\x"), "Q:\\anything\\x");
  EXPECT_FALSE(Open(1, "Q:\\anything", OpenMode::kWrite));
  EXPECT_EQ(BareName("Q:\\anything"), "");
  box_.UnsetEnv("KYT_DRIVE_C");
  EXPECT_EQ(HostPath("C:\\FileLoc"), "C:\\FileLoc");
}
#else
// The drive defaults below hold where drives are directories of the host (POSIX).
TEST_F(PathMapTest, DriveWithoutMappingIsNotAvailable) {
  EXPECT_EQ(HostPath("Q:\\anything"), std::nullopt);
  EXPECT_FALSE(Open(1, "Q:\\anything", OpenMode::kWrite));
  EXPECT_EQ(BareName("Q:\\anything"), std::nullopt);
}

TEST_F(PathMapTest, DefaultDriveCLiesUnderTheDataHomeAndIsMadeWhenFirstNeeded) {
  box_.UnsetEnv("KYT_DRIVE_C");
  box_.SetEnv("XDG_DATA_HOME", box_.Host("data"));
  EXPECT_FALSE(box_.Exists("data/kyt/drive_c"));
  EXPECT_EQ(HostPath("C:\\FileLoc"), box_.Host("data/kyt/drive_c/FileLoc"));
  EXPECT_TRUE(box_.Exists("data/kyt/drive_c"));

  box_.UnsetEnv("XDG_DATA_HOME");
  box_.SetEnv("HOME", box_.Host("home"));
  EXPECT_EQ(HostPath("C:\\FileLoc"), box_.Host("home/.local/share/kyt/drive_c/FileLoc"));

  box_.UnsetEnv("HOME");
  EXPECT_EQ(HostPath("C:\\FileLoc"), std::nullopt);
}

TEST_F(PathMapTest, DriveZIsTheHostRootUnlessMapped) {
  EXPECT_EQ(HostPath("Z:\\etc\\hostname"), "/etc/hostname");
  box_.SetEnv("KYT_DRIVE_Z", box_.Host("z"));
  EXPECT_EQ(HostPath("Z:\\etc"), box_.Host("z/etc"));
}
#endif

TEST_F(PathMapTest, DotDotNeverClimbsAboveTheDriveRoot) {
  EXPECT_EQ(HostPath("C:\\..\\..\\etc\\passwd"), box_.Host("c/etc/passwd"));
  EXPECT_EQ(HostPath("C:\\a\\..\\b\\.\\c"), box_.Host("c/b/c"));
}

// Rule 2: a leading separator counts from the host root, anything else from the current
// directory.
TEST_F(PathMapTest, RootedAndRelativePaths) {
#ifdef _WIN32
  EXPECT_EQ(HostPath("\\usr\\lib"), "\\usr\\lib");
  EXPECT_EQ(HostPath("\\\\server\\share\\x"), "\\\\server\\share\\x");
#else
  EXPECT_EQ(HostPath("\\usr\\lib"), "/usr/lib");
  EXPECT_EQ(HostPath("/usr/lib"), "/usr/lib");
#endif
  EXPECT_EQ(HostPath("bank"), box_.Host("work/bank"));
  EXPECT_EQ(HostPath("sub\\bank"), box_.Host("work/sub/bank"));
  EXPECT_EQ(HostPath("..\\c\\x"), box_.Host("work/../c/x"));
}

#ifdef _WIN32
// The file system finds names without regard to case; the last name takes its stored case.
TEST_F(PathMapTest, CaseBlindFileSystemAndTheStoredCaseOfTheLastName) {
  box_.Write("c/Projects/Alpha/Project status.txt", "a\r\n");
  EXPECT_EQ(HostPath("C:\\PROJECTS\\alpha\\project STATUS.TXT"),
            box_.Host("c/PROJECTS/alpha/Project status.txt"));
  EXPECT_TRUE(FileExists("c:\\projects\\ALPHA\\project status.txt"));
  EXPECT_EQ(BareName("C:\\projects\\alpha\\PROJECT STATUS.TXT"), "Project status.txt");
  EXPECT_EQ(HostPath("C:\\projects\\NewFile.Txt"), box_.Host("c/projects/NewFile.Txt"));
  ASSERT_TRUE(Open(1, "C:\\projects\\NewFile.Txt", OpenMode::kWrite));
  EXPECT_TRUE(Close(1));
  EXPECT_EQ(box_.List("c/Projects"), (std::vector<std::string>{"Alpha", "NewFile.Txt"}));
}

// Stat answers from the file's attributes; only StatWithStoredName searches the folder for
// the stored name. Both tell the same of everything else.
TEST_F(PathMapTest, StatAndStatWithStoredNameTellTheSame) {
  box_.Write("c/Projects/Alpha/Project status.txt", "status\r\n");
  platform::Backend& backend = platform::CurrentBackend();
  struct Case {
    std::string host;
    std::string stored_name;
  } cases[] = {
      {box_.Host("c/PROJECTS/alpha/project STATUS.TXT"), "Project status.txt"},
      {box_.Host("c/projects/ALPHA"), "Alpha"},
      {box_.Host("c/Projects/none.txt"), ""},
      {box_.Host("c/Projects/none/deeper.txt"), ""},
      {box_.Host("c/Projects/*.txt"), ""},
  };
  for (const Case& c : cases) {
    const std::optional<platform::FileInfo> plain = backend.Stat(c.host);
    const std::optional<platform::FileInfo> named = backend.StatWithStoredName(c.host);
    ASSERT_TRUE(plain && named) << c.host;
    EXPECT_EQ(plain->kind, named->kind) << c.host;
    EXPECT_EQ(plain->size, named->size) << c.host;
    EXPECT_EQ(plain->modified, named->modified) << c.host;
    EXPECT_EQ(plain->stored_name, "") << c.host;
    EXPECT_EQ(named->stored_name, c.stored_name) << c.host;
  }
  EXPECT_EQ(backend.Stat(cases[0].host)->size, 8u);
  EXPECT_EQ(backend.Stat(cases[1].host)->kind, platform::FileKind::kDirectory);
  const std::string root = box_.Host("c").substr(0, 3);  // the drive that holds the sandbox
  EXPECT_EQ(backend.Stat(root)->kind, platform::FileKind::kDirectory);
  EXPECT_EQ(backend.StatWithStoredName(root)->kind, platform::FileKind::kDirectory);
}
#else
// Rule 3: names match without regard to ASCII case when no exact match exists.
TEST_F(PathMapTest, CaseBlindLookupFindsExistingNamesAndKeepsNewOnes) {
  box_.Write("c/Projects/Alpha/Project status.txt", "a\r\n");
  EXPECT_EQ(HostPath("C:\\PROJECTS\\alpha\\project STATUS.TXT"),
            box_.Host("c/Projects/Alpha/Project status.txt"));
  EXPECT_TRUE(FileExists("c:\\projects\\ALPHA\\project status.txt"));
  EXPECT_EQ(BareName("C:\\projects\\alpha\\PROJECT STATUS.TXT"), "Project status.txt");
  // A new file keeps the case it is given, in the existing directory.
  EXPECT_EQ(HostPath("C:\\projects\\NewFile.Txt"), box_.Host("c/Projects/NewFile.Txt"));
  EXPECT_EQ(HostPath("C:\\projects\\New\\Deeper"), box_.Host("c/Projects/New/Deeper"));
}

TEST_F(PathMapTest, ExactMatchWinsOverCaseVariant) {
  box_.Write("c/d/Name", "upper");
  box_.Write("c/d/name", "lower");
  EXPECT_EQ(HostPath("C:\\d\\name"), box_.Host("c/d/name"));
  EXPECT_EQ(HostPath("C:\\d\\Name"), box_.Host("c/d/Name"));
  // With no exact match, the first case variant in sorted order is taken.
  EXPECT_EQ(HostPath("C:\\d\\NAME"), box_.Host("c/d/Name"));
}
#endif

TEST_F(PathMapTest, FileListPatternsMatchCaseBlind) {
  box_.Write("c/P/Alpha.Project", "");
  box_.Write("c/P/beta.PROJECT", "");
  box_.Write("c/P/notes.txt", "");
  box_.MakeDirectory("c/P/Dir.Project");
  EXPECT_EQ(ListFiles("C:\\p", "*.Project"),
            (std::vector<std::string>{"Alpha.Project", "beta.PROJECT"}));
  EXPECT_EQ(ListFiles("C:\\P", "?OTE*"), (std::vector<std::string>{"notes.txt"}));
  EXPECT_EQ(ListFiles("C:\\missing", "*"), std::nullopt);
}

// Rule 4: host paths shown to the system take the longest drive mapping that holds them.
TEST_F(PathMapTest, HostPathsTurnIntoWindowsForm) {
  box_.SetEnv("KYT_DRIVE_D", box_.Host("c/deep"));
  EXPECT_EQ(WindowsPath(box_.Host("c/Data/Team")), "C:\\Data\\Team");
  EXPECT_EQ(WindowsPath(box_.Host("c/deep/x")), "D:\\x");
  EXPECT_EQ(WindowsPath(box_.Host("c")), "C:\\");
#ifdef _WIN32
  // Outside every mapping a path keeps its drive, in the form that no mapping touches when
  // its own letter is mapped elsewhere.
  std::string outside = box_.Host("cc/x");
  ASSERT_EQ(outside.substr(0, 2), "C:") << "the sandbox lies on drive C";
  EXPECT_EQ(WindowsPath(outside), "\\\\?\\" + outside);
  EXPECT_EQ(HostPath(WindowsPath(outside)), "\\\\?\\" + outside);
  box_.UnsetEnv("KYT_DRIVE_C");
  EXPECT_EQ(WindowsPath(outside), outside);
  box_.SetEnv("KYT_DRIVE_C", box_.Host("c"));
#else
  std::string outside = box_.Host("cc/x");
  std::replace(outside.begin(), outside.end(), '/', '\\');
  EXPECT_EQ(WindowsPath(box_.Host("cc/x")), "Z:" + outside);
  EXPECT_EQ(WindowsPath("/opt/pw"), "Z:\\opt\\pw");
#endif
  EXPECT_EQ(WindowsPath("rel/x"), WindowsPath(box_.Host("work/rel/x")));
  EXPECT_EQ(WindowsPath(box_.Host("work/../c/y")), "C:\\y");
}

// A relative mapping counts from the current directory, both ways, as the absolute one that
// it names does.
TEST_F(PathMapTest, ARelativeDriveMappingCountsFromTheCurrentDirectory) {
  box_.MakeDirectory("work/reld");
  box_.SetEnv("KYT_DRIVE_D", "reld");
  EXPECT_EQ(HostPath("D:\\x"), box_.Host("work/reld/x"));
  EXPECT_EQ(WindowsPath(box_.Host("work/reld/x")), "D:\\x");
  EXPECT_EQ(WindowsPath("reld/x"), "D:\\x");
  EXPECT_EQ(DriveRoot('d'), box_.Host("work/reld"));
}

TEST_F(PathMapTest, ADriveMappingIsComparedInNormalForm) {
  box_.MakeDirectory("c/Data");
  box_.MakeDirectory("work");
  std::string doubled = box_.Host("c");
  std::size_t separator = doubled.find_first_of("/\\");
  doubled.insert(separator, 1, doubled[separator]);
  for (std::string mapping :
       {box_.Host("c/."), box_.Host("c") + "/", box_.Host("work/../c"), doubled}) {
    box_.SetEnv("KYT_DRIVE_C", mapping);
    EXPECT_EQ(WindowsPath(box_.Host("c/Data/Team")), "C:\\Data\\Team") << mapping;
    EXPECT_TRUE(std::filesystem::equivalent(HostPath("C:\\Data").value_or(""), box_.Host("c/Data")))
        << mapping;
  }
}

TEST_F(PathMapTest, ProgramDirectoryIsTheExecutablesDirectoryInWindowsForm) {
  EXPECT_EQ(ProgramDirectory(), "C:\\Program");
  EXPECT_EQ(ExecutableName(), "pathwarden");
#ifdef _WIN32
  box_.backend().executable_path = "D:\\opt\\pw\\pathwarden.exe";
  EXPECT_EQ(ProgramDirectory(), "D:\\opt\\pw");
#else
  box_.backend().executable_path = "/opt/pw/pathwarden";
  EXPECT_EQ(ProgramDirectory(), "Z:\\opt\\pw");
#endif
}

// Rule 5: the directory variables are presented as Windows presents them.
TEST_F(PathMapTest, DirectoryVariablesComeInWindowsForm) {
  box_.SetEnv("KYT", box_.Host("c/Shared"));
  EXPECT_EQ(Environ("KYT"), "C:\\Shared");
#ifdef _WIN32
  box_.SetEnv("TMP", "D:\\var\\tmp\\");
  EXPECT_EQ(Environ("TMP"), "D:\\var\\tmp\\") << "outside every mapping: as found";
#else
  box_.SetEnv("TMP", "/var/tmp");
  EXPECT_EQ(Environ("TMP"), "Z:\\var\\tmp");
#endif
  box_.SetEnv("KYT", "D:\\Kyt\\");
  EXPECT_EQ(Environ("KYT"), "D:\\Kyt\\");
  box_.SetEnv("OTHER", "/not/mapped");
  EXPECT_EQ(Environ("OTHER"), "/not/mapped");
  EXPECT_EQ(Environ("UNSET"), "");
}

#ifndef _WIN32
// Windows sets TEMP itself, to a folder of each user's own; a POSIX host stands in $TMPDIR,
// else C:\Temp on the user's own drive C, never the machine-wide /tmp.
TEST_F(PathMapTest, TempFallsBackToTmpdirThenTheUsersOwnTemp) {
  box_.SetEnv("TMPDIR", box_.Host("c/t"));
  EXPECT_EQ(Environ("TEMP"), "C:\\t");
  EXPECT_FALSE(box_.Exists("c/t")) << "the host's own TMPDIR is not made";
  box_.UnsetEnv("TMPDIR");
  box_.MakeDirectory("mine/c");
  box_.SetEnv("KYT_DRIVE_C", box_.Host("mine/c"));
  EXPECT_EQ(Environ("TEMP"), "C:\\Temp");
  struct stat made;
  ASSERT_EQ(::stat(box_.Host("mine/c/Temp").c_str(), &made), 0) << "made when asked for";
  EXPECT_TRUE(S_ISDIR(made.st_mode));
  EXPECT_EQ(made.st_mode & 07777, 0700u) << "for its owner alone";
  box_.SetEnv("TEMP", "C:\\Own");
  EXPECT_EQ(Environ("TEMP"), "C:\\Own");
}

TEST_F(PathMapTest, TheUsersOwnTempLiesOnTheDefaultDriveCAndKeepsAnExistingFolder) {
  box_.UnsetEnv("KYT_DRIVE_C");
  box_.SetEnv("HOME", box_.Host("home"));
  EXPECT_EQ(Environ("TEMP"), "C:\\Temp");
  struct stat made;
  ASSERT_EQ(::stat(box_.Host("home/.local/share/kyt/drive_c/Temp").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0700u);
  ASSERT_EQ(::chmod(box_.Host("home/.local/share/kyt/drive_c/Temp").c_str(), 0750), 0);
  EXPECT_EQ(Environ("TEMP"), "C:\\Temp");
  ASSERT_EQ(::stat(box_.Host("home/.local/share/kyt/drive_c/Temp").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0750u) << "a folder that is there is left as it is";
}
#endif

// A swap file holding content, to be put in some file's place.
std::unique_ptr<Swap> SwapOf(std::string_view content) {
  std::unique_ptr<Swap> swap;
  EXPECT_EQ(Swap::Create(1, "C:\\Temp\\DSP.x.1.TMP", &swap), CreateResult::kCreated);
  EXPECT_TRUE(WriteBytes(1, content) && Close(1));
  return swap;
}

// Rule 6: a replace across file systems copies beside the target, then renames there.
TEST_F(PathMapTest, AReplaceAcrossFileSystemsGoesThroughACopyBesideTheTarget) {
  box_.Write("c/a/to.txt", "old\r\n");
  sandbox::FaultyBackend faults(&box_.backend());
  faults.replace_failure = Outcome::kCrossDevice;
  faults.Fail(sandbox::Call::kReplace, 1);
  std::unique_ptr<Swap> swap = SwapOf("one\r\ntwo\r\n");
  ASSERT_NE(swap, nullptr);
  EXPECT_TRUE(swap->Replace("C:\\b\\..\\a\\to.txt"));
  EXPECT_EQ(faults.Count(sandbox::Call::kReplace), 2) << "the swap file's, then the copy's";
  swap.reset();
  EXPECT_EQ(box_.Read("c/a/to.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(box_.List("c/a"), (std::vector<std::string>{"to.txt"}));
  EXPECT_EQ(box_.List("c/Temp"), (std::vector<std::string>{}));
}

TEST_F(PathMapTest, AFailedCopyAcrossFileSystemsLeavesTheTargetAndNoLitter) {
  box_.Write("c/a/to.txt", "old\r\n");
  sandbox::FaultyBackend faults(&box_.backend());
  faults.replace_failure = Outcome::kCrossDevice;
  faults.Fail(sandbox::Call::kReplace, 1);
  std::unique_ptr<Swap> swap = SwapOf("content\r\n");
  faults.Fail(sandbox::Call::kAppend, 1);  // the copy's first write
  EXPECT_FALSE(swap->Replace("C:\\a\\to.txt"));
  swap.reset();
  EXPECT_EQ(box_.Read("c/a/to.txt"), "old\r\n");
  EXPECT_EQ(box_.List("c/a"), (std::vector<std::string>{"to.txt"}));
  EXPECT_EQ(box_.List("c/Temp"), (std::vector<std::string>{}));
}

TEST_F(PathMapTest, AReplaceFindsItsTargetInAnotherCase) {
  box_.Write("c/a/Two", "2");
  EXPECT_TRUE(SwapOf("1")->Replace("C:\\a\\two"));
  EXPECT_EQ(box_.List("c/a"), (std::vector<std::string>{"Two"}));
  EXPECT_EQ(box_.Read("c/a/Two"), "1");
}

}  // namespace
}  // namespace platform
