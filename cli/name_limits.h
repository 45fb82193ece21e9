// The limit on the length of a file's name, which a change passes without the system saying
// by how much: in the name of the file itself, or in the name of the swap file that a replace
// makes from it in the system directory (DSP.<name>.1.TMP, CFP.<name>.1.A3F.TMP).
#ifndef CLI_NAME_LIMITS_H_
#define CLI_NAME_LIMITS_H_

#include <string>
#include <string_view>

namespace cli {

// The bytes that a file's name may have on the file systems that the family uses.
inline constexpr std::size_t kLongestName = 255;

// The swap files that a change may make, whose names are longer than the file's own.
enum class SwapNames {
  kNone,      // an append, a creation or a deletion
  kDatabank,  // a databank's replace: DSP.<name>.<counter>.TMP
  kEntry,     // an entry file's take: CFP.<name>.<counter>.<random>.TMP
};

// Which name of a change of the file at path (a Windows path) is longer than kLongestName,
// in words for a message: ": its name is 300 bytes long, ..."; "" when none is.
std::string NameLimitPassed(std::string_view path, SwapNames swaps);

}  // namespace cli

#endif  // CLI_NAME_LIMITS_H_
