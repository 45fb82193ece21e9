#include "platform/files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>

#include "platform/backend.h"
#include "platform/last_outcome.h"
#include "platform/path_map.h"
#include "platform/real_path.h"
#include "platform/text.h"
#include "platform/write_host.h"

namespace platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// One open file. A file is open either for reading or for writing.
struct OpenFile {
  std::unique_ptr<ReadableFile> reader;
  std::unique_ptr<WritableFile> writer;
  // Read: bytes [begin, end) of data are read from the file but not yet consumed. A plain
  // array rather than a string, so that making room costs no zero-filling.
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint64_t taken = 0;  // read: bytes the reader has given since the offset it started at
  std::string pending;      // write: bytes not yet handed to the writer
  bool reached_end = false;
  bool failed = false;          // sticky: a read or write under this number went wrong
  bool end_line_first = false;  // appending to a file whose last line has no ending
};

std::map<int, OpenFile>& Table() {
  static std::map<int, OpenFile> table;
  return table;
}

// The file found last: callers read many lines in a row under one number, and the entries
// of a map stay where they are until erased.
struct LastFound {
  int number = 0;
  OpenFile* file = nullptr;
};

LastFound& Last() {
  static LastFound last;
  return last;
}

OpenFile* Find(int number) {
  LastFound& last = Last();
  if (last.file != nullptr && last.number == number) return last.file;
  auto it = Table().find(number);
  if (it == Table().end()) return nullptr;
  last = LastFound{number, &it->second};
  return last.file;
}

// Reads more of the file behind the unconsumed bytes, moving them to the front first. The
// buffer grows only for a line longer than it, so that it stays small enough to come from
// (and go back to) the allocator's free memory without page faults. Returns false at the
// end or on an error.
bool Refill(OpenFile& file) {
  if (file.reached_end || file.failed) return false;
  std::size_t unread = file.end - file.begin;
  if (file.capacity == 0 || unread == file.capacity) {
    std::size_t capacity = std::max(2 * file.capacity, kChunk);
    std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
    if (unread > 0) std::memcpy(data.get(), file.data.get() + file.begin, unread);
    file.data = std::move(data);
    file.capacity = capacity;
  } else if (unread > 0 && file.begin > 0) {
    std::memmove(file.data.get(), file.data.get() + file.begin, unread);
  }
  file.begin = 0;
  file.end = unread;
  std::optional<std::size_t> got =
      file.reader->Read(file.data.get() + file.end, file.capacity - file.end);
  file.end += got.value_or(0);
  file.taken += got.value_or(0);
  if (!got) file.failed = true;
  if (got.value_or(0) == 0) file.reached_end = true;
  return got.value_or(0) > 0;
}

// The offset of an LF among the unconsumed bytes, reading more while they hold none: the
// first LF, or with last the last one. npos when the file ends (or fails) first.
std::size_t FindLf(OpenFile& file, bool last) {
  std::size_t searched = file.begin;
  for (;;) {
    std::string_view unread(file.data.get() + searched, file.end - searched);
    std::size_t at = last ? unread.rfind('\n') : unread.find('\n');
    if (at != std::string_view::npos) return searched + at;
    std::size_t pending = file.end - file.begin;
    if (!Refill(file)) return std::string_view::npos;
    searched = file.begin + pending;
  }
}

// The unconsumed bytes at the file's end, which no LF closes; nullopt when there are none.
std::optional<std::string_view> TakeRest(OpenFile& file) {
  if (file.begin == file.end) return std::nullopt;
  std::string_view rest(file.data.get() + file.begin, file.end - file.begin);
  file.begin = file.end;
  return rest;
}

bool Flush(OpenFile& file) {
  if (!file.pending.empty() && !file.writer->Append(file.pending)) file.failed = true;
  file.pending.clear();
  return !file.failed;
}

// Keeps file in the table under number; false for a number that is not free.
bool Hold(int number, OpenFile file) {
  if (number < 1 || Find(number) != nullptr) return false;
  Table().emplace(number, std::move(file));
  return true;
}

std::optional<FileInfo> StatHost(std::string_view path) {
  if (path.empty()) return FileInfo{};
  std::optional<std::string> host = HostPath(path);
  if (!host) return std::nullopt;
  return CurrentBackend().Stat(*host);
}

// Matches name against a pattern of "*" and "?", letters in either case.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || EqualsIgnoreCase(pattern.substr(p, 1), name.substr(n, 1)))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Adds text and then ending to the bytes pending under number, handing them to the writer
// once they fill a chunk, so that a line is always written in one piece.
bool Put(int number, std::string_view text, std::string_view ending) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->writer || file->failed) return false;
  if (file->end_line_first) file->pending.append("\r\n");
  file->end_line_first = false;
  // Room for a chunk and a usual line: the buffer stays below the allocator's mmap threshold.
  if (file->pending.capacity() < kChunk + 4096) file->pending.reserve(kChunk + 4096);
  file->pending.append(text);
  file->pending.append(ending);
  return file->pending.size() < kChunk || Flush(*file);
}

}  // namespace

int FreeFile() {
  int number = 1;
  for (const auto& [used, file] : Table()) {
    if (used != number) break;
    ++number;
  }
  return number;
}

std::optional<std::string> WriteHost(std::string_view path) {
  std::optional<std::string> host = HostPath(path);
  if (!host) RecordOutcome(OutcomeKind::kNotReached, path);
  return host;
}

Outcome NoteWrite(Outcome outcome, std::string_view path) {
  if (outcome == Outcome::kReadOnly) RecordOutcome(OutcomeKind::kReadOnly, path);
  if (outcome == Outcome::kNotFound) RecordOutcome(OutcomeKind::kNotReached, path);
  return outcome;
}

bool Open(int number, std::string_view path, OpenMode mode) {
  if (number < 1 || Find(number) != nullptr || path.empty()) return false;
  bool reading = mode == OpenMode::kRead;
  std::optional<std::string> host = reading ? HostPath(path) : WriteHost(path);
  if (!host) return false;
  Backend& backend = CurrentBackend();
  OpenFile file;
  Outcome opened;
  if (reading) {
    opened = backend.OpenRead(*host, &file.reader);
  } else {
    opened =
        NoteWrite(backend.OpenWrite(
                      *host, mode == OpenMode::kWrite ? WriteMode::kTruncate : WriteMode::kAppend,
                      &file.writer),
                  path);
  }
  if (opened != Outcome::kOk) return false;
  if (mode == OpenMode::kAppend) {
    // A last line without its ending (as many editors leave it) would otherwise be glued
    // to the first line appended.
    std::optional<char> last = backend.LastByte(*host);
    file.end_line_first = last && *last != '\n';
  }
  Table().emplace(number, std::move(file));
  return true;
}

CreateResult CreateNew(int number, std::string_view path) {
  if (number < 1 || Find(number) != nullptr || path.empty()) return CreateResult::kFailed;
  std::optional<std::string> host = WriteHost(path);
  if (!host) return CreateResult::kFailed;
  OpenFile file;
  Outcome created =
      NoteWrite(CurrentBackend().OpenWrite(*host, WriteMode::kExclusive, &file.writer), path);
  if (created == Outcome::kExists) return CreateResult::kNameTaken;
  if (created != Outcome::kOk) return CreateResult::kFailed;
  Table().emplace(number, std::move(file));
  return CreateResult::kCreated;
}

bool OpenReader(int number, std::unique_ptr<ReadableFile> reader) {
  OpenFile file;
  file.reader = std::move(reader);
  return file.reader && Hold(number, std::move(file));
}

bool OpenWriter(int number, std::unique_ptr<WritableFile> writer) {
  OpenFile file;
  file.writer = std::move(writer);
  return file.writer && Hold(number, std::move(file));
}

std::optional<std::string_view> ReadLineView(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return std::nullopt;
  std::size_t lf = FindLf(*file, false);
  if (lf == std::string_view::npos) return TakeRest(*file);
  const char* data = file->data.get();
  std::size_t stop = (lf > file->begin && data[lf - 1] == '\r') ? lf - 1 : lf;
  std::string_view line(data + file->begin, stop - file->begin);
  file->begin = lf + 1;
  return line;
}

std::optional<std::string_view> ReadLineRun(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return std::nullopt;
  std::size_t lf = FindLf(*file, true);
  if (lf == std::string_view::npos) return TakeRest(*file);
  std::string_view run(file->data.get() + file->begin, lf + 1 - file->begin);
  file->begin = lf + 1;
  return run;
}

std::optional<LineRun> ReadBoundedRun(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return std::nullopt;
  std::size_t searched = file->begin;
  for (;;) {
    std::string_view unread(file->data.get() + searched, file->end - searched);
    std::size_t at = unread.rfind('\n');
    if (at != std::string_view::npos) {
      std::size_t lf = searched + at;
      std::string_view run(file->data.get() + file->begin, lf + 1 - file->begin);
      file->begin = lf + 1;
      return LineRun{run, false};
    }
    std::size_t pending = file->end - file->begin;
    // A full buffer is handed on rather than grown.
    if (file->capacity != 0 && pending == file->capacity) break;
    if (!Refill(*file)) {
      std::optional<std::string_view> rest = TakeRest(*file);
      if (!rest) return std::nullopt;
      return LineRun{*rest, false};
    }
    searched = file->begin + pending;
  }
  std::size_t stop = file->end;
  if (file->data[stop - 1] == '\r') --stop;
  std::string_view run(file->data.get() + file->begin, stop - file->begin);
  file->begin = stop;
  return LineRun{run, true};
}

std::optional<std::string_view> ReadBytes(int number, std::size_t most) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return std::nullopt;
  if (file->begin == file->end && !Refill(*file)) return std::nullopt;
  std::string_view bytes(file->data.get() + file->begin, std::min(most, file->end - file->begin));
  file->begin += bytes.size();
  return bytes;
}

std::optional<std::string> ReadLine(int number) {
  std::optional<std::string_view> line = ReadLineView(number);
  if (!line) return std::nullopt;
  return std::string(*line);
}

bool Rewind(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return false;
  file->begin = file->end = 0;
  file->taken = 0;
  file->reached_end = false;
  if (!file->reader->Rewind()) file->failed = true;
  return !file->failed;
}

std::optional<std::uint64_t> ReadOffset(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return std::nullopt;
  return file->taken - (file->end - file->begin);
}

bool SeekRead(int number, std::uint64_t offset) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader || file->failed) return false;
  file->begin = file->end = 0;
  file->taken = offset;
  file->reached_end = false;
  if (!file->reader->Seek(offset)) file->failed = true;
  return !file->failed;
}

bool WriteBytes(int number, std::string_view bytes) { return Put(number, bytes, {}); }

bool WriteLine(int number, std::string_view text) { return Put(number, text, "\r\n"); }

bool WriteLinePiece(int number, std::string_view piece, bool ends_line) {
  return Put(number, piece, ends_line ? "\r\n" : "");
}

bool CopyRest(int from, int to) {
  bool written = true;
  while (written) {
    std::optional<std::string_view> bytes = ReadBytes(from, kChunk);
    if (!bytes) break;
    written = WriteBytes(to, *bytes);
  }
  OpenFile* source = Find(from);
  return written && source != nullptr && !source->failed;
}

bool CopyToNewFile(std::unique_ptr<ReadableFile> from, std::string_view to) {
  int source = FreeFile();
  bool copied = OpenReader(source, std::move(from));
  int copy = FreeFile();
  bool created = copied && CreateNew(copy, to) == CreateResult::kCreated;
  copied = created && CopyRest(source, copy);
  copied = Close(copy) && copied;
  Close(source);
  if (created && !copied) DeleteFile(to);
  return copied;
}

bool AtEnd(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return true;
  return file->begin == file->end && !Refill(*file);
}

bool Close(int number) {
  auto it = Table().find(number);
  if (it == Table().end()) return true;
  OpenFile& file = it->second;
  bool ok = true;
  if (file.writer) ok = Flush(file) && file.writer->Close();
  ok = ok && !file.failed;
  Table().erase(it);
  if (Last().number == number) Last() = LastFound();
  return ok;
}

void CloseAllFiles() {
  Table().clear();
  Last() = LastFound();
}

std::optional<std::int64_t> FileLength(std::string_view path) {
  std::optional<FileInfo> info = StatHost(path);
  if (!info || info->kind != FileKind::kFile) return std::nullopt;
  return static_cast<std::int64_t>(info->size);
}

std::optional<std::string> BareName(std::string_view path) {
  if (path.empty()) return std::string();
  std::optional<std::string> host = HostPath(path);
  if (!host) return std::nullopt;
  std::optional<FileInfo> info = CurrentBackend().Stat(*host);
  if (!info) return std::nullopt;
  if (info->kind != FileKind::kFile) return std::string();
  return std::string(HostBaseName(*host));
}

bool FileExists(std::string_view path) {
  std::optional<FileInfo> info = StatHost(path);
  return info && info->kind == FileKind::kFile;
}

std::optional<bool> NameTaken(std::string_view path) {
  std::optional<FileInfo> info = StatHost(path);
  if (!info) return std::nullopt;
  return info->kind != FileKind::kNone;
}

std::optional<std::int64_t> AgeSeconds(std::string_view path) {
  std::optional<FileInfo> info = StatHost(path);
  if (!info || info->kind == FileKind::kNone) return std::nullopt;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() - info->modified;
}

bool DirectoryExists(std::string_view path) {
  std::optional<FileInfo> info = StatHost(path);
  return info && info->kind == FileKind::kDirectory;
}

bool DeleteFile(std::string_view path) {
  if (path.empty()) return false;
  std::optional<std::string> host = WriteHost(path);
  Outcome removed = host ? CurrentBackend().Remove(*host) : Outcome::kFailed;
  // A file that is gone already is no place that could not be reached.
  if (removed == Outcome::kReadOnly) RecordOutcome(OutcomeKind::kReadOnly, path);
  return removed == Outcome::kOk;
}

bool ReadOnly(std::string_view path) {
  if (path.empty()) return false;
  std::optional<std::string> host = HostPath(path);
  return host && CurrentBackend().IsReadOnly(*host).value_or(false);
}

std::optional<std::string> FollowLinks(std::string_view path) {
  std::optional<std::string> host = HostPath(path);
  if (!host) return std::string(path);
  std::optional<std::string> real = FollowLinkAtName(*host);
  if (!real) return std::nullopt;
  if (*real == *host) return std::string(path);
  return WindowsPath(*real);
}

std::optional<std::vector<std::string>> ListFiles(std::string_view directory,
                                                  std::string_view pattern) {
  if (directory.empty()) return std::nullopt;
  std::optional<std::string> host = HostPath(directory);
  if (!host) return std::nullopt;
  Backend& backend = CurrentBackend();
  std::optional<std::vector<std::string>> entries = backend.ListDirectory(*host);
  if (!entries) return std::nullopt;
  std::vector<std::string> files;
  for (const std::string& name : *entries) {
    if (!MatchesPattern(name, pattern)) continue;
    std::optional<FileInfo> info = backend.Stat(HostJoin(*host, name));
    if (info && info->kind == FileKind::kFile) files.push_back(name);
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    std::string upper_a = UpperCase(a), upper_b = UpperCase(b);
    return upper_a != upper_b ? upper_a < upper_b : a < b;
  });
  return files;
}

}  // namespace platform
