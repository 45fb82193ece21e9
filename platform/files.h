// Files by number and by name, with the system's Windows paths.
//
// An open file is held under a file number from 1; the next free number is the lowest that
// no open file holds. Reading and writing are buffered and go by lines: a written line ends
// with CR LF; a read line ends at CR LF or at a lone LF, a lone CR stays in the line, and a
// last line without an ending is still a line. Every operation reports whether it worked;
// one that writes (opening to write or append, creating, deleting)
// also records in the last outcome (platform/last_outcome.h) why it failed, where that is
// known: the file is read-only, or it, its folder or its drive could not be reached.
#ifndef PLATFORM_FILES_H_
#define PLATFORM_FILES_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ReadableFile;
class WritableFile;

enum class OpenMode {
  kRead,    // fails when the file is absent
  kWrite,   // creates the file or empties it
  kAppend,  // creates the file when absent, writes at its end; when its last byte is not
            // LF, the first line written is preceded by CR LF
};

enum class CreateResult { kCreated, kNameTaken, kFailed };

// The lowest file number that no open file holds. Reserves nothing.
int FreeFile();

// Opens the file at path under number. Fails for a number in use, an empty path, a
// directory, a drive that is not available, and a missing file when reading.
bool Open(int number, std::string_view path, OpenMode mode);

// Holds a file that the backend has opened for reading under number, to be read as Open
// would have it. Fails, dropping reader, for a number in use or no reader.
bool OpenReader(int number, std::unique_ptr<ReadableFile> reader);

// Holds a file that the backend has opened for writing under number, to be written as Open
// would have it. Fails, dropping writer, for a number in use or no writer.
bool OpenWriter(int number, std::unique_ptr<WritableFile> writer);

// Creates a new file at path and opens it for writing under number. kNameTaken when a file
// of that name exists already, so that two writers never share one file.
CreateResult CreateNew(int number, std::string_view path);

// The next line of the file open for reading under number; nullopt at its end, on a read
// error, or when no file is open for reading under number.
std::optional<std::string> ReadLine(int number);

// The next line as ReadLine gives it, but as a view into the file's buffer: it allocates
// nothing, and it stays valid only until the next read, end test or close under number.
std::optional<std::string_view> ReadLineView(int number);

// The next lines under number as one view into the file's buffer, each line with its
// ending: every byte up to the last LF that the buffer holds (reading more when it holds
// none), or at the file's end the rest, which no LF closes. nullopt as for ReadLine. Valid
// until the next read, end test or close under number. ForEachLine splits it.
std::optional<std::string_view> ReadLineRun(int number);

// The next bytes under number as the file holds them, at most most of them, as one view into
// the file's buffer (reading more when it holds none). nullopt as for ReadLine. Valid until
// the next read, end test or close under number; lines read afterwards begin after them.
std::optional<std::string_view> ReadBytes(int number, std::size_t most);

// Hands visit each line of run (from ReadLineRun) as ReadLine would give it, together with
// the bytes of run that the line takes up, its ending included, until visit returns false.
// Returns whether every line was handed over.
template <typename Visit>
bool ForEachLineOfRun(std::string_view run, Visit&& visit) {
  while (!run.empty()) {
    std::size_t lf = run.find('\n');
    std::string_view line = run.substr(0, lf);
    std::string_view bytes = run;
    if (lf == std::string_view::npos) {
      run = {};  // the last line, which no LF closes, keeps a CR at its end
    } else {
      bytes = run.substr(0, lf + 1);
      run.remove_prefix(lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    if (!visit(line, bytes)) return false;
  }
  return true;
}

// Hands visit the lines under number as ReadLine would give them, as views valid only during
// the call, until visit returns false or no line is left. A scan by this allocates nothing
// and calls into the file table once per run of lines rather than once per line. Stopping
// early consumes the rest of the current run.
template <typename Visit>
void ForEachLine(int number, Visit&& visit) {
  auto visit_line = [&visit](std::string_view line, std::string_view) { return visit(line); };
  while (std::optional<std::string_view> run = ReadLineRun(number)) {
    if (!ForEachLineOfRun(*run, visit_line)) return;
  }
}

// The next lines under number as ReadLineRun gives them, but never more than the file's
// buffer holds (64 KiB), so that memory stays the same however long a line is: where the
// buffer holds no LF, its bytes come as the first part of a line that goes on
// (goes_on), without a CR at their end, which may be the one before the LF. nullopt as for
// ReadLine. Valid until the next read, end test or close under number.
struct LineRun {
  std::string_view bytes;
  bool goes_on = false;  // the run's last line continues in the next run
};
std::optional<LineRun> ReadBoundedRun(int number);

// Hands visit the lines under number in pieces, as views valid only during the call:
// visit(piece, ends_line) gets a line's bytes from where its last piece stopped, and
// ends_line tells whether they end it (its CR LF or lone LF taken off as ReadLine takes it
// off). Joined, a line's pieces are the line that ReadLine would give. A line's first piece
// is the whole line, or as much of it as fills the buffer (at least 64 KiB - 1 bytes). Memory
// does not grow with a line's length. Stops when visit returns false or no line is left.
// A piece that does not end its line is the last of what was read, so visit may then move
// the reading (SeekRead): the next piece comes from where the reading stands, as the
// continuation of that line.
template <typename Visit>
void ForEachLinePiece(int number, Visit&& visit) {
  bool open = false;  // the last piece handed on did not end its line
  while (std::optional<LineRun> run = ReadBoundedRun(number)) {
    std::string_view rest = run->bytes;
    while (!rest.empty()) {
      std::size_t lf = rest.find('\n');
      std::string_view piece = rest.substr(0, lf);
      bool ends = true;
      if (lf == std::string_view::npos) {
        rest = {};
        ends = !run->goes_on;
      } else {
        rest.remove_prefix(lf + 1);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      }
      open = !ends;
      if (!visit(piece, ends)) return;
    }
  }
  // The file ended just where a run that went on stopped: that ends its line.
  if (open) visit(std::string_view(), true);
}

// How many bytes of the file open for reading under number lie before the next byte that a
// read takes; nullopt when no file is open for reading under number.
std::optional<std::uint64_t> ReadOffset(int number);

// Makes the file open for reading under number read on from byte offset (as ReadOffset
// counts), which lies within the file, dropping what was read of it and not yet taken: to
// read a stretch of it again. A move that fails counts as a failed read. Returns false after
// any failed read under number, or when no file is open for reading under it.
bool SeekRead(int number, std::uint64_t offset);

// Makes the file open for reading under number read again from its first byte, dropping
// what was read of it and not yet taken. A rewind that fails counts as a failed read.
// Returns false after any failed read under number, or when no file is open for reading
// under it.
bool Rewind(int number);

// Writes text and CR LF to the file open for writing under number. What is written under
// one number reaches the file in one write when it is closed, unless it outgrows the
// buffer (64 KiB); a line longer than that is still written in one piece.
bool WriteLine(int number, std::string_view text);

// Writes bytes as they are, no line ending added, to the file open for writing under number.
bool WriteBytes(int number, std::string_view bytes);

// Writes one piece of a line as ForEachLinePiece hands it: WriteLine when it ends the line,
// else WriteBytes.
bool WriteLinePiece(int number, std::string_view piece, bool ends_line);

// Makes a new file at to that holds the bytes that from gives, as CreateNew makes it. Fails
// when to is taken or any step fails; a copy that is not whole does not stay.
bool CopyToNewFile(std::unique_ptr<ReadableFile> from, std::string_view to);

// Writes the bytes of the file open for reading under from, from where its reading stands to
// its end, to the file open for writing under to, as they stand. Returns whether all were
// read and written.
bool CopyRest(int from, int to);

// True when nothing is left to read under number, also when the file cannot be read.
bool AtEnd(int number);

// Closes the file under number. Returns false when any read or write under the number
// failed, or when its last data could not be written out; closing an unused number does
// nothing and returns true.
bool Close(int number);

// Closes every open file: a fresh start for tests.
void CloseAllFiles();

// The length in bytes of the plain file at path; nullopt when there is none.
std::optional<std::int64_t> FileLength(std::string_view path);

// The name without directory of the plain file at path, as the file system stores it; ""
// when no plain file is there. nullopt when the test itself fails (the drive is not
// available, the directory cannot be searched).
std::optional<std::string> BareName(std::string_view path);

// True when a plain file exists at path.
bool FileExists(std::string_view path);

// True when anything holds the name path: a file, a directory, a link (also one that leads
// nowhere), a FIFO. nullopt when the test itself fails.
std::optional<bool> NameTaken(std::string_view path);

// How long ago the content of the file at path last changed, in seconds; nullopt when
// nothing is there.
std::optional<std::int64_t> AgeSeconds(std::string_view path);

// True when a directory exists at path.
bool DirectoryExists(std::string_view path);

// Deletes the plain file at path; a ReadOnly one is kept.
bool DeleteFile(std::string_view path);

// True when a plain file at path may not be changed: its read-only attribute is set (on a
// POSIX host: its owner has no write bit, which binds root too), or this process may not
// write it.
bool ReadOnly(std::string_view path);

// The path, in Windows form, of the file that a link at path's name leads to; path itself
// when no link stands there; nullopt for a link that leads nowhere.
std::optional<std::string> FollowLinks(std::string_view path);

// The names of the plain files in directory that match pattern ("*" any run, "?" any one
// character, letters in either case), sorted without regard to case. nullopt when the
// directory does not exist or cannot be listed.
std::optional<std::vector<std::string>> ListFiles(std::string_view directory,
                                                  std::string_view pattern);

}  // namespace platform

#endif  // PLATFORM_FILES_H_
