#include "cli/name_limits.h"

#include "platform/files.h"

namespace cli {
namespace {

// How a swap file's name is made from the file's, and the bytes that it adds: "DSP." and
// ".1.TMP" with the counter at its shortest; "CFP." and ".1.", a random part of one to
// three digits and ".TMP".
struct SwapName {
  const char* shape;
  std::size_t least;
  std::size_t most;
};
constexpr SwapName kDatabankSwap = {"DSP., its name and .1.TMP", 10, 10};
constexpr SwapName kEntrySwap = {"CFP., its name, .1., 1 to 3 digits and .TMP", 12, 14};

}  // namespace

std::string NameLimitPassed(std::string_view path, SwapNames swaps) {
  std::string_view own = path.substr(path.find_last_of("\\/") + 1);
  std::string limit = ", and a file name may have at most " + std::to_string(kLongestName);
  if (own.size() > kLongestName) {
    return ": its name is " + std::to_string(own.size()) + " bytes long" + limit;
  }
  if (swaps == SwapNames::kNone) return "";
  const SwapName& swap = swaps == SwapNames::kDatabank ? kDatabankSwap : kEntrySwap;
  // A swap file is named after the file as the file system stores its name; a file that is
  // not there yet is made by an append, without one.
  std::size_t stored = platform::BareName(path).value_or(std::string()).size();
  if (stored == 0 || stored + swap.most <= kLongestName) return "";
  std::string length = stored + swap.least > kLongestName
                           ? std::to_string(stored + swap.least)
                           : "up to " + std::to_string(stored + swap.most);
  return ": its swap file's name (" + std::string(swap.shape) + ") would be " + length +
         " bytes long" + limit;
}

}  // namespace cli
