// kyt clean-swaps: clears away what crashed processes left: swap files in the system
// directory, and copies beside the files they were to replace. Nothing that may be the only
// copy of anything goes before what it holds is back where it belongs.
#include <algorithm>
#include <limits>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/probe.h"
#include "data/databank.h"
#include "file/entry_recovery.h"
#include "platform/file_trust.h"
#include "platform/files.h"
#include "platform/swap_file.h"
#include "platform/text.h"

namespace cli {
namespace {

constexpr std::int32_t kDefaultMinutes = 60;

struct Sweep {
  std::int64_t min_age_seconds = 0;
  std::vector<std::string> files;    // the files that the location databank names
  std::vector<std::string> folders;  // theirs and those given: where the family's files lie
};

bool OldEnough(const Sweep& sweep, const std::string& path) {
  std::optional<std::int64_t> age = platform::AgeSeconds(path);
  return age && *age >= sweep.min_age_seconds;
}

// The folder of a Windows path, without its last "\".
std::string FolderOf(std::string_view path) {
  std::size_t slash = path.find_last_of('\\');
  return std::string(path.substr(0, slash == std::string_view::npos ? 0 : slash));
}

void AddOnce(std::vector<std::string>& list, std::string item) {
  auto same = [&](const std::string& known) { return platform::EqualsIgnoreCase(known, item); };
  if (!item.empty() && std::find_if(list.begin(), list.end(), same) == list.end()) {
    list.push_back(std::move(item));
  }
}

// Where the family's files lie, as far as anything tells: the files that the location
// databank names (values that are full paths), their folders, and the folders given.
Sweep KnownPlaces(std::int64_t min_age_seconds, const std::vector<std::string>& given) {
  Sweep sweep{min_age_seconds, {}, given};
  std::string value;
  ForEachEntry(
      Data::kLocationDatabank, [](std::string_view) { return true; },
      [&](std::string_view piece) { value.append(piece); },
      [&] {
        if (value.find(':') != std::string::npos) {
          AddOnce(sweep.files, value);
          AddOnce(sweep.folders, FolderOf(value));
        }
        value.clear();
        return true;
      });
  return sweep;
}

// The known files whose bare name is bare, without regard to case: those named, whether
// they are there or not, and those in the known folders.
std::vector<std::string> FilesNamed(const Sweep& sweep, std::string_view bare) {
  std::vector<std::string> found;
  for (const std::string& file : sweep.files) {
    if (platform::EqualsIgnoreCase(file.substr(file.find_last_of('\\') + 1), bare)) {
      AddOnce(found, file);
    }
  }
  for (const std::string& folder : sweep.folders) {
    for (const std::string& name :
         platform::ListFiles(folder, bare).value_or(std::vector<std::string>{})) {
      AddOnce(found, folder + "\\" + name);
    }
  }
  return found;
}

// The bare name of the entry file whose swap file this is: "CFP.<bare>.<counter>.<random>.TMP".
std::string EntryFileName(std::string_view swap) {
  std::string_view rest = swap.substr(4, swap.size() - 8);
  for (int i = 0; i < 2; ++i) rest = rest.substr(0, rest.rfind('.'));
  return std::string(rest);
}

// A databank's swap file is a copy: the databank stays whole until the rename. An entry
// swap file that the family's own removal left may hold entries that its entry file lacks:
// they go back first, and one whose entry file is not known stays.
void SweepSystemDirectory(const Sweep& sweep) {
  const std::string& directory = Data::BaseDir;
  auto old_files = [&](const char* pattern) {
    std::vector<std::string> paths;
    for (const std::string& name :
         platform::ListFiles(directory, pattern).value_or(std::vector<std::string>{})) {
      std::string path = directory + "\\" + name;
      if (OldEnough(sweep, path)) paths.push_back(path);
    }
    return paths;
  };
  // Lock files are what earlier versions locked; nothing makes them any more.
  for (const char* pattern : {"DSP.*.TMP", "LCK.*"}) {
    for (const std::string& path : old_files(pattern)) {
      if (platform::RemoveUnusedSwap(path)) PrintLine(path);
    }
  }
  for (const std::string& path : old_files("CFP.*.*.*.TMP")) {
    std::string bare = EntryFileName(path.substr(directory.size() + 1));
    std::vector<std::string> entry_files = FilesNamed(sweep, bare);
    if (entry_files.size() != 1) {
      Complain("kept " + path + ": it may hold the only copy of entries of " + bare + ", and " +
               (entry_files.empty() ? "no" : "more than one") +
               " entry file of that name is known; name its folder after MINUTES");
      continue;
    }
    std::string kept;
    bool gone = platform::RemoveUnusedSwap(path, [&](auto content, auto owner) {
      if (!platform::OursOrRoots(owner)) {
        kept = "it belongs to another user, whose entries are not put back here";
      } else {
        switch (File::PutBackEntries(std::move(content), entry_files.front())) {
          case File::PutBack::kDone:
            break;
          case File::PutBack::kFailed:
            kept = "its entries could not be put back into " + entry_files.front();
            break;
          case File::PutBack::kUnclear:
            kept = entry_files.front() +
                   " holds none of its entries: they may have been taken since, or this may "
                   "be their only copy; look before removing it";
            break;
        }
      }
      return kept.empty();
    });
    if (gone) PrintLine(path);
    if (!kept.empty()) Complain("kept " + path + ": " + kept);
  }
}

// What a move across file systems copied beside its target ("NAME.~N"), or a replace on
// Windows renamed aside: where the file is at its name, a copy that nobody uses goes; where
// it is not, the copy is all there is, and comes back to the name first.
void SweepCopies(const Sweep& sweep) {
  for (const std::string& folder : sweep.folders) {
    for (const std::string& name :
         platform::ListFiles(folder, "*.~*").value_or(std::vector<std::string>{})) {
      std::size_t mark = name.rfind(".~");
      std::string_view number = std::string_view(name).substr(mark + 2);
      bool numbered = !number.empty() && number.find_first_not_of("0123456789") == number.npos;
      if (mark == 0 || !numbered) continue;
      std::string copy = folder + "\\" + name;
      std::string original = folder + "\\" + name.substr(0, mark);
      if (!OldEnough(sweep, copy)) continue;
      // Only what this user or root wrote goes back where the family reads.
      bool gone = platform::RemoveUnusedSwap(copy, [&](auto content, auto owner) {
        return platform::FileExists(original) ||
               (platform::OursOrRoots(owner) &&
                platform::CopyToNewFile(std::move(content), original));
      });
      if (gone) PrintLine(copy);
    }
  }
}

int RunCleanSwaps(const Invocation& in) {
  std::int32_t minutes = kDefaultMinutes;
  if (!in.args.empty()) {
    std::optional<std::int32_t> given = NumberArgument(
        in.args[0], "MINUTES", 0, std::numeric_limits<std::int32_t>::max() / 60, in.name);
    if (!given) return kUsageError;
    minutes = *given;
  }
  std::vector<std::string> folders;
  for (std::size_t i = 1; i < in.args.size(); ++i) folders.push_back(LibraryPath(in.args[i]));
  Sweep sweep = KnownPlaces(std::int64_t{minutes} * 60, folders);
  SweepSystemDirectory(sweep);
  SweepCopies(sweep);
  return kDone;
}

}  // namespace

std::vector<Command> MaintenanceCommands() {
  return {
      {{"clean-swaps"},
       "[MINUTES [FOLDER...]]",
       "remove what crashed processes left, older than MINUTES (60)",
       0,
       std::numeric_limits<int>::max(),
       Trace::kNone,
       Startup::kDatabank,
       {},
       RunCleanSwaps,
       Effect::kChange,
       "A process of the family that is killed halfway through a change leaves its swap file "
       "(DSP.*.TMP for a databank, CFP.*.TMP for an entry file) in the system directory, or a "
       "copy (NAME.~N) beside the file it was to replace. This removes those older than "
       "MINUTES that no process of ours holds (each only while holding its lock, never through "
       "a link, never a file that has another name), and the lock files (LCK.*) that earlier "
       "versions left, and prints the path of each. An entry swap file may hold the only copy "
       "of entries: those that its entry file lacks are put back first; one whose entry file "
       "is not known, or holds entries but none of its own (they may have been taken since), "
       "stays. A copy whose file is gone is put back at its name. Entry "
       "files and copies are looked for in the folders of the files that the location "
       "databank names, and in each FOLDER. Run it from cron or a systemd timer, with the "
       "same system directory and drives as the programs."},
  };
}

}  // namespace cli
