#include "file/entry_recovery.h"

#include <cstdint>
#include <optional>
#include <string>

#include "file/entry_files.h"
#include "platform/file_guard.h"
#include "platform/files.h"

namespace File {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// An entry as the bytes of a file hold it: from its header line's first byte to the next
// header line's, with a hash of those bytes.
struct EntrySpan {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint64_t hash = 0;
  bool operator==(const EntrySpan& other) const = default;
};

// Cuts the bytes of a file into entries as they stream past, holding no more than three
// bytes of a line. A line is a header line when its first three bytes are "---"; the lines
// before the first header line belong to the first entry, as readers take them.
class EntryCutter {
 public:
  // offset: where the bytes begin in the file, at the start of a line; headers_before: how
  // many header lines stand before it.
  EntryCutter(std::uint64_t offset, int headers_before)
      : offset_(offset), headers_(headers_before) {
    Start(offset);
  }

  // Takes the next bytes; hands each entry that they end to visit, until it returns false.
  template <typename Visit>
  bool Take(std::string_view bytes, Visit& visit) {
    for (char c : bytes) {
      if (head_open_) {
        head_ += c;
        if (head_.size() == 3 || c == '\n') {
          head_open_ = false;
          if (head_ == "---" && headers_++ > 0 && !Cut(visit)) return false;
          Hash(head_);
        }
      } else {
        Hash(std::string_view(&c, 1));
      }
      ++offset_;
      if (c == '\n') {
        head_open_ = true;
        head_.clear();
        line_begin_ = offset_;
      }
    }
    return true;
  }

  // Ends the last entry at the end of the bytes.
  template <typename Visit>
  bool End(Visit& visit) {
    if (head_open_) Hash(head_);
    line_begin_ = offset_;
    return Cut(visit);
  }

 private:
  void Start(std::uint64_t begin) {
    span_ = EntrySpan{begin, begin, 14695981039346656037ull};
    line_begin_ = begin;
  }
  void Hash(std::string_view bytes) {
    for (unsigned char c : bytes) {
      span_.hash ^= c;
      span_.hash *= 1099511628211ull;
    }
  }
  // Hands on the entry that ends where the current line begins, and starts the next there.
  template <typename Visit>
  bool Cut(Visit& visit) {
    span_.end = line_begin_;
    bool go_on = span_.end == span_.begin || visit(span_);
    Start(line_begin_);
    return go_on;
  }

  std::uint64_t offset_;
  int headers_;
  EntrySpan span_;
  std::uint64_t line_begin_ = 0;
  bool head_open_ = true;
  std::string head_;
};

// Hands visit the entries of the file open for reading under number, from offset on, which
// begins a line after headers_before header lines, until visit returns false. False when the
// file could not be read.
template <typename Visit>
bool ForEachEntry(int number, std::uint64_t offset, int headers_before, Visit visit) {
  if (!platform::SeekRead(number, offset)) return false;
  EntryCutter cutter(offset, headers_before);
  while (std::optional<std::string_view> bytes = platform::ReadBytes(number, kChunk)) {
    if (!cutter.Take(*bytes, visit)) return true;
  }
  cutter.End(visit);
  return platform::SeekRead(number, offset);  // false after a failed read
}

// True when span's bytes hash and measure as wanted's.
bool SameEntry(const EntrySpan& span, const EntrySpan& wanted) {
  return span.hash == wanted.hash && span.end - span.begin == wanted.end - wanted.begin;
}

// The first entry of the file open under number whose bytes hash and measure as wanted's.
std::optional<std::uint64_t> FindEntry(int number, const EntrySpan& wanted) {
  std::optional<std::uint64_t> found;
  ForEachEntry(number, 0, 0, [&](const EntrySpan& span) {
    if (SameEntry(span, wanted)) found = span.begin;
    return !found;
  });
  return found;
}

// What a swap file holds, as one walk over it finds: its first two entries, where its last one
// begins, and where it ends.
struct SwapEntries {
  std::optional<EntrySpan> first;
  std::optional<EntrySpan> second;
  std::optional<std::uint64_t> last_begin;
  std::uint64_t end = 0;
};

SwapEntries SwapEntriesOf(int number) {
  SwapEntries swap;
  int count = 0;
  ForEachEntry(number, 0, 0, [&](const EntrySpan& span) {
    ++count;
    if (count == 1) swap.first = span;
    if (count == 2) swap.second = span;
    swap.last_begin = span.begin;
    swap.end = span.end;
    return true;
  });
  return swap;
}

// What the queue holds of a swap file's entries, found in one walk over it that goes on only
// as far as it is asked to: its own first entry, and where it first holds the swap file's first
// and second entries.
class QueueWalk {
 public:
  QueueWalk(int number, const EntrySpan& first, const EntrySpan& second)
      : number_(number), first_(first), second_(second) {}

  // Walks on until the queue has shown the swap file's first entry, or its end. False when it
  // could not be read.
  bool ToFirst() { return WalkUntil(first_at); }
  // Walks on until the queue has shown the swap file's second entry, or its end. False when it
  // could not be read.
  bool ToSecond() { return WalkUntil(second_at); }

  std::optional<EntrySpan> front;
  std::optional<std::uint64_t> first_at;
  std::optional<std::uint64_t> second_at;

 private:
  bool WalkUntil(const std::optional<std::uint64_t>& found) {
    if (!read_ || found || ended_) return read_;
    ended_ = true;  // unless found before the end
    // Past the queue's first entry the walk goes on where an entry, and its header line, begins.
    read_ = ForEachEntry(number_, next_, next_ > 0 ? 1 : 0, [&](const EntrySpan& span) {
      if (!front) front = span;
      if (!first_at && SameEntry(span, first_)) first_at = span.begin;
      if (!second_at && SameEntry(span, second_)) second_at = span.begin;
      next_ = span.end;
      ended_ = !found;
      return !found;
    });
    return read_;
  }

  int number_;
  EntrySpan first_;
  EntrySpan second_;
  std::uint64_t next_ = 0;  // where the walk goes on
  bool ended_ = false;
  bool read_ = true;
};

// How many bytes from offset a in the file under one equal those from offset b under other.
std::uint64_t EqualBytes(int one, std::uint64_t a, int other, std::uint64_t b) {
  std::uint64_t equal = 0;
  if (!platform::SeekRead(one, a) || !platform::SeekRead(other, b)) return 0;
  std::string ahead;  // what one gave that other has not matched yet
  for (;;) {
    if (ahead.empty()) {
      std::optional<std::string_view> bytes = platform::ReadBytes(one, kChunk);
      if (!bytes) return equal;
      ahead.assign(*bytes);
    }
    std::optional<std::string_view> theirs = platform::ReadBytes(other, ahead.size());
    if (!theirs) return equal;
    std::size_t same = 0;
    while (same < theirs->size() && ahead[same] == (*theirs)[same]) ++same;
    equal += same;
    if (same < theirs->size()) return equal;
    ahead.erase(0, same);
  }
}

// Where the entry of the file under number that holds offset begins, searching from from,
// the beginning of an entry that is not the file's first.
std::uint64_t EntryHolding(int number, std::uint64_t from, std::uint64_t offset) {
  std::uint64_t begin = from;
  ForEachEntry(number, from, 1, [&](const EntrySpan& span) {
    if (span.begin > offset) return false;
    begin = span.begin;
    return true;
  });
  return begin;
}

// True when the queue under queue, whose first entry is front, begins with an entry of the swap
// file under from past its second, and holds from there on what the swap file holds up to its
// end: the queue, taken from its front, has moved past the swap file's first entries since the
// swap file was left, and holds the rest. A removal of ours killed before its rename leaves such
// a copy.
bool MovedPast(int from, const SwapEntries& swap, int queue, const EntrySpan& front) {
  std::optional<std::uint64_t> at = FindEntry(from, front);
  // The swap file's last entry may be cut short, where its writer was killed: then the queue's
  // first entry begins with it.
  if (!at) at = swap.last_begin;
  return at && EqualBytes(from, *at, queue, front.begin) >= swap.end - *at;
}

// Appends the bytes of the file under number from offset on to the file at path.
bool AppendRest(int number, std::uint64_t offset, const std::string& path) {
  int out = platform::FreeFile();
  bool written = platform::SeekRead(number, offset) &&
                 platform::Open(out, path, platform::OpenMode::kAppend) &&
                 platform::CopyRest(number, out);
  return platform::Close(out) && written;
}

}  // namespace

PutBack PutBackEntries(std::unique_ptr<platform::ReadableFile> swap, std::string_view entry) {
  std::string path = EntryFilePath(entry);
  platform::FileGuard guard = GuardEntryFile(path, platform::IfAbsent::kCreate);
  if (guard.refused()) return PutBack::kFailed;
  int from = platform::FreeFile();
  if (!platform::OpenReader(from, std::move(swap))) return PutBack::kFailed;
  SwapEntries swap_entries = SwapEntriesOf(from);
  const std::optional<EntrySpan>& first = swap_entries.first;
  const std::optional<EntrySpan>& second = swap_entries.second;
  std::uint64_t end = swap_entries.end;
  bool settled = platform::SeekRead(from, 0);  // every read so far went through
  int queue = platform::FreeFile();
  // Ends the put-back early, nothing written.
  auto leave = [&](PutBack outcome) {
    platform::Close(queue);
    platform::Close(from);
    return outcome;
  };
  if (settled && second && platform::Open(queue, path, platform::OpenMode::kRead)) {
    QueueWalk held(queue, *first, *second);
    std::uint64_t restart = second->begin;
    // A copy that a removal of ours made stands in the queue as it is, from its first entry
    // on; the last may be cut short.
    if (held.ToFirst() && held.first_at && EqualBytes(from, 0, queue, *held.first_at) >= end) {
      restart = end;
    } else if (!held.ToSecond()) {
      return leave(PutBack::kFailed);  // the queue could not be read
    } else if (held.second_at) {
      std::uint64_t parted =
          second->begin + EqualBytes(from, second->begin, queue, *held.second_at);
      restart = parted >= end ? end : EntryHolding(from, second->begin, parted);
    } else if (held.front && MovedPast(from, swap_entries, queue, *held.front)) {
      restart = end;
    } else if (held.front) {
      // The queue holds entries, none of the swap file's: they may have been taken since
      // (a removal of ours killed before its rename, and takes after it), and then putting
      // them back would give them twice; or the swap file may be all there is of them.
      // Which, the files cannot tell.
      return leave(PutBack::kUnclear);
    }
    settled = platform::Close(queue);
    if (settled && restart < end) settled = AppendRest(from, restart, path);
  } else if (settled && second) {
    settled = AppendRest(from, second->begin, path);  // the entry file is not there to read
  }
  return platform::Close(from) && settled ? PutBack::kDone : PutBack::kFailed;
}

}  // namespace File
