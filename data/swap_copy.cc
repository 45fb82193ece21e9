#include "data/swap_copy.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "data/databank.h"
#include "data/databank_lines.h"
#include "platform/files.h"
#include "platform/last_outcome.h"

namespace Data {
namespace {

using Keep = std::function<bool(std::string_view line)>;

// Creates the swap file under the lowest free number, allocating its name first when it has
// none, and a new one while another program takes the allocated name.
void TakeSwap(std::string_view name, std::string swap_path, SwapCopy& copy) {
  if (swap_path.empty()) swap_path = AllocateSwap(name);
  copy.swap_number = platform::FreeFile();
  std::vector<std::string> refused;
  while (platform::Swap::Create(copy.swap_number, swap_path, &copy.swap) ==
         platform::CreateResult::kNameTaken) {
    // Another program took the name since it was allocated: move on to the next free one.
    refused.push_back(swap_path);
    swap_path = AllocateSwapPassing(name, refused);
  }
}

// How a line that the reader's buffer cannot hold whole is judged: keep sees the line's
// head, gathered from its pieces up to and including its first "=", and its verdict stands
// for the rest of the line. A line whose first piece holds no "=" is first read ahead (see
// LineGoesOnToEquals) and then comes again from its start: when it holds no "=" at all,
// keep sees that first piece alone, which it judges as it would the whole line, for keep
// judges every line without "=" alike.
class LongLine {
 public:
  // number: the file that the line is read from.
  explicit LongLine(int number) : number_(number) {}

  // Takes the next piece of the line; true once the verdict is known.
  bool Judge(std::string_view piece, bool ends, const Keep& keep) {
    if (verdict_) return true;
    bool has_equals = piece.find('=') != std::string_view::npos;
    if (head_.empty() && !ends && !has_equals && !holds_equals_) {
      // The line's first piece comes again once the line has been read ahead. A failed
      // read ends the walk: nothing more is read.
      holds_equals_ = LineGoesOnToEquals(number_, piece);
      return false;
    }
    if (holds_equals_ == false) {
      verdict_ = keep(piece);
      return true;
    }
    head_.append(piece);
    if (ends || has_equals) verdict_ = keep(head_);
    return verdict_.has_value();
  }
  bool kept() const { return verdict_.value_or(false); }
  // The pieces gathered up to the verdict, that piece included, handed out once; empty
  // after that, and when the verdict came from a piece alone.
  std::string TakeHead() { return std::exchange(head_, std::string()); }
  // After the line's last piece: ready for the next long line.
  void End() {
    head_.clear();
    verdict_.reset();
    holds_equals_.reset();
  }

 private:
  int number_;
  std::string head_;
  std::optional<bool> verdict_;
  std::optional<bool> holds_equals_;  // known once the line has been read ahead
};

// Hands the lines of the file open for reading under number, from where its reading stands,
// on in memory that does not grow with a line's length: runs of lines that the reader's
// buffer holds whole go to whole(run), with their endings, to be split by
// platform::ForEachLineOfRun; a longer line goes to piece(piece, ends) in pieces, its ending
// taken off, as platform::ForEachLinePiece gives them. Returns false as soon as whole or
// piece does, true at the file's end.
template <typename Whole, typename Piece>
bool WalkLines(int number, Whole&& whole, Piece&& piece) {
  bool in_long_line = false;
  while (std::optional<platform::LineRun> run = platform::ReadBoundedRun(number)) {
    std::string_view bytes = run->bytes;
    if (run->goes_on) {
      in_long_line = true;
      if (!piece(bytes, false)) return false;
      continue;
    }
    if (in_long_line) {
      // The run begins with the long line's last piece.
      in_long_line = false;
      std::size_t lf = bytes.find('\n');
      std::string_view last = bytes.substr(0, lf);
      bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
      if (lf != std::string_view::npos && last.ends_with('\r')) last.remove_suffix(1);
      if (!piece(last, true)) return false;
    }
    if (!bytes.empty() && !whole(bytes)) return false;
  }
  // The file ended where a piece of a long line stopped: that ends the line.
  return !in_long_line || piece(std::string_view(), true);
}

// Looks through the file open for reading under number from its first line for a line that
// keep leaves out, and stops there; reads the file to its end when keep leaves out none.
// Returns nullopt then, else how many bytes from the file's start stand as a copy would
// write them: the lines before that one that already end in CR LF, up to the first that
// does not, or the first that is longer than the reader's buffer.
std::optional<std::uint64_t> FindLineToLeaveOut(int number, const Keep& keep) {
  std::uint64_t as_they_stand = 0;
  bool counting = true;
  LongLine long_line(number);
  bool read_through = WalkLines(
      number,
      [&](std::string_view run) {
        return platform::ForEachLineOfRun(run, [&](std::string_view line, std::string_view bytes) {
          if (!keep(line)) return false;
          counting = counting && bytes.ends_with("\r\n");
          if (counting) as_they_stand += bytes.size();
          return true;
        });
      },
      [&](std::string_view piece, bool ends) {
        counting = false;
        if (!long_line.Judge(piece, ends, keep)) return true;
        if (!long_line.kept()) return false;
        if (ends) long_line.End();
        return true;
      });
  if (read_through) return std::nullopt;
  return as_they_stand;
}

// Writes the next count bytes of the file open for reading under from to the file open for
// writing under to, as they stand. A write that fails, or a file that ends first, sets
// written to false.
void CopyBytes(int from, int to, std::uint64_t count, bool& written) {
  while (count > 0) {
    std::optional<std::string_view> bytes = platform::ReadBytes(from, count);
    if (!bytes) {
      written = false;
      return;
    }
    if (!platform::WriteBytes(to, *bytes)) written = false;
    count -= bytes->size();
  }
}

// Writes the lines that keep allows of the file open for reading under from, from where its
// reading stands to its end, to the file open for writing under to, each as WriteLine would.
// Lines that already end in CR LF go as they stand in the read buffer, a run of them in one
// call rather than one call a line; a line longer than the buffer goes in pieces. Returns
// whether a line was left out; a write that fails sets written to false.
bool CopyKeptLines(int from, int to, const Keep& keep, bool& written) {
  bool left_out = false;
  auto write_bytes = [&](const char* begin, const char* end) {
    std::string_view bytes(begin, static_cast<std::size_t>(end - begin));
    if (!bytes.empty() && !platform::WriteBytes(to, bytes)) written = false;
  };
  LongLine long_line(from);
  WalkLines(
      from,
      [&](std::string_view run) {
        // The kept lines from here to the current line are not written yet.
        const char* unwritten = run.data();
        platform::ForEachLineOfRun(run, [&](std::string_view line, std::string_view bytes) {
          bool kept = keep(line);
          if (kept && bytes.ends_with("\r\n")) return true;
          write_bytes(unwritten, bytes.data());
          if (!kept) {
            left_out = true;
          } else if (!platform::WriteLine(to, line)) {
            written = false;
          }
          unwritten = bytes.data() + bytes.size();
          return true;
        });
        write_bytes(unwritten, run.data() + run.size());
        return true;
      },
      [&](std::string_view piece, bool ends) {
        if (!long_line.Judge(piece, ends, keep)) return true;
        if (long_line.kept()) {
          // The piece that brought the verdict goes with those gathered before it.
          std::string head = long_line.TakeHead();
          if (!platform::WriteLinePiece(to, head.empty() ? piece : head, ends)) written = false;
        } else {
          left_out = true;
        }
        if (ends) long_line.End();
        return true;
      });
  return left_out;
}

}  // namespace

SwapCopy CopyToSwap(std::string_view name, const std::string& path, std::string swap_path,
                    const Keep& keep, SwapWrite write) {
  SwapCopy copy;
  // The trace shows the swap file's number ahead of the databank's, so with the trace on the
  // swap file is taken first whatever follows. With it off, a copy that may leave nothing
  // out takes no swap file until a line is left out.
  bool deferred = write == SwapWrite::kIfLeftOut && !DatabankTraceOn;
  if (!deferred) TakeSwap(name, swap_path, copy);
  copy.databank_number = platform::FreeFile();
  int databank = copy.databank_number;
  bool written = deferred || copy.swap != nullptr;
  if (platform::Open(databank, path, platform::OpenMode::kRead)) {
    copy.read = true;
    // A copy that may leave nothing out first only looks for a line to leave out, as a query
    // reads: most such copies (a new key) find none and write nothing. Once one is found,
    // the databank is copied from its start, which the system still holds in its cache; the
    // bytes before that line that stand as they are to be written go without a second look.
    std::optional<std::uint64_t> as_they_stand;
    if (write == SwapWrite::kIfLeftOut) as_they_stand = FindLineToLeaveOut(databank, keep);
    copy.left_out = as_they_stand.has_value();
    if (copy.left_out) {
      if (deferred) {
        TakeSwap(name, swap_path, copy);
        written = copy.swap != nullptr;
      }
      platform::Rewind(databank);
      CopyBytes(databank, copy.swap_number, *as_they_stand, written);
    }
    if (write == SwapWrite::kAlways || copy.left_out) {
      copy.left_out = CopyKeptLines(databank, copy.swap_number, keep, written) || copy.left_out;
    }
  }
  copy.read = platform::Close(databank) && copy.read;
  written = platform::Close(copy.swap_number) && written;
  copy.complete = copy.read && written;
  return copy;
}

SwapCopy RewriteDatabank(std::string_view name, bool found,
                         const std::function<bool(std::string_view line)>& keep, SwapWrite write) {
  std::string path = DatabankPath(name);
  std::string swap = AllocateSwapPassing(name, {}, found);
  SwapCopy copy;
  if (found && platform::FileExists(path)) {
    copy = CopyToSwap(name, path, std::move(swap), keep, write);
    if (write == SwapWrite::kAlways || copy.left_out) copy.replaced = CommitSwap(copy, path);
  }
  bool no_line_to_drop =
      copy.read && !copy.left_out && (copy.replaced || write == SwapWrite::kIfLeftOut);
  if (copy.databank_number == 0 || no_line_to_drop) {
    platform::RecordOutcome(platform::OutcomeKind::kNothingFound, path);  // no line to drop
  } else {
    platform::RecordChange(path, copy.replaced);
  }
  return copy;
}

namespace {

// Writes each line under number; false from the first that fails.
bool WriteLines(int number, std::span<const std::string_view> lines) {
  return std::ranges::all_of(
      lines, [number](std::string_view line) { return platform::WriteLine(number, line); });
}

}  // namespace

void AppendToSwap(SwapCopy& copy, int number, std::span<const std::string_view> lines) {
  if (!copy.complete || !copy.swap) return;
  bool written = copy.swap->Reopen(number) && WriteLines(number, lines);
  copy.complete = platform::Close(number) && written;
}

bool CommitSwap(SwapCopy& copy, const std::string& path) {
  bool replaced = copy.complete && copy.swap && copy.swap->Replace(path);
  DiscardSwap(copy);
  return replaced;
}

void DiscardSwap(SwapCopy& copy) { copy.swap.reset(); }

bool AppendLinesToFile(int number, std::string_view path, std::span<const std::string_view> lines) {
  bool written =
      platform::Open(number, path, platform::OpenMode::kAppend) && WriteLines(number, lines);
  return platform::Close(number) && written;
}

bool AppendLineToFile(int number, std::string_view path, std::string_view line) {
  return AppendLinesToFile(number, path, {&line, 1});
}

}  // namespace Data
