// kyt clean-swaps: removes the swap files that crashed processes left in the system
// directory. An operation that is killed halfway leaves its swap file behind, and nothing
// else ever removes it.
#include <limits>

#include "cli/arguments.h"
#include "cli/command.h"
#include "data/databank.h"
#include "platform/file_guard.h"
#include "platform/files.h"

namespace cli {
namespace {

constexpr std::int32_t kDefaultMinutes = 60;

// The bare name of the file whose swap file this is: a databank's swap is
// "DSP.<bare>.<counter>.TMP", an entry file's "CFP.<bare>.<counter>.<random>.TMP".
std::string SwapOwner(std::string_view swap_name, int dots_after_name) {
  std::string_view rest = swap_name.substr(4, swap_name.size() - 8);
  for (int i = 0; i < dots_after_name; ++i) rest = rest.substr(0, rest.rfind('.'));
  return std::string(rest);
}

int RunCleanSwaps(const Invocation& in) {
  std::int32_t minutes = kDefaultMinutes;
  if (!in.args.empty()) {
    std::optional<std::int32_t> given = NumberArgument(
        in.args[0], "MINUTES", 0, std::numeric_limits<std::int32_t>::max() / 60, in.name);
    if (!given) return kUsageError;
    minutes = *given;
  }
  const std::string& directory = Data::BaseDir;
  for (auto [pattern, dots] : {std::pair{"DSP.*.TMP", 1}, std::pair{"CFP.*.*.*.TMP", 2}}) {
    for (const std::string& name :
         platform::ListFiles(directory, pattern).value_or(std::vector<std::string>{})) {
      std::string path = directory + "\\" + name;
      std::optional<std::int64_t> age = platform::AgeSeconds(path);
      if (!age || *age < std::int64_t{minutes} * 60) continue;
      // A process of ours that uses a swap file holds the lock of the swap's file; while
      // these locks are held here, no process can start using it.
      platform::NameLocks locks(directory, SwapOwner(name, dots));
      if (locks.all_held() && platform::DeleteFile(path)) PrintLine(path);
    }
  }
  // Lock files go last: the swap files' judgement above took their locks.
  for (const std::string& name :
       platform::RemoveIdleLockFiles(directory, std::int64_t{minutes} * 60)) {
    PrintLine(directory + "\\" + name);
  }
  return kDone;
}

}  // namespace

std::vector<Command> MaintenanceCommands() {
  return {
      {{"clean-swaps"},
       "[MINUTES]",
       "remove swap files older than MINUTES (60) that no process uses",
       0,
       1,
       Trace::kNone,
       Startup::kDatabank,
       {},
       RunCleanSwaps,
       Effect::kChange,
       "A process of the family that is killed halfway through a change leaves its swap file "
       "(DSP.*.TMP for a databank, CFP.*.TMP for an entry file) in the system directory. "
       "This removes those whose content is older than MINUTES and whose file no process "
       "of ours holds the lock of, then the lock files (LCK.*) made more than MINUTES ago "
       "that no process holds, and prints the path of each. Run it from cron or a "
       "systemd timer, with the same system directory and drives as the programs."},
  };
}

}  // namespace cli
