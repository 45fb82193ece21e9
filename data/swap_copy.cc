#include "data/swap_copy.h"

#include "data/databank.h"
#include "data/databank_lines.h"
#include "platform/files.h"

namespace Data {
namespace {

// Held lines beyond this size are not kept for the next copy.
constexpr std::size_t kHeldKept = 8 * 1024 * 1024;

// The lines a copy holds back, kept from one call to the next so that their memory comes
// from the allocator once rather than being faulted in anew for every setting.
std::string& HeldLines() {
  static std::string held;
  return held;
}

}  // namespace

SwapCopy CopyToSwap(std::string_view name, const std::string& path, std::string swap_path,
                    const std::function<bool(std::string_view line)>& keep, SwapWrite write) {
  SwapCopy copy;
  copy.swap_path = std::move(swap_path);
  copy.swap_number = platform::FreeFile();
  std::vector<std::string> refused;
  for (;;) {
    platform::CreateResult created = platform::CreateNew(copy.swap_number, copy.swap_path);
    copy.created = created == platform::CreateResult::kCreated;
    if (created != platform::CreateResult::kNameTaken) break;
    // Another program took the name since it was allocated: move on to the next free one.
    refused.push_back(copy.swap_path);
    copy.swap_path = AllocateSwapPassing(name, refused);
  }

  copy.databank_number = platform::FreeFile();
  bool written = copy.created;
  bool holding = write == SwapWrite::kIfLeftOut;
  std::string& held = HeldLines();  // kept lines, each with its CR LF, while holding
  held.clear();
  copy.read = VisitLines(copy.databank_number, path, [&](std::string_view line) {
    if (!keep(line)) {
      if (holding && !platform::WriteBytes(copy.swap_number, held)) written = false;
      holding = false;
      copy.left_out = true;
    } else if (holding) {
      held.append(line);
      held.append("\r\n");
    } else if (!platform::WriteLine(copy.swap_number, line)) {
      written = false;
    }
    return true;
  });
  if (held.capacity() > kHeldKept) std::string().swap(held);
  copy.read = platform::Close(copy.databank_number) && copy.read;
  written = platform::Close(copy.swap_number) && written;
  copy.complete = copy.read && written;
  return copy;
}

SwapCopy RewriteDatabank(std::string_view name,
                         const std::function<bool(std::string_view line)>& keep) {
  std::string path = DatabankPath(name);
  std::string swap = AllocateSwap(name);
  SwapCopy copy;
  if (platform::FileExists(path)) {
    copy = CopyToSwap(name, path, std::move(swap), keep);
    CommitSwap(copy, path);
  }
  return copy;
}

void AppendToSwap(SwapCopy& copy, int number, std::string_view line) {
  if (!copy.complete) return;
  copy.complete = AppendLineToFile(number, copy.swap_path, line);
}

bool CommitSwap(const SwapCopy& copy, const std::string& path) {
  if (copy.complete && platform::ReplaceFile(copy.swap_path, path)) return true;
  DiscardSwap(copy);
  return false;
}

void DiscardSwap(const SwapCopy& copy) {
  if (copy.created) platform::DeleteFile(copy.swap_path);
}

bool AppendLineToFile(int number, std::string_view path, std::string_view line) {
  bool written = platform::Open(number, path, platform::OpenMode::kAppend) &&
                 platform::WriteLine(number, line);
  return platform::Close(number) && written;
}

}  // namespace Data
