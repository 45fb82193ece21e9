// kyt clean-swaps: removes the swap files that crashed processes left in the system
// directory. An operation that is killed halfway leaves its swap file behind, and nothing
// else ever removes it.
#include <limits>

#include "cli/arguments.h"
#include "cli/command.h"
#include "data/databank.h"
#include "platform/files.h"
#include "platform/swap_file.h"

namespace cli {
namespace {

constexpr std::int32_t kDefaultMinutes = 60;

int RunCleanSwaps(const Invocation& in) {
  std::int32_t minutes = kDefaultMinutes;
  if (!in.args.empty()) {
    std::optional<std::int32_t> given = NumberArgument(
        in.args[0], "MINUTES", 0, std::numeric_limits<std::int32_t>::max() / 60, in.name);
    if (!given) return kUsageError;
    minutes = *given;
  }
  const std::string& directory = Data::BaseDir;
  // Lock files are what earlier versions locked; nothing makes them any more.
  for (const char* pattern : {"DSP.*.TMP", "CFP.*.*.*.TMP", "LCK.*"}) {
    for (const std::string& name :
         platform::ListFiles(directory, pattern).value_or(std::vector<std::string>{})) {
      std::string path = directory + "\\" + name;
      std::optional<std::int64_t> age = platform::AgeSeconds(path);
      if (!age || *age < std::int64_t{minutes} * 60) continue;
      // A process of ours holds the lock of every swap file it uses: one whose lock is
      // free is left over.
      if (platform::RemoveUnusedSwap(path)) PrintLine(path);
    }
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
       "This removes those whose content is older than MINUTES and that no process of ours "
       "holds (each is removed while holding its lock, so one in use stays), and the lock "
       "files (LCK.*) that earlier versions made, likewise, and prints the path of each. Run it "
       "from cron or a "
       "systemd timer, with the same system directory and drives as the programs."},
  };
}

}  // namespace cli
