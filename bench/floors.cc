/*
 * Hand-written POSIX baselines for the databank operations. ReadLines streams a file through one
 * static buffer and hands each line, with its CR stripped, to a callback until the callback
 * returns true. HasKey compares a line's trimmed text before its first "=" with a key, ignoring
 * ASCII case. ScanForKey, Append and DurableReplace are built from these two, and StatEach counts
 * the paths that stat finds.
 */
#include "bench/floors.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace floors {
namespace {

// Size of the read buffer, and the batch size at which DurableReplace writes out its pending
// lines.
constexpr std::size_t kBuffer = 64 * 1024;

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Example: for line "  key1 =v" and key "Key1", the "=" is at offset 7, which is at least 4. The
// text before it trims to "key1", which matches regardless of case.
bool HasKey(std::string_view line, std::string_view key) {
  const void* equals = std::memchr(line.data(), '=', line.size());
  // Shorter than the key: no trimming can make it match.
  if (equals == nullptr ||
      static_cast<const char*>(equals) - line.data() < std::ptrdiff_t(key.size())) {
    return false;
  }
  std::string_view part =
      TrimSpaces(line.substr(0, static_cast<const char*>(equals) - line.data()));
  return part.size() == key.size() && ::strncasecmp(part.data(), key.data(), key.size()) == 0;
}

// Hands each line, without its CR LF, to visit until visit returns true.
template <typename Visit>
bool ReadLines(int fd, Visit visit) {
  // One buffer serves every call. The held bytes carry an unfinished line to the buffer's front
  // for the next read.
  static char buffer[kBuffer];
  std::size_t held = 0;
  for (;;) {
    ssize_t got = ::read(fd, buffer + held, kBuffer - held);
    // At end of file or on a read error the function returns false, so a last line with no LF is
    // never visited.
    if (got <= 0) return false;
    const char* line = buffer;
    const char* end = buffer + held + got;
    while (const void* lf = std::memchr(line, '\n', end - line)) {
      const char* stop = static_cast<const char*>(lf);
      std::size_t length = stop - line;
      // Drops a CR only when it directly precedes the LF.
      if (length > 0 && line[length - 1] == '\r') --length;
      if (visit(std::string_view(line, length))) return true;
      line = stop + 1;
    }
    // The unterminated tail moves to the front so the next read completes it.
    held = end - line;
    std::memmove(buffer, line, held);
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t put = ::write(fd, data.data(), data.size());
    // Writes may be partial, so the loop continues; a return of 0 or -1 ends with failure.
    if (put <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  // A path with no slash gives ".", so the current directory is the one flushed.
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

bool ScanForKey(const std::string& path, std::string_view key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool found = ReadLines(fd, [key](std::string_view line) { return HasKey(line, key); });
  ::close(fd);
  return found;
}

namespace {

// Reads the whole file for key, then appends line and CR LF; with sync, flushes the file.
bool Append(const std::string& path, std::string_view key, std::string_view line, bool sync) {
  // The result is unused; the full read is part of the work this baseline measures.
  ScanForKey(path, key);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text = std::string(line) + "\r\n";
  bool ok = WriteAll(fd, text) && (!sync || ::fsync(fd) == 0);
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool DurableReplace(const std::string& path, std::string_view key, std::string_view line) {
  int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // The temporary file sits beside the original, so the rename stays within one file system.
  std::string temporary = path + ".new";
  int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::string pending;
  pending.reserve(2 * kBuffer);
  bool ok = true;
  ReadLines(in, [&](std::string_view text) {
    if (!HasKey(text, key)) {
      pending.append(text);
      pending.append("\r\n");
    }
    // Once pending holds kBuffer bytes it is written out, so memory stays near the reserved two
    // buffers.
    if (pending.size() >= kBuffer) {
      ok = ok && WriteAll(out, pending);
      pending.clear();
    }
    // Returning false makes ReadLines visit every line.
    return false;
  });
  ::close(in);
  // The new line goes last, so the replaced key ends up at the end of the file.
  pending.append(line);
  pending.append("\r\n");
  ok = ok && WriteAll(out, pending) && ::fsync(out) == 0;
  // The file is closed even when an earlier step failed.
  ok = ::close(out) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  // The directory is flushed so the rename itself reaches the disk.
  int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && dir >= 0 && ::fsync(dir) == 0;
  if (dir >= 0) ::close(dir);
  return ok;
}

bool ReadAndAppend(const std::string& path, std::string_view key, std::string_view line) {
  return Append(path, key, line, false);
}

bool ReadAndAppendDurably(const std::string& path, std::string_view key, std::string_view line) {
  return Append(path, key, line, true);
}

int StatEach(const std::string* paths, int count) {
  int files = 0;
  struct stat info;
  for (int i = 0; i < count; ++i) files += ::stat(paths[i].c_str(), &info) == 0 ? 1 : 0;
  return files;
}

}  // namespace floors
