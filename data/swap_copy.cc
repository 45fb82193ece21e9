#include "data/swap_copy.h"

#include <algorithm>
#include <cstring>

#include "data/databank.h"
#include "data/databank_lines.h"
#include "platform/files.h"
#include "platform/last_outcome.h"

namespace Data {
namespace {

// A copy holds no more lines than this, so that memory does not grow with the databank.
constexpr std::size_t kHeldKept = 1024 * 1024;

// The lines a copy holds back, each with its CR LF. The buffer is kept from one call to the
// next so that its memory comes from the allocator once rather than being faulted in anew
// for every setting, and it is filled by plain copies: this runs for every line.
class HeldLines {
 public:
  void Clear() { size_ = 0; }
  // Adds bytes of a line, and its CR LF when they end it.
  void Add(std::string_view bytes, bool ends_line) {
    std::size_t ending = ends_line ? 2 : 0;
    std::size_t need = size_ + bytes.size() + ending;
    if (need > buffer_.size()) buffer_.resize(std::max(need, 2 * buffer_.size()));
    char* at = buffer_.data() + size_;
    std::memcpy(at, bytes.data(), bytes.size());
    if (ends_line) {
      at[bytes.size()] = '\r';
      at[bytes.size() + 1] = '\n';
    }
    size_ = need;
  }
  std::string_view Lines() const { return std::string_view(buffer_).substr(0, size_); }
  bool Full() const { return size_ >= kHeldKept; }
  // Lets a buffer that a very large databank made go back to the system.
  void Trim() {
    if (buffer_.size() > kHeldKept) std::string().swap(buffer_);
    size_ = 0;
  }

 private:
  std::string buffer_;
  std::size_t size_ = 0;
};

HeldLines& Held() {
  static HeldLines held;
  return held;
}

// Creates the swap file exclusively under the lowest free number, allocating its name first
// when it has none, and a new one while another program takes the allocated name.
void TakeSwap(std::string_view name, SwapCopy& copy) {
  if (copy.swap_path.empty()) copy.swap_path = AllocateSwap(name);
  copy.swap_number = platform::FreeFile();
  std::vector<std::string> refused;
  for (;;) {
    platform::CreateResult created = platform::CreateSwap(copy.swap_number, copy.swap_path);
    copy.created = created == platform::CreateResult::kCreated;
    if (created != platform::CreateResult::kNameTaken) break;
    // Another program took the name since it was allocated: move on to the next free one.
    refused.push_back(copy.swap_path);
    copy.swap_path = AllocateSwapPassing(name, refused);
  }
}

}  // namespace

SwapCopy CopyToSwap(std::string_view name, const std::string& path, std::string swap_path,
                    const std::function<bool(std::string_view line)>& keep, SwapWrite write) {
  SwapCopy copy;
  copy.swap_path = std::move(swap_path);
  bool holding = write == SwapWrite::kIfLeftOut;
  // The trace shows the swap file's number ahead of the databank's, so with the trace on the
  // swap file is taken first whatever follows. With it off, a copy that may leave nothing
  // out takes no swap file until a line is left out.
  bool deferred = holding && !DatabankTraceOn;
  if (!deferred) TakeSwap(name, copy);

  copy.databank_number = platform::FreeFile();
  bool written = deferred || copy.created;
  HeldLines& held = Held();
  held.Clear();
  // Puts the held lines in the swap file, taking it first where it was deferred; from then
  // on lines go there as they are read.
  auto stop_holding = [&] {
    if (deferred) TakeSwap(name, copy);
    if (!copy.created || !platform::WriteBytes(copy.swap_number, held.Lines())) written = false;
    holding = false;
  };
  // Once more lines are kept than can be held, a deferred copy only looks on for a line to
  // leave out: most such copies (a new key) leave none and end by appending, one read.
  bool scanning = false;
  // Whether the line being read is kept: the rest of a line follows its head's verdict.
  bool keeping = false;
  auto put = [&](std::string_view bytes, bool ends_line) {
    if (!holding) {
      if (!platform::WriteLinePiece(copy.swap_number, bytes, ends_line)) written = false;
      return;
    }
    held.Add(bytes, ends_line);
    if (held.Full() && deferred) {
      scanning = true;
      held.Clear();
    } else if (held.Full()) {
      stop_holding();
    }
  };
  auto head = [&](std::string_view line_head, bool ends_line) {
    bool kept = keep(line_head);
    keeping = kept && !scanning;
    if (scanning) {
      copy.left_out = !kept;
      return kept;
    }
    if (kept) {
      put(line_head, ends_line);
    } else {
      if (holding) stop_holding();
      copy.left_out = true;
    }
    return true;
  };
  auto rest = [&](std::string_view piece, bool ends_line) {
    if (keeping && !scanning) put(piece, ends_line);
    return true;
  };
  copy.read = VisitLineHeads(copy.databank_number, path, head, rest);
  held.Trim();
  copy.read = platform::Close(copy.databank_number) && copy.read;
  if (scanning && copy.left_out && copy.read) {
    // The line to leave out lies past what could be held: a second pass copies the whole
    // databank, straight to a swap file.
    return CopyToSwap(name, path, std::move(copy.swap_path), keep, SwapWrite::kAlways);
  }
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
    copy.replaced = CommitSwap(copy, path);
  }
  if (copy.databank_number == 0 || (copy.replaced && !copy.left_out)) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);  // no line to drop
  } else {
    platform::RecordChange(path, copy.replaced);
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
