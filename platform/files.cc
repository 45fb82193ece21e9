#include "platform/files.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "platform/backend.h"
#include "platform/path_map.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// One open file. A file is open either for reading or for writing.
struct OpenFile {
  std::unique_ptr<ReadableFile> reader;
  std::unique_ptr<WritableFile> writer;
  std::string buffer;  // read: bytes not yet consumed from `consumed` on; write: pending
  std::size_t consumed = 0;
  bool reached_end = false;
  bool failed = false;          // sticky: a read or write under this number went wrong
  bool end_line_first = false;  // appending to a file whose last line has no ending
};

std::map<int, OpenFile>& Table() {
  static std::map<int, OpenFile> table;
  return table;
}

OpenFile* Find(int number) {
  auto it = Table().find(number);
  return it == Table().end() ? nullptr : &it->second;
}

// Reads the next chunk into the buffer. Returns false at the end or on an error.
bool Refill(OpenFile& file) {
  if (file.reached_end || file.failed) return false;
  file.buffer.erase(0, file.consumed);
  file.consumed = 0;
  std::size_t old_size = file.buffer.size();
  file.buffer.resize(old_size + kChunk);
  std::optional<std::size_t> got = file.reader->Read(file.buffer.data() + old_size, kChunk);
  file.buffer.resize(old_size + got.value_or(0));
  if (!got) file.failed = true;
  if (got.value_or(0) == 0) file.reached_end = true;
  return got.value_or(0) > 0;
}

bool Flush(OpenFile& file) {
  if (!file.buffer.empty() && !file.writer->Append(file.buffer)) file.failed = true;
  file.buffer.clear();
  return !file.failed;
}

std::optional<FileInfo> StatHost(std::string_view path) {
  if (path.empty()) return FileInfo{};
  std::optional<std::string> host = HostPath(path);
  if (!host) return std::nullopt;
  return CurrentBackend().Stat(*host);
}

// Copies the file at from into a new file beside to, under a name that nobody holds.
// Returns that name, or nullopt when the copy did not complete (nothing is left behind).
std::optional<std::string> CopyBeside(const std::string& from, const std::string& to) {
  Backend& backend = CurrentBackend();
  std::unique_ptr<ReadableFile> source;
  if (backend.OpenRead(from, &source) != Outcome::kOk) return std::nullopt;
  std::unique_ptr<WritableFile> copy;
  std::string copy_path;
  for (int n = 1;; ++n) {
    copy_path = to + ".~" + DecimalText(n);
    Outcome created = backend.OpenWrite(copy_path, WriteMode::kExclusive, &copy);
    if (created == Outcome::kOk) break;
    if (created != Outcome::kExists) return std::nullopt;
  }
  bool complete = true;
  std::string chunk(kChunk, '\0');
  for (;;) {
    std::optional<std::size_t> got = source->Read(chunk.data(), chunk.size());
    if (!got || (*got > 0 && !copy->Append(std::string_view(chunk.data(), *got)))) {
      complete = false;
    }
    if (!got || *got == 0) break;
  }
  complete = copy->Close() && complete;
  if (!complete) {
    backend.Remove(copy_path);
    return std::nullopt;
  }
  return copy_path;
}

// Moves a file between two file systems as Windows moves one between drives: a copy beside
// the target first, then a rename on the target's file system, then the source goes.
bool MoveAcrossDevices(const std::string& from, const std::string& to, bool replace) {
  Backend& backend = CurrentBackend();
  std::optional<std::string> copy = CopyBeside(from, to);
  if (!copy) return false;
  Outcome moved = replace ? backend.Replace(*copy, to) : backend.Rename(*copy, to);
  if (moved != Outcome::kOk) {
    backend.Remove(*copy);
    return false;
  }
  backend.Remove(from);
  return true;
}

bool Move(std::string_view from, std::string_view to, bool replace) {
  if (from.empty() || to.empty()) return false;
  std::optional<std::string> host_from = HostPath(from);
  std::optional<std::string> host_to = HostPath(to);
  if (!host_from || !host_to) return false;
  std::optional<FileInfo> source = CurrentBackend().Stat(*host_from);
  if (!source || source->kind != FileKind::kFile) return false;
  Backend& backend = CurrentBackend();
  Outcome moved =
      replace ? backend.Replace(*host_from, *host_to) : backend.Rename(*host_from, *host_to);
  if (moved == Outcome::kCrossDevice) return MoveAcrossDevices(*host_from, *host_to, replace);
  return moved == Outcome::kOk;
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

}  // namespace

int FreeFile() {
  int number = 1;
  for (const auto& [used, file] : Table()) {
    if (used != number) break;
    ++number;
  }
  return number;
}

bool Open(int number, std::string_view path, OpenMode mode) {
  if (number < 1 || Find(number) != nullptr || path.empty()) return false;
  std::optional<std::string> host = HostPath(path);
  if (!host) return false;
  Backend& backend = CurrentBackend();
  OpenFile file;
  Outcome opened;
  if (mode == OpenMode::kRead) {
    opened = backend.OpenRead(*host, &file.reader);
  } else {
    opened = backend.OpenWrite(
        *host, mode == OpenMode::kWrite ? WriteMode::kTruncate : WriteMode::kAppend, &file.writer);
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
  std::optional<std::string> host = HostPath(path);
  if (!host) return CreateResult::kFailed;
  OpenFile file;
  Outcome created = CurrentBackend().OpenWrite(*host, WriteMode::kExclusive, &file.writer);
  if (created == Outcome::kExists) return CreateResult::kNameTaken;
  if (created != Outcome::kOk) return CreateResult::kFailed;
  Table().emplace(number, std::move(file));
  return CreateResult::kCreated;
}

std::optional<std::string> ReadLine(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return std::nullopt;
  std::size_t searched = file->consumed;
  for (;;) {
    std::size_t lf = file->buffer.find('\n', searched);
    if (lf != std::string::npos) {
      std::size_t end = (lf > file->consumed && file->buffer[lf - 1] == '\r') ? lf - 1 : lf;
      std::string line = file->buffer.substr(file->consumed, end - file->consumed);
      file->consumed = lf + 1;
      return line;
    }
    std::size_t pending = file->buffer.size() - file->consumed;
    if (!Refill(*file)) break;
    searched = file->consumed + pending;
  }
  if (file->consumed == file->buffer.size()) return std::nullopt;
  std::string last = file->buffer.substr(file->consumed);
  file->consumed = file->buffer.size();
  return last;
}

bool WriteLine(int number, std::string_view text) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->writer || file->failed) return false;
  if (file->end_line_first) file->buffer.append("\r\n");
  file->end_line_first = false;
  file->buffer.append(text);
  file->buffer.append("\r\n");
  return file->buffer.size() < kChunk || Flush(*file);
}

bool AtEnd(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || !file->reader) return true;
  return file->consumed == file->buffer.size() && !Refill(*file);
}

bool Close(int number) {
  auto it = Table().find(number);
  if (it == Table().end()) return true;
  OpenFile& file = it->second;
  bool ok = true;
  if (file.writer) ok = Flush(file) && file.writer->Close();
  ok = ok && !file.failed;
  Table().erase(it);
  return ok;
}

void CloseAllFiles() { Table().clear(); }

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
  return host->substr(host->find_last_of('/') + 1);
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
  std::optional<std::string> host = HostPath(path);
  return host && CurrentBackend().Remove(*host) == Outcome::kOk;
}

bool RenameFile(std::string_view from, std::string_view to) { return Move(from, to, false); }

bool ReplaceFile(std::string_view from, std::string_view to) { return Move(from, to, true); }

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
    std::optional<FileInfo> info = backend.Stat(*host + "/" + name);
    if (info && info->kind == FileKind::kFile) files.push_back(name);
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    std::string upper_a = UpperCase(a), upper_b = UpperCase(b);
    return upper_a != upper_b ? upper_a < upper_b : a < b;
  });
  return files;
}

}  // namespace platform
